#include "engine/composition/photo_colours.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/composition/poster_colours.h"
#include "tests/support/assets.h"
#include "tests/support/proof_tables.h"

namespace rirazovar {
namespace {

using Colours = std::vector<std::vector<double>>;

constexpr double radiansPerDegree = std::numbers::pi / 180.0;

// Equal numbers of pure red, green and blue photos.
const Colours redGreenBlue{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};

const PrintProof& pressProof()
{
    static const PrintProof proof = PrintProof::load(testing::assetsFolder());
    return proof;
}

const PrintProof& identity()
{
    static const PrintProof proof = [] {
        const auto profile = testing::stubProfile();
        return PrintProof(profile, testing::affineProofBytes(profile));
    }();
    return proof;
}

// A press that prints colours as they are, except near the grid points `changed` picks (grid 17, indices
// 0…16 per channel), which it prints as `printed`.
PrintProof pressChangedAt(const std::function<bool(std::int64_t, std::int64_t, std::int64_t)>& changed,
                          std::array<std::uint16_t, 3> printed)
{
    constexpr std::uint32_t grid = 17;
    const auto level = [](std::int64_t index) {
        return static_cast<std::uint16_t>(std::lround(static_cast<double>(index) * 65535.0 / (grid - 1)));
    };
    const auto profile = testing::stubProfile();
    return PrintProof(profile, testing::proofTableBytes(profile, grid, [&](std::int64_t r, std::int64_t g, std::int64_t b) {
                          return changed(r, g, b) ? printed : std::array<std::uint16_t, 3>{level(r), level(g), level(b)};
                      }));
}

std::array<double, 3> lab(const std::vector<double>& colour)
{
    return PosterColours::srgbToOKLab(colour[0] / 255, colour[1] / 255, colour[2] / 255);
}

double chromaOf(const std::vector<double>& colour)
{
    const auto c = lab(colour);
    return std::sqrt(c[1] * c[1] + c[2] * c[2]);
}

double hueOf(const std::vector<double>& colour)
{
    const auto c = lab(colour);
    const double hue = std::atan2(c[2], c[1]) / radiansPerDegree;
    return hue < 0 ? hue + 360 : hue;
}

double hueOf(const std::string& hex)
{
    const auto channel = [&](std::size_t at) { return static_cast<double>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
    return hueOf(std::vector<double>{channel(1), channel(3), channel(5)});
}

double circularDistance(double x, double y)
{
    const double d = std::fmod(std::fabs(x - y), 360.0);
    return std::min(d, 360.0 - d);
}

// A photo colour (0…255 channels, not rounded) of OKLab lightness 0.7 at that chroma and hue.
std::vector<double> colourAt(double hue, double chroma)
{
    const auto rgb = PosterColours::oklabToSRGB(0.7, chroma * std::cos(hue * radiansPerDegree),
                                                chroma * std::sin(hue * radiansPerDegree));
    return {rgb[0] * 255, rgb[1] * 255, rgb[2] * 255};
}

// The colour `make` gives for some parameter in lo…hi such that `read` of it is exactly `target`, with
// `read` rising along the parameter: bisection brings it within rounding, then two channels are stepped
// through their neighbouring values until it is exact.
std::vector<double> exactly(const std::function<std::vector<double>(double)>& make,
                            const std::function<double(const std::vector<double>&)>& read, double target, double lo,
                            double hi)
{
    for (int i = 0; i < 100; ++i) {
        const double middle = (lo + hi) / 2;
        (read(make(middle)) < target ? lo : hi) = middle;
    }
    const auto start = make(lo);
    constexpr int reach = 100;
    const auto neighbours = [&](double value) {
        std::vector<double> values{value};
        for (double up = value, down = value; std::ssize(values) <= 2 * reach;) {
            values.push_back(up = std::nextafter(up, 1000.0));
            values.push_back(down = std::nextafter(down, -1000.0));
        }
        return values;
    };
    for (std::size_t first = 0; first < 3; ++first) {
        const std::size_t second = (first + 1) % 3;
        auto colour = start;
        for (const double x : neighbours(start[first])) {
            colour[first] = x;
            for (const double y : neighbours(start[second])) {
                colour[second] = y;
                if (read(colour) == target)
                    return colour;
            }
        }
    }
    ADD_FAILURE() << "no colour reads exactly " << target;
    return start;
}

// A colour of about that chroma whose hue reads exactly as given.
std::vector<double> colourOfExactHue(double hue, double chroma)
{
    return exactly([chroma](double h) { return colourAt(h, chroma); }, [](const auto& c) { return hueOf(c); }, hue,
                   hue - 1, hue + 1);
}

// A colour of about that hue whose chroma reads exactly as given.
std::vector<double> colourOfExactChroma(double hue, double chroma)
{
    return exactly([hue](double c) { return colourAt(hue, c); }, chromaOf, chroma, chroma * 0.9, chroma * 1.1);
}

TEST(PhotoColours, ColoursFollowTheTilesAndTakeTheFirstPhotoOfAnId)
{
    const JSON manifest = JSON::parse(R"({"photos": [
        {"id": "a", "color": [10, 20, 30]},
        {"id": "b", "color": [1.5, "7", null, 1e2, true, 3]},
        {"id": "a", "color": [99, 99, 99]},
        {"id": "plain"},
        {"id": "flat", "color": {"r": 1}},
        {"id": "empty", "color": []},
        {"id": "words", "color": ["red"]},
        "not a photo"
    ]})");
    const JSON layout = JSON::parse(R"({"tiles": [
        {"x": 0, "y": 0, "w": 1, "h": 1, "id": "b"},
        {"x": 0, "y": 0, "w": 1, "h": 1, "id": "unknown"},
        {"x": 0, "y": 0, "w": 1, "h": 1, "id": "plain"},
        {"x": 0, "y": 0, "w": 1, "h": 1, "id": "flat"},
        {"x": 0, "y": 0, "w": 1, "h": 1, "id": "a"},
        {"x": 0, "y": 0, "w": 1, "h": 1, "id": "empty"},
        {"x": 0, "y": 0, "w": 1, "h": 1, "id": "words"},
        {"x": 0, "y": 0, "w": 1, "h": 1, "id": 7},
        "not a tile",
        {"x": 0, "y": 0, "w": 1, "h": 1, "id": "a"}
    ]})");
    // The tile of id 7 and the one that is no tile have the empty id, which is the photo that is no
    // object: they give nothing.
    const Colours expected{{1.5, 100, 3}, {10, 20, 30}, {}, {}, {10, 20, 30}};
    EXPECT_EQ(PhotoColours::colours(layout, manifest), expected);
}

