#include "engine/composition/poster_design.h"

#include <algorithm>
#include <utility>

#include "engine/composition/poster_colours.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/project/poster_tables.h"
#include "engine/project/text_style.h"

namespace rirazovar {

namespace {

// The background of a document when it reads as a colour, normalised.
std::optional<std::string> backgroundColour(const JSON& document)
{
    const JSON* background = document.find("background");
    return background != nullptr ? PosterColours::hex(background->asStringView()) : std::nullopt;
}

}  // namespace

PosterDesign::PosterDesign(std::string orientation, std::string palette, std::optional<std::string> background,
                           std::string textStyle, bool shapeBehind, std::string ground)
    : orientation(std::move(orientation)),
      palette(std::move(palette)),
      background(std::move(background)),
      textStyle(std::move(textStyle)),
      shapeBehind(shapeBehind),
      ground(std::move(ground))
{
}

PosterDesign::PosterDesign(const JSON& json)
{
    // One message for every field that makes the design unusable.
    const auto refuse = [] { return EngineError(localized("Unknown background.")); };

    auto givenOrientation = stringMember(json, "orientation");
    if (givenOrientation != "portrait" && givenOrientation != "landscape")
        throw refuse();
    auto givenPalette = stringMember(json, "palette");
    if (!givenPalette || !Engine::palettes().contains(*givenPalette))
        throw refuse();
    auto givenStyle = stringMember(json, "text_style");
    const auto styles = TextStyle::ids();
    if (!givenStyle || std::find(styles.begin(), styles.end(), *givenStyle) == styles.end())
        throw refuse();
    const JSON* shown = json.find("show_number_background");
    const auto shownValue = shown != nullptr ? shown->asBool() : std::nullopt;
    if (!shownValue)
        throw refuse();
    // Only a string must read as a colour; null, a missing key or another kind means no background.
    const JSON* givenBackground = json.find("background");
    if (givenBackground != nullptr && givenBackground->asStringView()) {
        background = PosterColours::hex(givenBackground->asStringView());
        if (!background)
            throw refuse();
    }

    orientation = std::move(*givenOrientation);
    palette = std::move(*givenPalette);
    textStyle = std::move(*givenStyle);
    shapeBehind = *shownValue;
    ground = stringMember(json, "ground").value_or("");
    captionStyle = CaptionStyle::idOf(json);
    textScale = TextStyle::scale(json);
}

JSON PosterDesign::json() const
{
    return JSON::object({
        {"orientation", orientation},
        {"palette", palette},
        {"background", JSON::orNull(background)},
        {"text_style", textStyle},
        {"show_number_background", shapeBehind},
        {"ground", ground},
        {"caption_style", JSON::orNull(captionStyle)},
        {"text_scale", JSON::orNull(textScale)},
    });
}

bool PosterDesign::matches(const JSON& settings) const
{
    if (settings.kind() != JSON::Kind::object)
        return false;
    // A missing or non-string orientation is landscape.
    if ((stringMember(settings, "orientation") == "portrait") != portrait())
        return false;
    // An unknown or missing lettering style matches no design.
    if (TextStyle::idOf(settings) != textStyle)
        return false;
    if (CaptionStyle::idOf(settings) != captionStyle || TextStyle::scale(settings) != textScale)
        return false;
    // A missing or non-boolean value counts as the shape shown.
    const JSON* shown = settings.find("show_number_background");
    const auto shownValue = shown != nullptr ? shown->asBool() : std::nullopt;
    if (shownValue.value_or(true) != shapeBehind)
        return false;
    // An own background decides the colours; the palette counts only without one.
    const auto settingsBackground = backgroundColour(settings);
    if (background)
        return settingsBackground == background;
    return !settingsBackground && stringMember(settings, "palette").value_or("ivory") == palette;
}

}  // namespace rirazovar
