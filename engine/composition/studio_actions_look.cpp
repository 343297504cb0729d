// The actions that change how the poster looks: "render" (tile count, palette, background, lettering,
// caption, name size, number background, paper, orientation) and "mosaic-style".
#include "engine/composition/grid.h"
#include "engine/composition/poster_colours.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"
#include "engine/project/text_style.h"

namespace rirazovar {

namespace {

constexpr std::int64_t fewestTiles = 20;
constexpr std::int64_t mostTiles = 1500;

// A style id from the payload: a text is looked up (an unknown one refused by the table's own
// error), null clears the style, and any other kind is refused as the id "?".
template <typename Style>
std::optional<std::string> styleID(const JSON& given)
{
    if (given.isNull())
        return std::nullopt;
    const auto id = given.asString().value_or("?");
    return Style::named(id)->id;
}

}  // namespace

void StudioActions::changeLook(RunDocuments& documents) const
{
    const JSON& payload = documents.payload;
    const JSON& current = documents.current;
    const Preparation& prepared = documents.prepared.value();
    Renderer::Options options = prepared.options;
    // Every check runs before anything is written; the first bad value ends the action.

    const JSON* countValue = payload.find("count");
    if (countValue == nullptr)
        countValue = current.find("requested");
    const auto count = countValue != nullptr ? wholeNumber(*countValue) : std::nullopt;
    if (!count || *count < fewestTiles || *count > mostTiles)
        throw EngineError(localized("Choose between 20 and 1,500 tiles."));

    const JSON* palette = payload.find("palette");
    if (palette != nullptr) {
        if (!palette->asString())
            throw EngineError(localized("Unknown background."));
        options.palette = *palette->asString();
    }
    if (!Engine::palettes().contains(options.palette))
        throw EngineError(localized("Unknown background."));
    // A new palette brings its own background.
    if (palette != nullptr)
        options.background.reset();

    if (const JSON* background = payload.find("background")) {
        if (background->isNull()) {
            options.background.reset();
        } else {
            const auto text = background->asStringView();
            options.background = text ? PosterColours::hex(*text) : std::nullopt;
            if (!options.background)
                throw EngineError(localized("Unknown background."));
        }
    }

    if (const JSON* textStyle = payload.find("text_style"))
        options.textStyle = styleID<TextStyle>(*textStyle);
    if (const JSON* captionStyle = payload.find("caption_style"))
        options.captionStyle = styleID<CaptionStyle>(*captionStyle);

    if (const JSON* scale = payload.find("text_scale")) {
        if (scale->isNull()) {
            options.textScale.reset();
        } else {
            const auto value = scale->asDouble();
            if (!value || !(*value >= TextStyle::minimumNameScale && *value <= TextStyle::maximumNameScale))
                throw EngineError(localized("The name's size must be between 0.6 and 1.6."));
            options.textScale = value;
        }
    }

    const JSON* shown = payload.find("show_number_background");
    if (shown == nullptr)
        shown = current.find("show_number_background");
    const auto showNumberBackground = shown != nullptr ? shown->asBool() : std::optional<bool>(true);
    if (!showNumberBackground)
        throw EngineError(localized("Choose whether to show the number background."));

    report(localized("Composing your mosaic…"));

    const JSON* paperValue = payload.find("paper");
    if (paperValue == nullptr)
        paperValue = current.find("paper");
    const auto paper = paperValue != nullptr ? paperValue->asString() : std::optional<std::string>("A2");
    if (!paper || !Engine::paper(*paper))
        throw EngineError(localized("Choose A0, A2 or A3."));

    options.target = *count;
    const JSON* orientation = payload.find("orientation");
    const bool portrait = orientation != nullptr ? orientation->asStringView() == "portrait" : Engine::isPortrait(current);
    options.orientation = portrait ? "portrait" : "landscape";
    // The cells stay when the preview canvas and the tile count do: only the look changes. A0, A2 and
    // A3 share one canvas.
    const bool sameCanvas = Engine::canvas(*paper, portrait) ==
                            Engine::canvas(stringMember(current, "paper").value_or("A2"), Engine::isPortrait(current));
    if (sameCanvas && *count == prepared.requested)
        options.fixedLayout = current;
    options.paper = *paper;
    options.pinnedIDs = prepared.pins;
    options.showNumberBackground = *showNumberBackground;

    (void)publish(render(documents.manifest, options), current, documents.id);
}

void StudioActions::changeMosaicStyle(RunDocuments& documents) const
{
    const Preparation& prepared = documents.prepared.value();
    const std::string style = Layout::validMosaicStyle(textOrEmpty(documents.payload, "style"));
    if (style == Layout::mosaicStyle(documents.current))
        return;

    Renderer::Options options = prepared.options;
    options.mosaicStyle = style;
    options.recordMosaicStyle = true;
    options.paper = prepared.paper;
    options.showNumberBackground = prepared.showNumberBackground;
    options.pinnedIDs = prepared.pins;
    // No fixed layout: the cells are laid out anew for the style.
    report(localized("Updating the mosaic style; keeping your chosen photos…"));
    (void)publish(render(documents.manifest, options), documents.current, documents.id);
}

}  // namespace rirazovar