TEST(PhotoColours, ColoursOfMissingTilesOrPhotosAreEmpty)
{
    const JSON manifest = JSON::parse(R"({"photos": [{"id": "a", "color": [1, 2, 3]}]})");
    const JSON layout = JSON::parse(R"({"tiles": [{"id": "a"}]})");
    const struct { const char* name; JSON layout; JSON manifest; } cases[] = {
        {"no tiles", JSON::object(), manifest},
        {"tiles not a list", JSON::parse(R"({"tiles": {"id": "a"}})"), manifest},
        {"layout not an object", JSON::array({JSON::object({{"id", "a"}})}), manifest},
        {"no photos", layout, JSON::object()},
        {"photos not a list", layout, JSON::parse(R"({"photos": "a"})")},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(PhotoColours::colours(c.layout, c.manifest).empty()) << c.name;
    EXPECT_EQ(PhotoColours::colours(layout, manifest), (Colours{{1, 2, 3}}));
}

TEST(PhotoColours, RedGreenBlueGiveFamiliesInOrderOfChroma)
{
    // Blue carries the largest OKLab chroma, then green, then red.
    const auto centres = PhotoColours::centres(redGreenBlue, 6);
    ASSERT_EQ(centres.size(), 3u);
    EXPECT_NEAR(centres[0], 264.05, 0.01);
    EXPECT_NEAR(centres[1], 142.50, 0.01);
    EXPECT_NEAR(centres[2], 29.23, 0.01);
    EXPECT_EQ(PhotoColours::centres(redGreenBlue, 2), std::vector<double>(centres.begin(), centres.begin() + 2));

    // The grounds at lightness 0.9 and chroma 0.032 of each family's hue, kept as they are by a press
    // that prints every colour as it is.
    EXPECT_EQ(PhotoColours::tones(redGreenBlue, identity(), 3),
              (std::vector<std::string>{"#d3def4", "#d2e4d0", "#f3d7d2"}));

    // Through the real press the grounds move, but each stays nearest to its own family.
    const auto tones = PhotoColours::tones(redGreenBlue, pressProof(), 3);
    ASSERT_EQ(tones.size(), 3u);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const double hue = hueOf(tones[i]);
        for (std::size_t other = 0; other < centres.size(); ++other) {
            if (other == i)
                continue;
            EXPECT_LT(circularDistance(hue, centres[i]), circularDistance(hue, centres[other])) << tones[i];
        }
    }
    EXPECT_EQ(PhotoColours::tones(redGreenBlue, pressProof(), 1), std::vector<std::string>{tones[0]});
    EXPECT_EQ(PhotoColours::tones(redGreenBlue, pressProof(), 7), tones);
}

