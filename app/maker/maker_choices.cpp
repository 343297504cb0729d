#include "app/maker/maker_choices.h"

#include <QChar>
#include <algorithm>
#include <array>

#include "app/base/paper_system.h"
#include "engine/composition/poster_colours.h"
#include "engine/core/localization.h"
#include "engine/core/text_trimming.h"
#include "engine/core/unicode_text.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

constexpr std::array<std::string_view, 3> paletteGrounds{"ivory", "white", "midnight"};

bool isSpaceOrTab(char32_t c) { return c == U'\t' || QChar::category(c) == QChar::Separator_Space; }

bool isPalette(std::string_view name) { return Engine::palettes().contains(name); }

std::optional<std::string_view> suggestionHex(std::string_view id)
{
    for (const auto& suggestion : PosterColours::suggestions)
        if (suggestion.id == id)
            return suggestion.hex;
    return std::nullopt;
}

}  // namespace

std::string trimmedSpacesAndTabs(std::string_view text) { return std::string(trimmedBy(text, isSpaceOrTab)); }

MakerChoices::MakerChoices() : paper(Catalog::recommendedSize(PaperSystem::current() == PaperSystem::us)) {}

void MakerChoices::setKind(MakerKind next)
{
    kind = next;
    const auto words = kind.suggestedWords();
    if (!words.empty())
        occasion = words.front();
    else
        occasion = kind.isNumeric() ? defaultNumber() : std::string();
    caption.reset();
    const auto& chosen = profile();
    ground = chosen.grounds.empty() ? "ivory" : chosen.grounds.front();
    textStyle = chosen.styles.empty() ? "modern" : chosen.styles.front();
    shapeBehind = true;
    if (kind == MakerKind::memory && textStyle != "quiet" && textStyle != "classic" && textStyle != "light")
        textStyle = "quiet";
}

const DesignProfiles::Profile& MakerChoices::profile() const
{
    const auto& profiles = DesignProfiles::profiles();
    const auto entry = profiles.find(kind.rawValue());
    return entry != profiles.end() ? entry->second : profiles.at("other");
}

std::string MakerChoices::defaultNumber() const
{
    if (kind == MakerKind::anniversary)
        return "25";
    if (kind == MakerKind::year)
        return std::to_string(currentCalendarYear());
    return "30";
}

std::string MakerChoices::typedOccasion() const
{
    if (const auto character = kind.shapeCharacter()) {
        if (const auto shape = Shapes::shape(*character))
            return std::string(shape->symbol);
        return occasion;
    }
    if (kind == MakerKind::other)
        return UnicodeText::uppercased(occasion);
    return occasion;
}

std::optional<std::string> MakerChoices::validOccasion() const
{
    const std::string typed = typedOccasion();
    if (typed.empty())
        return std::nullopt;
    std::string valid;
    try {
        valid = Engine::validOccasion(typed);
    } catch (const std::exception&) {
        return std::nullopt;  // a refused occasion is simply none; the kind's fallback stands in
    }
    if (kind.isNumeric() && !wholeNumber(valid))
        return std::nullopt;
    return valid;
}

std::string MakerChoices::occasionWord() const
{
    if (auto valid = validOccasion())
        return std::move(*valid);
    switch (kind.kind()) {
    case MakerKind::Case::mother:
    case MakerKind::Case::father:
    case MakerKind::Case::grandparent: {
        // The English words are always among the suggestions, so the last fallback never shows.
        const auto words = kind.suggestedWords();
        return words.empty() ? "MAMA" : words.front();
    }
    case MakerKind::Case::birthday:
    case MakerKind::Case::anniversary:
    case MakerKind::Case::year: return defaultNumber();
    case MakerKind::Case::other: return "LOVE";
    case MakerKind::Case::christmas:
    case MakerKind::Case::memory:
    case MakerKind::Case::star: return typedOccasion();
    }
    return typedOccasion();
}

std::optional<std::string> MakerChoices::occasionReason() const
{
    if (validOccasion())
        return std::nullopt;
    if (kind == MakerKind::year)
        return localized("Type a year.");
    if (kind == MakerKind::other)
        return localized("Type up to five letters, or a number of up to four digits.");
    return localized("Type the number first.");
}

std::string MakerChoices::posterName(std::string_view fallback) const
{
    const std::string trimmed = trimmedSpacesAndTabs(name);
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

std::string MakerChoices::captionText(std::string_view name, bool collection, std::int64_t people) const
{
    if (caption)
        return *caption;
    return kind.defaultCaptions(name, occasionWord(), collection, people).front();
}

std::optional<std::string> MakerChoices::backgroundHex(std::string_view ground,
                                                       const std::optional<std::string>& photoTone) const
{
    if (ground == "own")
        return ownColour;
    if (ground == "photos")
        return photoTone;
    if (isPalette(ground))
        return std::nullopt;
    if (const auto hex = suggestionHex(ground))
        return std::string(*hex);
    return std::nullopt;
}

PosterDesign MakerChoices::design(const std::optional<std::string>& photoTone) const
{
    PosterDesign made(Shapes::shape(occasionWord()) ? "portrait" : "landscape", isPalette(ground) ? ground : "ivory",
                      backgroundHex(ground, photoTone), textStyle, shapeBehind, ground);
    made.captionStyle = captionStyle;
    made.textScale = textScale.value_or(1.0);
    return made;
}

std::vector<std::string> MakerChoices::groundChoices() const
{
    std::vector<std::string> choices(paletteGrounds.begin(), paletteGrounds.end());
    const auto& grounds = profile().grounds;
    const auto further = std::find_if(grounds.begin(), grounds.end(), [](const std::string& ground) {
        return std::find(paletteGrounds.begin(), paletteGrounds.end(), ground) == paletteGrounds.end();
    });
    if (further != grounds.end())
        choices.push_back(*further);
    return choices;
}

std::vector<TextStyle> MakerChoices::letteringChoices() const
{
    const auto all = TextStyle::all();
    if (kind != MakerKind::memory)
        return {all.begin(), all.end()};
    std::vector<TextStyle> quiet;
    for (const std::string_view id : {"quiet", "classic", "light"}) {
        const auto found = std::find_if(all.begin(), all.end(), [id](const TextStyle& style) { return style.id == id; });
        if (found != all.end())
            quiet.push_back(*found);
    }
    return quiet;
}

std::int64_t MakerChoices::gatherLimit() const { return gatherLimit(balancedTarget(paper)); }

std::int64_t MakerChoices::gatherLimit(std::int64_t target)
{
    // A third more than the tiles, rounded up in whole numbers: in doubles 340 × 1.35 is a hair above 459.
    const std::int64_t limit = (target * 135 + 99) / 100;
    return std::clamp<std::int64_t>(limit, 420, 2500);
}

}  // namespace rirazovar
