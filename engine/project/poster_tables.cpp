#include "engine/project/poster_tables.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"

namespace rirazovar::Engine {

namespace {

constexpr double millimetresPerInch = 25.4;

// Halves away from zero: preview canvases, bands and centimetres.
std::int64_t roundedAway(double value) { return static_cast<std::int64_t>(std::round(value)); }

// Halves to the even neighbour: print pixels and tile counts.
std::int64_t roundedEven(double value)
{
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return static_cast<std::int64_t>(2.0 * std::round(value / 2.0));
    return static_cast<std::int64_t>(std::round(value));
}

// The landscape millimetres, long side first.
std::optional<SizeF> landscapeMillimetres(std::string_view name)
{
    if (const auto it = inches().find(name); it != inches().end())
        return SizeF{static_cast<double>(it->second.width) * millimetresPerInch,
                     static_cast<double>(it->second.height) * millimetresPerInch};
    if (const auto row = paper(name))
        return SizeF{static_cast<double>(row->width), static_cast<double>(row->height)};
    return std::nullopt;
}

std::string label(std::int64_t a, std::int64_t b, std::string_view unit)
{
    return std::to_string(a) + " \u00d7 " + std::to_string(b) + " " + std::string(unit);
}

}  // namespace

const std::map<std::string, Size, std::less<>>& centimetreSizes()
{
    static const std::map<std::string, Size, std::less<>> table{{"50x70", {70, 50}}, {"70x100", {100, 70}}};
    return table;
}

const std::map<std::string, Size, std::less<>>& inches()
{
    static const std::map<std::string, Size, std::less<>> table{
        {"US24x36", {36, 24}}, {"US18x24", {24, 18}}, {"US11x17", {17, 11}}};
    return table;
}

const std::map<std::string, Palette, std::less<>>& palettes()
{
    static const std::map<std::string, Palette, std::less<>> table{
        {"ivory", {"#f6f2e9", "#544c40", "#ddd6c8", "#867458"}},
        {"white", {"#ffffff", "#343b37", "#e4e8e2", "#637268"}},
        {"midnight", {"#202b29", "#f4ead7", "#46524a", "#c8b891"}},
    };
    return table;
}

const std::map<std::int64_t, Band>& bands()
{
    static const std::map<std::int64_t, Band> table{
        {1, {2160, 235, 1120}}, {2, {2160, 235, 1120}}, {3, {2280, 235, 1120}},
        {4, {2280, 235, 1120}}, {5, {2280, 235, 1120}},
    };
    return table;
}

std::optional<Size> paper(std::string_view name)
{
    for (const auto& row : papers)
        if (row.name == name)
            return Size{row.width, row.height};
    return std::nullopt;
}

bool isASeries(std::string_view name) { return name == "A0" || name == "A2" || name == "A3"; }

std::optional<SizeF> paperMillimetres(std::string_view name, bool portrait)
{
    auto size = landscapeMillimetres(name);
    if (size && portrait)
        std::swap(size->width, size->height);
    return size;
}

std::optional<Size> paperCentimetres(std::string_view name, bool portrait)
{
    const bool named = inches().contains(name) || centimetreSizes().contains(name);
    const auto millimetres = paperMillimetres(name, named ? false : portrait);
    if (!millimetres)
        return std::nullopt;
    if (named)  // short side first, the order of the name
        return Size{roundedAway(millimetres->height / 10.0), roundedAway(millimetres->width / 10.0)};
    return Size{roundedAway(millimetres->width / 10.0), roundedAway(millimetres->height / 10.0)};
}

std::optional<std::string> centimetreLabel(std::string_view name, bool portrait)
{
    const auto size = paperCentimetres(name, portrait);
    if (!size)
        return std::nullopt;
    return label(size->width, size->height, "cm");
}

std::string paperLabel(std::string_view name)
{
    if (const auto it = centimetreSizes().find(name); it != centimetreSizes().end())
        return label(it->second.height, it->second.width, "cm");
    if (const auto it = inches().find(name); it != inches().end())
        return label(it->second.height, it->second.width, "in");
    return std::string(name);
}

Size canvas(std::string_view paper, bool portrait)
{
    const std::int64_t longSide = canvas().width;
    std::int64_t shortSide = canvas().height;
    // The A series keeps the reference height (2400 × 841 / 1189 would round to 1698).
    if (!isASeries(paper)) {
        if (const auto millimetres = landscapeMillimetres(paper))
            shortSide = roundedAway((millimetres->height * static_cast<double>(longSide)) / millimetres->width);
    }
    return portrait ? Size{shortSide, longSide} : Size{longSide, shortSide};
}

Size paperPixels(std::string_view paper, double ppi, bool portrait)
{
    const auto millimetres = paperMillimetres(paper, portrait);
    if (!millimetres)
        throw EngineError(localized("Choose a supported paper size."));
    const double width = ppi * (millimetres->width / millimetresPerInch);
    const double height = ppi * (millimetres->height / millimetresPerInch);
    // A pixel count must fit a 64-bit integer; converting anything else would be undefined.
    constexpr double limit = 9.0e18;
    if (!(std::fabs(width) < limit && std::fabs(height) < limit))
        throw std::out_of_range("print pixels out of range for this resolution");
    return {roundedEven(width), roundedEven(height)};
}

std::int64_t targetForDensity(std::string_view paperName, std::string_view density)
{
    const auto row = paper(paperName);
    const auto entry = std::find_if(densities.begin(), densities.end(),
                                    [&](const Density& d) { return d.name == density; });
    if (!row || entry == densities.end())
        throw EngineError(localized("Choose a supported paper format and photo density."));
    const auto area = static_cast<double>(row->width * row->height);
    const auto areaA2 = static_cast<double>(594 * 420);
    const std::int64_t units = roundedEven((area / areaA2) * static_cast<double>(entry->tiles) / 20.0);
    return std::clamp<std::int64_t>(units * 20, 20, 1500);
}

Band band(std::int64_t characters, std::string_view paper, bool portrait)
{
    const Band row = bands().at(characters);
    const Size size = canvas(paper, portrait);
    if (size == canvas())
        return row;
    const double factor = static_cast<double>(size.height) / 1697.0;
    return {roundedAway((static_cast<double>(size.width) / 2400.0) * static_cast<double>(row.width)),
            roundedAway(factor * static_cast<double>(row.top)), roundedAway(factor * static_cast<double>(row.height))};
}

}  // namespace rirazovar::Engine