TEST(PhotoColours, NearbyPeaksAreMeasuredFromTheBinMiddleNotTheResultingCentre)
{
    // A hue of 0.5° makes the strongest peak; the first bin whose middle lies 50° from it is bin 5 (55°),
    // and the hues within 25° of that middle average to 40°, only 39.5° from the first family.
    const auto first = colourAt(0.5, 0.2), second = colourAt(40, 0.1);
    ASSERT_NEAR(hueOf(first), 0.5, 1e-4);
    ASSERT_NEAR(chromaOf(first), 0.2, 1e-6);
    ASSERT_NEAR(hueOf(second), 40, 1e-4);
    ASSERT_NEAR(chromaOf(second), 0.1, 1e-6);
    const Colours colours{second, first};

    const auto centres = PhotoColours::centres(colours, 4);
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_NEAR(centres[0], hueOf(first), 1e-9);
    EXPECT_NEAR(centres[1], hueOf(second), 1e-9);
    EXPECT_EQ(PhotoColours::tones(colours, identity(), 2), (std::vector<std::string>{"#f1d6dd", "#f2d8ce"}));
}

TEST(PhotoColours, HuesGatheredWithin25DegreesInclusive)
{
    // The peak is bin 10 (middle 105°); 80° and 130° lie exactly 25° from it and belong to its family,
    // 79° does not.
    const Colours family{colourAt(105, 0.2), colourOfExactHue(80, 0.05), colourOfExactHue(130, 0.03)};
    Colours colours = family;
    colours.push_back(colourAt(79, 0.02));
    double sine = 0, cosine = 0;
    for (const auto& colour : family) {
        sine += chromaOf(colour) * std::sin(hueOf(colour) * radiansPerDegree);
        cosine += chromaOf(colour) * std::cos(hueOf(colour) * radiansPerDegree);
    }
    const auto centres = PhotoColours::centres(colours, 1);
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_NEAR(centres[0], std::atan2(sine, cosine) / radiansPerDegree, 1e-9);
    EXPECT_LT(centres[0], 104);  // the pull of 80° is there
}

TEST(PhotoColours, EqualPeaksTakeTheLowerBinFirst)
{
    const auto yellow = colourAt(105, 0.1);  // bin 10
    // Bin 25, with the same weight to the last bit.
    const auto blue = colourOfExactChroma(255, chromaOf(yellow));
    ASSERT_EQ(chromaOf(blue), chromaOf(yellow));
    for (const Colours& colours : {Colours{yellow, blue}, Colours{blue, yellow}}) {
        const auto centres = PhotoColours::centres(colours, 2);
        ASSERT_EQ(centres.size(), 2u);
        EXPECT_NEAR(centres[0], hueOf(yellow), 1e-9);
        EXPECT_NEAR(centres[1], hueOf(blue), 1e-9);
    }
    // A little more weight decides.
    EXPECT_NEAR(PhotoColours::centres(Colours{yellow, blue, colourAt(256, 0.02)}, 1).at(0), 255, 1);
}

