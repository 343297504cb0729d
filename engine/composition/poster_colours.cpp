#include "engine/composition/poster_colours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "engine/composition/renderer_colour.h"
#include "engine/core/text_trimming.h"

namespace rirazovar {

namespace {

using Triple = PosterColours::Triple;

constexpr double posterRadiansPerDegree = std::numbers::pi / 180.0;
// The warm white of the light inks: chroma 0.028 at hue 82°.
constexpr double warmWhiteA = 0.0038968468268818393;
constexpr double warmWhiteB = 0.027727505924763966;
// The accent on dark grounds: chroma 0.055 at hue 85°.
constexpr double darkAccentA = 0.0047935658511211975;
constexpr double darkAccentB = 0.054790708395046;

double linearised(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double encoded(double linear)
{
    const double x = std::clamp(linear, 0.0, 1.0);
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

bool inGamut(const Triple& linear)
{
    return std::all_of(linear.begin(), linear.end(), [](double c) { return c >= -0.0001 && c <= 1.0001; });
}

Triple channels(std::string_view colour)
{
    const auto rgb = Renderer::rgb(colour);
    return {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
}

double colourDistance(const Triple& a, const Triple& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A lightness search: candidates from start by repeated addition of step while inBounds holds; the
// first whose contrast against the ground reaches target, else the last one tried. When start itself
// is out of bounds, the candidate at start.
template <typename Make, typename InBounds>
std::string searched(double start, double step, InBounds inBounds, Make make, const std::string& ground, double target)
{
    if (!inBounds(start))
        return make(start);
    std::string last;
    for (double l = start; inBounds(l); l += step) {
        last = make(l);
        if (PosterColours::contrast(last, ground) >= target)
            break;
    }
    return last;
}

}  // namespace

const std::array<PosterColours::Suggestion, 7> PosterColours::suggestions{{
    {"christmas-green", "#c5dcba"},
    {"soft-pink", "#f2d7d5"},
    {"sea-blue", "#c3dbe3"},
    {"sand", "#e8dbc3"},
    {"butter", "#f4dc96"},
    {"soft-black", "#2c2b29"},
    {"light-grey", "#e4e6e8"},
}};

PosterColours PosterColours::fromPalette(const Engine::Palette& palette)
{
    return {palette.bg, palette.ink, palette.shape, palette.accent};
}

std::optional<PosterColours> PosterColours::fromJSON(const std::optional<JSON>& value)
{
    if (!value || !value->asObject())
        return std::nullopt;
    std::array<std::string, 4> read;
    const std::array<std::string_view, 4> keys{"background", "ink", "shape", "accent"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const JSON* member = value->find(keys[i]);
        const auto text = member ? member->asStringView() : std::nullopt;
        auto colour = hex(text);
        if (!colour)
            return std::nullopt;
        read[i] = std::move(*colour);
    }
    return PosterColours{read[0], read[1], read[2], read[3]};
}

JSON PosterColours::json() const
{
    return JSON::object({{"background", bg}, {"ink", ink}, {"shape", shape}, {"accent", accent}});
}

double PosterColours::darkestSuggested()
{
    static const double value = luminance(Engine::palettes().at("midnight").bg);
    return value;
}

std::string_view PosterColours::rawValue(Note note)
{
    switch (note) {
    case Note::printable: return "printable";
    case Note::readable: return "readable";
    case Note::veryDark: return "very_dark";
    }
    return {};
}

std::optional<PosterColours::Note> PosterColours::note(std::string_view rawValue)
{
    for (const Note candidate : {Note::printable, Note::readable, Note::veryDark})
        if (PosterColours::rawValue(candidate) == rawValue)
            return candidate;
    return std::nullopt;
}

std::optional<std::string> PosterColours::hex(const std::optional<std::string_view>& text)
{
    if (!text)
        return std::nullopt;
    std::string colour(trimmedBy(*text, isSpaceSeparatorOrTab));
    if (colour.size() != 7 || colour[0] != '#')
        return std::nullopt;
    for (std::size_t i = 1; i < colour.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(colour[i])));
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
        colour[i] = c;
    }
    return colour;
}

double PosterColours::luminance(std::string_view colour)
{
    const auto rgb = channels(colour);
    return 0.2126 * linearised(rgb[0]) + 0.7152 * linearised(rgb[1]) + 0.0722 * linearised(rgb[2]);
}

double PosterColours::contrast(std::string_view first, std::string_view second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::string PosterColours::hexByte(double channel)
{
    const double value = std::isnan(channel) ? 0.0 : std::clamp(channel, 0.0, 1.0);
    char text[3];
    std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(std::round(value * 255)));
    return text;
}

std::string PosterColours::hexText(const Triple& rgb)
{
    return "#" + hexByte(rgb[0]) + hexByte(rgb[1]) + hexByte(rgb[2]);
}

Triple PosterColours::srgbToOKLab(double r, double g, double b)
{
    const double lr = linearised(r), lg = linearised(g), lb = linearised(b);
    const double l = std::cbrt(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
    const double m = std::cbrt(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
    const double s = std::cbrt(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Triple PosterColours::oklabToLinear(double l, double a, double b)
{
    const double lp = l + 0.3963377774 * a + 0.2158037573 * b;
    const double mp = l - 0.1055613458 * a - 0.0638541728 * b;
    const double sp = l - 0.0894841775 * a - 1.2914855480 * b;
    const double lc = lp * lp * lp, mc = mp * mp * mp, sc = sp * sp * sp;
    return {4.0767416621 * lc - 3.3077115913 * mc + 0.2309699292 * sc,
            -1.2684380046 * lc + 2.6097574011 * mc - 0.3413193965 * sc,
            -0.0041960863 * lc - 0.7034186147 * mc + 1.7076147010 * sc};
}

Triple PosterColours::oklabToSRGB(double l, double a, double b)
{
    Triple linear = oklabToLinear(l, a, b);
    if (!inGamut(linear)) {
        const double chroma = std::sqrt(a * a + b * b);
        const double hue = std::atan2(b, a);
        double low = 0, high = chroma;
        for (int step = 0; step < 24; ++step) {
            const double middle = (low + high) / 2;
            if (inGamut(oklabToLinear(l, middle * std::cos(hue), middle * std::sin(hue))))
                low = middle;
            else
                high = middle;
        }
        linear = oklabToLinear(l, low * std::cos(hue), low * std::sin(hue));
    }
    return {encoded(linear[0]), encoded(linear[1]), encoded(linear[2])};
}

PosterColours::Derived PosterColours::derive(const std::optional<std::string_view>& requestedText,
                                             const PrintProof& proof)
{
    Derived result;
    result.requested = hex(requestedText).value_or("#ffffff");
    const auto addNote = [&](Note note) { result.notes.push_back(note); };

    // Every candidate is judged as printed, as a colour text of 8-bit channels.
    const auto printed = [&](double l, double a, double b) { return proof.printable(oklabToSRGB(l, a, b)); };
    const auto polar = [&](double l, double chroma, double hueDegrees) {
        return hexText(printed(l, chroma * std::cos(hueDegrees * posterRadiansPerDegree),
                               chroma * std::sin(hueDegrees * posterRadiansPerDegree)));
    };

    const Triple requestedRGB = channels(result.requested);
    const Triple proofed = proof.printable(requestedRGB);
    const Triple proofedLab = srgbToOKLab(proofed[0], proofed[1], proofed[2]);
    if (colourDistance(proofedLab, srgbToOKLab(requestedRGB[0], requestedRGB[1], requestedRGB[2])) > 0.02)
        addNote(Note::printable);
    const std::string proofedHex = hexText(proofed);

    const double l0 = proofedLab[0];
    const double chroma = std::hypot(proofedLab[1], proofedLab[2]);
    double hue = std::atan2(proofedLab[2], proofedLab[1]) / posterRadiansPerDegree;
    if (hue < 0)
        hue += 360;
    const bool grey = chroma < 0.002;
    const double shapeHue = grey ? 75 : hue;
    const double inkHue = grey ? 75 : (hue >= 85 && hue <= 115 ? 72 : hue);

    const double inkChroma = std::clamp(0.6 * chroma, 0.012, 0.03);
    const std::string darkInk = polar(0.2, inkChroma, inkHue);
    const std::string lightInk = hexText(printed(0.985, warmWhiteA, warmWhiteB));

    // Grounds of the requested chroma and hue, lighter for a dark ink or darker for a light one; the
    // first candidate is the proofed request itself.
    struct Found {
        Triple colour;
        double distance;
    };
    const auto search = [&](double step, const std::string& ink) -> std::optional<Found> {
        for (double l = l0; l >= 0 && l <= 1; l += step) {
            const Triple candidate = l == l0 ? proofed : printed(l, chroma * std::cos(hue * posterRadiansPerDegree),
                                                                 chroma * std::sin(hue * posterRadiansPerDegree));
            if (contrast(ink, hexText(candidate)) >= inkMinimum)
                return Found{candidate, std::abs(l - l0)};
        }
        return std::nullopt;
    };
    std::optional<Found> lighter, darker;
    if (l0 >= 0 && l0 <= 1) {
        lighter = search(0.005, darkInk);
        darker = search(-0.005, lightInk);
    }

    bool lightGround = false;
    Triple background = proofed;
    if (lighter || darker) {
        if (lighter && darker && lighter->distance == darker->distance)
            lightGround = contrast(proofedHex, "#ffffff") <= contrast(proofedHex, "#000000");
        else
            lightGround = lighter && (!darker || lighter->distance < darker->distance);
        const Found& chosen = lightGround ? *lighter : *darker;
        background = chosen.colour;
        if (chosen.distance > 0)
            addNote(Note::readable);
    }
    const std::string bg = hexText(background);
    const double lb = srgbToOKLab(background[0], background[1], background[2])[0];

    PosterColours colours;
    colours.bg = bg;
    if (lightGround) {
        const auto down = [](double l) { return l >= 0; };
        colours.ink = searched(lb, -0.0025, down, [&](double l) { return polar(std::max(l, 0.2), inkChroma, inkHue); },
                               bg, inkTarget);
        if (contrast(colours.ink, bg) < inkMinimum)
            colours.ink = darkInk;
        const double shapeChroma = std::min(1.3 * chroma + 0.004, 0.14);
        colours.shape = searched(lb, -0.0025, down, [&](double l) { return polar(l, shapeChroma, shapeHue); }, bg,
                                 shapeContrastLight);
        const double accentChroma = chroma < 0.02 ? 0.03 : std::clamp(1.6 * chroma, 0.045, 0.09);
        colours.accent =
            searched(lb, -0.0025, down, [&](double l) { return polar(l, accentChroma, inkHue); }, bg, 5.0);
    } else {
        const auto up = [](double l) { return l <= 1; };
        colours.ink = searched(0.9, 0.0025, up,
                               [&](double l) { return hexText(printed(std::min(l, 0.985), warmWhiteA, warmWhiteB)); },
                               bg, 12.0);
        const double shapeChroma = std::min(1.1 * chroma + 0.004, 0.1);
        const double darkShapeHue = grey ? 85 : hue;
        colours.shape = searched(lb, 0.0025, up, [&](double l) { return polar(l, shapeChroma, darkShapeHue); }, bg,
                                 shapeContrastDark);
        colours.accent = searched(0.6, 0.0025, up,
                                  [&](double l) { return hexText(printed(l, darkAccentA, darkAccentB)); }, bg, 6.0);
    }
    result.colours = colours;
    if (luminance(bg) < darkestSuggested() - 0.0005)
        addNote(Note::veryDark);
    return result;
}

}  // namespace rirazovar

namespace rirazovar::Engine {

bool hasOwnBackground(const std::optional<JSON>& document)
{
    if (!document)
        return false;
    const JSON* background = document->find("background");
    return background && background->asStringView() && PosterColours::hex(background->asStringView());
}

PosterColours posterColours(const std::optional<JSON>& document)
{
    if (hasOwnBackground(document)) {
        const JSON* colours = document->find("colours");
        if (auto own = PosterColours::fromJSON(colours ? std::optional<JSON>(*colours) : std::nullopt))
            return *own;
    }
    std::string name = "ivory";
    if (document)
        if (const JSON* palette = document->find("palette"))
            if (auto text = palette->asString())
                name = *text;
    const auto& table = palettes();
    const auto found = table.find(name);
    return PosterColours::fromPalette(found != table.end() ? found->second : table.at("ivory"));
}

std::vector<PosterColours::Note> colourNotes(const std::optional<JSON>& document)
{
    std::vector<PosterColours::Note> notes;
    if (!hasOwnBackground(document))
        return notes;
    const JSON* colours = document->find("colours");
    const JSON* array = colours ? colours->find("notes") : nullptr;
    if (!array)
        return notes;
    for (const JSON& element : array->asArray().value_or({}))
        if (const auto text = element.asStringView())
            if (const auto note = PosterColours::note(*text))
                notes.push_back(*note);
    return notes;
}

}  // namespace rirazovar::Engine
