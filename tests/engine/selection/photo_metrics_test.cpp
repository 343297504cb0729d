#include "engine/selection/photo_metrics.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using PhotoMath::metrics;

// Measures of seeded images as Pillow's resampling and gray conversion give them.
TEST(PhotoMathMetrics, MatchGoldens)
{
    std::istringstream lines(testing::readText(testing::sourceData("engine/selection/data/metrics_golden.txt")));
    int cases = 0;
    for (std::string line; std::getline(lines, line); ++cases) {
        std::istringstream in(line);
        std::int64_t width, height;
        int kind;
        std::uint32_t seed;
        std::string sharpness, exposure, dhash, colour;
        in >> width >> height >> kind >> seed >> sharpness >> exposure >> dhash >> colour;
        const JSON m = metrics(testing::patternImage(kind, seed, width, height, 3));
        EXPECT_EQ(m.keys(), (std::vector<std::string>{"sharpness", "exposure", "dhash", "color"})) << line;
        EXPECT_EQ(m["sharpness"]->numberText(), sharpness) << line;
        EXPECT_EQ(m["exposure"]->numberText(), exposure) << line;
        EXPECT_EQ(m["dhash"]->asString(), dhash) << line;
        EXPECT_EQ(m["color"]->pythonCanonicalText(), JSON::parse("[" + colour + "]").pythonCanonicalText()) << line;
    }
    EXPECT_GE(cases, 10);
}

TEST(PhotoMathMetrics, UniformImages)
{
    const struct {
        std::uint8_t value;
        double exposure;
    } cases[] = {{0, 0.0}, {15, 0.0}, {16, 1.0}, {128, 1.0}, {241, 1.0}, {242, 0.0}, {255, 0.0}};
    for (const auto& c : cases) {
        const JSON m = metrics(PillowImage(300, 200, {c.value, c.value, c.value}));
        EXPECT_EQ(m["sharpness"]->asDouble(), 0.0) << int(c.value);
        EXPECT_EQ(m["exposure"]->asDouble(), c.exposure) << int(c.value);
        EXPECT_EQ(m["dhash"]->asString(), "0000000000000000") << int(c.value);
        EXPECT_EQ(m["color"]->pythonCanonicalText(), JSON::array({c.value, c.value, c.value}).pythonCanonicalText());
    }
    EXPECT_EQ(metrics(PillowImage(7, 5, {10, 200, 30}))["color"]->pythonCanonicalText(),
              JSON::array({10, 200, 30}).pythonCanonicalText());
}

TEST(PhotoMathMetrics, DifferenceHashFollowsBrightness)
{
    const auto ramp = [](bool brightening) {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 90; ++x)
                for (int b = 0; b < 3; ++b)
                    pixels.push_back(static_cast<std::uint8_t>(brightening ? x * 255 / 89 : 255 - x * 255 / 89));
        return PillowImage(90, 40, 3, std::move(pixels));
    };
    EXPECT_EQ(metrics(ramp(true))["dhash"]->asString(), "ffffffffffffffff");
    EXPECT_EQ(metrics(ramp(false))["dhash"]->asString(), "0000000000000000");
}

TEST(PhotoMath, PairwiseSumKeepsNumpysOrder)
{
    // 1e16 swallows a 1 added to it alone; the order of additions decides which ones survive.
    const auto sum = [](std::vector<double> v) { return PhotoMath::pairwiseSum(v); };
    EXPECT_EQ(sum({}), 0.0);
    EXPECT_EQ(sum({1e16, 1, 1}), 1e16);  // left to right
    std::vector<double> nine{1e16, 1, 1, 1, 1, 1, 1, 1, 1};
    // Eight partial sums, then the ninth value alone: ((1e16+1)+(1+1)) + ((1+1)+(1+1)) + 1.
    EXPECT_EQ(sum(nine), ((1e16 + 1.0) + 2.0) + 4.0 + 1.0);
    std::vector<double> many(200, 1.0);
    many[0] = 1e16;
    // Split at 96: the first half, then 104 ones.
    std::vector<double> firstHalf(many.begin(), many.begin() + 96);
    EXPECT_EQ(sum(many), sum(firstHalf) + 104.0);
}

TEST(PhotoMath, CropBoxes)
{
    const PhotoMath::FractionBoxes face{{0.4, 0.4, 0.5, 0.5}};
    const struct {
        const char* label;
        PillowImage::Box actual, expected;
    } cases[] = {
        {"no faces", PhotoMath::faceCropBox(400, 300, {}), {50, 0, 350, 300}},
        {"one face", PhotoMath::faceCropBox(400, 300, face), {72, 53, 288, 269}},
        {"focus", PhotoMath::focusCropBox(400, 300, face), {90, 45, 270, 225}},
        {"face at the corner", PhotoMath::faceCropBox(400, 300, {{0.95, 0.9, 1.0, 1.0}}), {184, 84, 400, 300}},
        {"faces wider than the short side", PhotoMath::faceCropBox(400, 300, {{0.0, 0.1, 0.3, 0.2}, {0.7, 0.1, 0.9, 0.3, 7.0}}),
         {30, 0, 330, 300}},
        {"portrait", PhotoMath::focusCropBox(300, 400, {{0.1, 0.0, 0.2, 0.05}}), {0, 0, 180, 180}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.label;
    const auto image = testing::patternImage(0, 2, 400, 300, 3);
    EXPECT_EQ(PhotoMath::faceCrop(image, face), image.crop({72, 53, 288, 269}));
}

}  // namespace
}  // namespace rirazovar