TEST(PhotoColours, PeaksGatherTheirNeighbouringBins)
{
    // Bins 23, 25 and 27 each hold 0.06, so bin 25 weighs 0.06 + 2 × 0.4 × 0.06 = 0.108 against the lone
    // colour of bin 10.
    const struct { double lone; double first; double second; } cases[] = {{0.106, 255, 105}, {0.110, 105, 255}};
    for (const auto& c : cases) {
        const Colours colours{colourAt(105, c.lone), colourAt(235, 0.06), colourAt(255, 0.06), colourAt(275, 0.06)};
        const auto centres = PhotoColours::centres(colours, 2);
        ASSERT_EQ(centres.size(), 2u) << c.lone;
        EXPECT_NEAR(centres[0], c.first, 0.01) << c.lone;
        EXPECT_NEAR(centres[1], c.second, 0.01) << c.lone;
    }
}

TEST(PhotoColours, CloseHuesMakeOneFamilyWhateverTheCount)
{
    const Colours colours{colourAt(100, 0.05), colourAt(120, 0.12), colourAt(108, 0.09), colourAt(114, 0.02)};
    EXPECT_EQ(PhotoColours::centres(colours, 10).size(), 1u);
    EXPECT_EQ(PhotoColours::tones(colours, pressProof(), 5).size(), 1u);
}

TEST(PhotoColours, NothingToGroupGivesNoTones)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct { const char* name; Colours colours; std::int64_t count; } cases[] = {
        {"no colours", {}, 3},
        {"greys", {{128, 128, 128}, {0, 0, 0}, {255, 255, 255}, {130, 128, 128}, colourAt(200, 0.0149)}, 3},
        {"two numbers", {{255, 0}, {0, 255}}, 3},
        {"not finite", {{nan, 0, 0}, {infinity, 0, 0}, {0, -infinity, 0}}, 3},
        {"count 0", redGreenBlue, 0},
        {"negative count", redGreenBlue, -2},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(PhotoColours::tones(c.colours, pressProof(), c.count).empty()) << c.name;
        EXPECT_TRUE(PhotoColours::centres(c.colours, 2 * c.count).empty()) << c.name;
    }
    // Numbers after the third do not count, and a grey does not outweigh a colour.
    const Colours mixed{{255, 0, 0, 0, 255}, {128, 128, 128}, {nan, 0, 0}};
    EXPECT_EQ(PhotoColours::centres(mixed, 6).size(), 1u);
    EXPECT_NEAR(PhotoColours::centres(mixed, 6).at(0), 29.23, 0.01);
    // A colour just above the grey limit is a family of its own.
    EXPECT_EQ(PhotoColours::centres(Colours{colourAt(200, 0.0151)}, 2).size(), 1u);
}

TEST(PhotoColours, GroundsWithNotesAreDropped)
{
    // A press that pulls every colour with a red channel above 15/16 towards grey: the red family's
    // ground (#f3d7d2) cannot be printed as asked, the blue and green ones can.
    const auto dullingReds = pressChangedAt([](std::int64_t r, std::int64_t, std::int64_t) { return r == 16; },
                                         {32768, 32768, 32768});
    EXPECT_EQ(PhotoColours::tones(redGreenBlue, dullingReds, 3), (std::vector<std::string>{"#d3def4", "#d2e4d0"}));
}

TEST(PhotoColours, RepeatedGroundsAreDropped)
{
    // A press that prints the grounds of both families of 0.5° and 40° (#f1d6dd and #f2d8ce) as the one
    // colour between them.
    const auto merged = pressChangedAt(
        [](std::int64_t r, std::int64_t g, std::int64_t b) { return r >= 15 && g >= 13 && g <= 14 && b >= 12 && b <= 14; },
        {62066, 55255, 54870});
    const Colours colours{colourAt(0.5, 0.2), colourAt(40, 0.1)};
    ASSERT_EQ(PhotoColours::centres(colours, 4).size(), 2u);
    EXPECT_EQ(PhotoColours::tones(colours, merged, 2), std::vector<std::string>{"#f2d7d6"});
}

}  // namespace
}  // namespace rirazovar
