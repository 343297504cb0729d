#include "engine/feedback/feedback_context.h"

#include "engine/composition/design_profiles.h"
#include "engine/composition/poster_colours.h"
#include "engine/core/overloaded.h"
#include "engine/core/text_trimming.h"
#include "engine/core/unicode_text.h"
#include "engine/feedback/feedback_report.h"
#include "engine/project/poster_settings.h"
#include "engine/project/text_style.h"

namespace rirazovar {

namespace {

// The member's text when the document is an object holding a string under the key.
std::optional<std::string_view> textMember(const JSON& document, std::string_view key)
{
    const JSON* member = document.find(key);
    return member != nullptr ? member->asStringView() : std::nullopt;
}

std::optional<std::int64_t> elementCount(const JSON& document, std::string_view key)
{
    const JSON* member = document.find(key);
    if (member == nullptr)
        return std::nullopt;
    const auto elements = member->asArray();
    return elements ? std::optional<std::int64_t>(static_cast<std::int64_t>(elements->size())) : std::nullopt;
}

}  // namespace

std::string FeedbackValue::description() const
{
    return std::visit(Overloaded{
                          [](const std::string& text) { return text; },
                          [](std::int64_t number) { return std::to_string(number); },
                          [](bool flag) { return std::string(flag ? "yes" : "no"); },
                      },
                      value_);
}

std::string_view FeedbackContext::rawValue(Key key)
{
    switch (key) {
    case Key::stage: return "stage";
    case Key::step: return "step";
    case Key::panel: return "panel";
    case Key::subject: return "subject";
    case Key::occasion: return "occasion";
    case Key::size: return "size";
    case Key::orientation: return "orientation";
    case Key::background: return "background";
    case Key::mosaic: return "mosaic";
    case Key::lettering: return "lettering";
    case Key::caption_lettering: return "caption_lettering";
    case Key::density: return "density";
    case Key::photos: return "photos";
    case Key::tiles: return "tiles";
    case Key::print_status: return "print_status";
    case Key::last_error: return "last_error";
    case Key::last_error_age: return "last_error_age";
    case Key::photos_access: return "photos_access";
    case Key::window: return "window";
    case Key::appearance: return "appearance";
    }
    return {};
}

std::optional<FeedbackValue> FeedbackContext::operator[](Key key) const
{
    const auto entry = values.find(rawValue(key));
    return entry != values.end() ? std::optional(entry->second) : std::nullopt;
}

void FeedbackContext::assign(Key key, std::optional<FeedbackValue> value)
{
    if (value)
        values.insert_or_assign(std::string(rawValue(key)), std::move(*value));
    else if (const auto entry = values.find(rawValue(key)); entry != values.end())
        values.erase(entry);
}

void FeedbackContext::set(Key key, const std::optional<std::string_view>& text)
{
    if (!text)
        return;
    const std::string_view trimmed = trimmedBy(*text, isSpaceOrLineBreak);
    if (trimmed.empty())
        return;
    assign(key, FeedbackValue::text(std::string(UnicodeText::leadingCharacters(trimmed, maxText))));
}

void FeedbackContext::setNumber(Key key, std::optional<std::int64_t> number)
{
    if (number)
        assign(key, FeedbackValue::number(*number));
}

void FeedbackContext::setFlag(Key key, std::optional<bool> flag)
{
    if (flag)
        assign(key, FeedbackValue::flag(*flag));
}

void FeedbackContext::addProject(const JSON& layout, const JSON& settings, const JSON& manifest)
{
    if (const auto subject = Subject::fromManifest(manifest))
        set(Key::subject, kind(*subject));

    // Only the kind of the occasion is kept: its word is the user's own.
    std::string occasion;
    if (const auto fromLayout = textMember(layout, "occasion"))
        occasion = *fromLayout;
    else if (const JSON show = Engine::showTexts(settings); const auto fromShow = textMember(show, "occasion"))
        occasion = *fromShow;
    if (!occasion.empty())
        set(Key::occasion, DesignProfiles::kind(settings, occasion));

    const auto paper = textMember(layout, "paper");
    set(Key::size, paper);
    if (paper)
        set(Key::orientation, Engine::isPortrait(layout) ? "portrait" : "landscape");

    // A colour of the user's own is only said to be one.
    if (PosterColours::hex(textMember(layout, "background")))
        set(Key::background, "own");
    else
        set(Key::background, textMember(layout, "palette"));
    set(Key::mosaic, textMember(layout, "mosaic_style"));
    const auto lettering = TextStyle::idOf(layout);
    set(Key::lettering, lettering ? std::optional<std::string_view>(*lettering) : std::nullopt);
    const auto captionLettering = CaptionStyle::idOf(layout);
    set(Key::caption_lettering, captionLettering ? std::optional<std::string_view>(*captionLettering) : std::nullopt);
    set(Key::density, textMember(layout, "density"));
    setNumber(Key::photos, elementCount(manifest, "photos"));
    setNumber(Key::tiles, elementCount(layout, "tiles"));
}

std::string FeedbackContext::kind(const Subject& subject)
{
    return std::visit(Overloaded{
                          [](const Subject::Person&) { return "person"; },
                          [](const Subject::People&) { return "people"; },
                          [](const Subject::Album&) { return "album"; },
                          [](const Subject::Event&) { return "event"; },
                          [](const Subject::Search&) { return "search"; },
                      },
                      subject.value());
}

std::vector<std::string> FeedbackContext::personalWords(const JSON& settings, const JSON& manifest)
{
    std::vector<std::string> words;
    const auto add = [&](std::optional<std::string_view> word) {
        if (word && !trimmedBy(*word, isSpaceOrLineBreak).empty())
            words.emplace_back(*word);
    };
    const JSON* show = settings.find("show");
    for (const std::string_view key : {"display_name", "caption", "footer", "title", "person"}) {
        add(textMember(settings, key));
        if (show != nullptr)
            add(textMember(*show, key));
        add(textMember(manifest, key));
    }
    if (const auto subject = Subject::fromManifest(manifest)) {
        std::visit(Overloaded{
                       [&](const Subject::Album& album) { add(album.title); },
                       [&](const Subject::Event& event) { add(event.title); },
                       [&](const Subject::Search& search) {
                           add(search.query);
                           add(search.title);
                       },
                       [](const auto&) {},
                   },
                   subject->value());
    }
    return words;
}

void FeedbackContext::setLastError(const std::optional<std::string_view>& error, std::optional<std::int64_t> secondsAgo,
                                   std::span<const std::string> personal)
{
    if (!error || error->empty())
        return;
    set(Key::last_error, FeedbackReport::scrub(*error, personal));
    setNumber(Key::last_error_age, secondsAgo);
}

}  // namespace rirazovar
