#include "engine/project/text_style.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"

namespace rirazovar {

namespace {

constexpr double nameWidth = 0.84;
constexpr double captionWidth = 0.86;
constexpr double smallWidth = 0.8;
constexpr double minimumScale = 0.55;
constexpr double captionGap = 127;
constexpr double smallGap = 86;

constexpr const char* inter = "Inter-Variable.ttf";
constexpr const char* playfairItalic = "PlayfairDisplay-Italic-Variable.ttf";
constexpr const char* fraunces = "Fraunces-Latin.woff2";
constexpr const char* frauncesItalic = "Fraunces-Italic-Latin.woff2";
constexpr const char* archivoBlack = "ArchivoBlack-Regular.ttf";

using Axis = std::optional<double>;

TextStyle::Line nameLine(const char* file, Axis weight, Axis opticalSize, double size, double gap, double tracking,
                         bool upper)
{
    return {{file, weight, opticalSize}, size, gap, tracking, upper, nameWidth, minimumScale};
}

TextStyle::Line captionLine(const char* file, Axis weight, Axis opticalSize, double size, double tracking, bool upper)
{
    return {{file, weight, opticalSize}, size, captionGap, tracking, upper, captionWidth, minimumScale};
}

// Every small line is Inter at optical size 14.
TextStyle::Line smallLine(double weight, double size, double tracking)
{
    return {{inter, weight, 14.0}, size, smallGap, tracking, false, smallWidth, minimumScale};
}

const std::vector<TextStyle>& textStyles()
{
    static const std::vector<TextStyle> styles{
        {"modern", nameLine(inter, 620, 32, 70, 79, 0.16, true), captionLine(playfairItalic, 500, {}, 54, 0, false),
         smallLine(560, 28, 0.08), false, 1.0, false},
        {"classic", nameLine(fraunces, 600, 72, 104, 71, 0, false),
         captionLine(frauncesItalic, 430, {}, 56, 0, false), smallLine(560, 28, 0.08), true, 1.0, false},
        {"quiet", nameLine(inter, 540, 32, 60, 83, 0.24, true), captionLine(frauncesItalic, 400, {}, 52, 0, false),
         smallLine(540, 27, 0.1), true, 1.0, false},
        {"festive", nameLine(archivoBlack, {}, {}, 66, 79, 0.08, true),
         captionLine(playfairItalic, 600, {}, 56, 0, false), smallLine(620, 28, 0.08), false, 1.0, false},
        {"light", nameLine(inter, 410, 32, 60, 81, 0.26, true), captionLine(playfairItalic, 500, {}, 54, 0, false),
         smallLine(500, 27, 0.1), true, 1.0, false},
        {"editorial", nameLine(frauncesItalic, 500, 144, 100, 73, 0, false),
         captionLine(frauncesItalic, 400, {}, 54, 0, false), smallLine(560, 28, 0.08), false, 1.0, false},
    };
    return styles;
}

const std::vector<CaptionStyle>& captionStyles()
{
    static const std::vector<CaptionStyle> styles{
        {"italic", captionLine(playfairItalic, 500, {}, 54, 0, false)},
        {"serif-italic", captionLine(frauncesItalic, 430, {}, 56, 0, false)},
        {"plain", captionLine(inter, 430, 24, 46, 0.01, false)},
        {"capitals", captionLine(inter, 540, 20, 34, 0.18, true)},
    };
    return styles;
}

constexpr std::array<std::string_view, 6> textStyleIDs{"modern", "classic", "quiet", "festive", "light", "editorial"};
constexpr std::array<std::string_view, 4> captionStyleIDs{"italic", "serif-italic", "plain", "capitals"};

// The settings member when it is a string among the ids.
std::optional<std::string> knownID(const std::optional<JSON>& settings, std::string_view key,
                                   std::span<const std::string_view> ids)
{
    if (!settings)
        return std::nullopt;
    const auto* member = settings->find(key);
    if (!member)
        return std::nullopt;
    auto text = member->asString();
    if (!text || std::find(ids.begin(), ids.end(), *text) == ids.end())
        return std::nullopt;
    return text;
}

// The first preset with exactly this id; an unknown id throws the message's opening, the id and "'.".
template <typename Preset>
Preset presetNamed(const std::vector<Preset>& presets, const std::string& id, std::string_view unknown)
{
    for (const auto& preset : presets)
        if (preset.id == id)
            return preset;
    throw EngineError(localized(unknown) + id + localized("'."));
}

}  // namespace

Font TextStyle::Face::font(double size, const std::filesystem::path& assets) const
{
    std::vector<Font::Variation> variations;
    if (weight)
        variations.push_back({Font::tag("wght"), *weight});
    if (opticalSize)
        variations.push_back({Font::tag("opsz"), *opticalSize});
    return Font::load(assets / "fonts" / file, size, variations);
}

std::span<const TextStyle> TextStyle::all() { return textStyles(); }

std::span<const std::string_view> TextStyle::ids() { return textStyleIDs; }

std::optional<TextStyle> TextStyle::named(const std::optional<std::string>& id)
{
    if (!id)
        return std::nullopt;
    return presetNamed(textStyles(), *id, "Unknown typography preset: '");
}

std::optional<double> TextStyle::scale(const std::optional<JSON>& settings)
{
    if (!settings)
        return std::nullopt;
    const auto* member = settings->find("text_scale");
    if (!member)
        return std::nullopt;
    const auto value = member->asDouble();
    // A NaN fails both comparisons and so is refused too.
    if (!value || !(*value >= minimumNameScale && *value <= maximumNameScale))
        return std::nullopt;
    return value;
}

std::optional<std::string> TextStyle::idOf(const std::optional<JSON>& settings)
{
    return knownID(settings, "text_style", textStyleIDs);
}

TextStyle TextStyle::withCaptionStyle(const std::optional<std::string>& captionStyle) const
{
    auto copy = *this;
    if (const auto caption = CaptionStyle::named(captionStyle))
        copy.caption = caption->line;
    return copy;
}

TextStyle TextStyle::withNameScale(std::optional<double> nameScale) const
{
    auto copy = *this;
    if (!nameScale)
        return copy;
    copy.nameScale = std::isnan(*nameScale) ? minimumNameScale
                                            : std::clamp(*nameScale, minimumNameScale, maximumNameScale);
    copy.keepsClearance = true;
    return copy;
}

Font TextStyle::nameFont(double size, const std::filesystem::path& assets) const { return name.face.font(size, assets); }

std::span<const CaptionStyle> CaptionStyle::all() { return captionStyles(); }

std::span<const std::string_view> CaptionStyle::ids() { return captionStyleIDs; }

std::optional<CaptionStyle> CaptionStyle::named(const std::optional<std::string>& id)
{
    if (!id)
        return std::nullopt;
    return presetNamed(captionStyles(), *id, "Unknown caption style: '");
}

std::optional<std::string> CaptionStyle::idOf(const std::optional<JSON>& settings)
{
    return knownID(settings, "caption_style", captionStyleIDs);
}

std::string CaptionStyle::defaultID(const std::optional<std::string>& textStyle)
{
    if (textStyle && (*textStyle == "classic" || *textStyle == "quiet" || *textStyle == "editorial"))
        return "serif-italic";
    return "italic";
}

Font CaptionStyle::font(double size, const std::filesystem::path& assets) const
{
    return line.face.font(size, assets);
}

}  // namespace rirazovar
