#include "engine/composition/photo_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "engine/composition/poster_colours.h"
#include "engine/core/json_members.h"
#include "engine/core/photo_id.h"

namespace rirazovar::PhotoColours {

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180.0;
constexpr int binCount = 36;
constexpr double binWidth = 10.0;
// Below this OKLab chroma a colour is grey: it says nothing about a hue.
constexpr double greyChroma = 0.015;
// A histogram peak this close to an earlier family belongs to it.
constexpr double familySpacing = 50.0;
// How far from a peak's middle the hues of its family reach (inclusive).
constexpr double familyReach = 25.0;
// The light, quiet ground made at a family's hue before it is derived into a poster palette.
constexpr double toneLightness = 0.9;
constexpr double toneChroma = 0.032;

struct HueEntry {
    double hue;  // degrees, 0…360
    double chroma;
};

double circularDistance(double x, double y)
{
    const double d = std::fmod(std::fabs(x - y), 360.0);
    return std::min(d, 360.0 - d);
}

std::vector<HueEntry> hueEntries(std::span<const std::vector<double>> colours)
{
    std::vector<HueEntry> entries;
    for (const auto& colour : colours) {
        if (colour.size() < 3)
            continue;
        const auto lab = PosterColours::srgbToOKLab(colour[0] / 255, colour[1] / 255, colour[2] / 255);
        const double chroma = std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]);
        // Numbers that are not finite (the manifest may hold "NaN" or "Infinity") give no hue at all.
        if (!std::isfinite(chroma) || chroma < greyChroma)
            continue;
        double hue = std::atan2(lab[2], lab[1]) / radiansPerDegree;
        if (hue < 0)
            hue += 360;
        entries.push_back({hue, chroma});
    }
    return entries;
}

// The chroma of each 10° bin, spread over its two neighbours on either side around the circle, so that
// a family straddling a bin edge still forms one peak.
std::array<double, binCount> smoothedHistogram(std::span<const HueEntry> entries)
{
    std::array<double, binCount> bins{};
    for (const auto& entry : entries)
        bins[static_cast<std::size_t>(static_cast<int>(entry.hue / binWidth) % binCount)] += entry.chroma;
    const auto at = [&](int k) { return bins[static_cast<std::size_t>((k + binCount) % binCount)]; };
    std::array<double, binCount> smoothed{};
    for (int k = 0; k < binCount; ++k)
        smoothed[static_cast<std::size_t>(k)] =
            0.4 * at(k - 2) + 0.7 * at(k - 1) + at(k) + 0.7 * at(k + 1) + 0.4 * at(k + 2);
    return smoothed;
}

// The chroma-weighted circular mean of the hues within reach of a middle.
double familyCentre(std::span<const HueEntry> entries, double middle)
{
    double sine = 0, cosine = 0;
    for (const auto& entry : entries) {
        if (circularDistance(entry.hue, middle) > familyReach)
            continue;
        sine += entry.chroma * std::sin(entry.hue * radiansPerDegree);
        cosine += entry.chroma * std::cos(entry.hue * radiansPerDegree);
    }
    double centre = std::atan2(sine, cosine) / radiansPerDegree;
    if (centre < 0)
        centre += 360;
    return centre;
}

}  // namespace

std::vector<std::vector<double>> colours(const JSON& layout, const JSON& manifest)
{
    std::unordered_map<std::string, const JSON*> photos;
    for (const JSON& photo : arrayMember(manifest, "photos"))
        photos.emplace(photoID(photo), &photo);  // emplace keeps the first photo of an id
    std::vector<std::vector<double>> result;
    if (photos.empty())
        return result;
    for (const JSON& tile : arrayMember(layout, "tiles")) {
        const auto photo = photos.find(photoID(tile));
        if (photo == photos.end())
            continue;
        const JSON* colour = photo->second->find("color");
        const auto numbers = colour ? colour->asArray() : JSON::OptionalSpan<JSON>();
        if (!numbers)
            continue;
        std::vector<double> values;
        for (const JSON& number : *numbers)
            if (const auto value = number.asDouble())
                values.push_back(*value);
        result.push_back(std::move(values));
    }
    return result;
}

std::vector<double> centres(std::span<const std::vector<double>> colours, std::int64_t limit)
{
    std::vector<double> found;
    if (limit <= 0)
        return found;
    const auto entries = hueEntries(colours);
    if (entries.empty())
        return found;
    const auto smoothed = smoothedHistogram(entries);
    std::array<int, binCount> order{};
    std::iota(order.begin(), order.end(), 0);
    // Stable, so that of equal peaks the lower bin comes first.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return smoothed[static_cast<std::size_t>(x)] > smoothed[static_cast<std::size_t>(y)];
    });
    for (const int k : order) {
        if (std::ssize(found) >= limit || !(smoothed[static_cast<std::size_t>(k)] > 0))
            break;
        // Compared with the bin's middle, not with the centre it would give: a peak next to a family
        // is part of that family even when its own mean hue would lie further away.
        const double middle = binWidth * k + binWidth / 2;
        if (std::any_of(found.begin(), found.end(),
                        [&](double centre) { return circularDistance(centre, middle) < familySpacing; }))
            continue;
        found.push_back(familyCentre(entries, middle));
    }
    return found;
}

std::vector<std::string> tones(std::span<const std::vector<double>> colours, const PrintProof& proof,
                               std::int64_t count)
{
    std::vector<std::string> result;
    if (count <= 0)
        return result;
    // Twice as many families as tones, since some grounds are dropped; there are never more than 36.
    for (const double hue : centres(colours, 2 * std::min<std::int64_t>(count, binCount))) {
        if (std::ssize(result) >= count)
            break;
        const auto rgb = PosterColours::oklabToSRGB(toneLightness, toneChroma * std::cos(hue * radiansPerDegree),
                                                    toneChroma * std::sin(hue * radiansPerDegree));
        const auto derived = PosterColours::derive(PosterColours::hexText(rgb), proof);
        if (!derived.notes.empty() ||
            std::find(result.begin(), result.end(), derived.colours.bg) != result.end())
            continue;
        result.push_back(derived.colours.bg);
    }
    return result;
}

}  // namespace rirazovar::PhotoColours
