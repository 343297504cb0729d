#include "engine/selection/feature_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/engine_error.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::TemporaryFolder;

// Real photographs shipped with scikit-image (Debian's python3-skimage, installed by scripts/setup).
// Its close-ups of uniform grey textures (grass, gravel, brick) are left out: a shifted crop of a
// texture is a different arrangement of the same grains, not a repeated shot of a moment.
const std::filesystem::path samples = "/usr/lib/python3/dist-packages/skimage/data";
const char* const photographs[] = {
    "astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg", "motorcycle_left.png", "hubble_deep_field.jpg",
    "retina.jpg",    "camera.png", "coins.png",   "moon.png",   "ihc.png",
};

constexpr float threshold = 0.65F;

float distance(const std::vector<float>& a, const std::vector<float>& b)
{
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        squares += (static_cast<double>(a[i]) - b[i]) * (static_cast<double>(a[i]) - b[i]);
    return static_cast<float>(std::sqrt(squares));
}

// The photograph as the import keeps it: a preview whose long side is 600 pixels, always RGB.
PillowImage preview(const std::string& name)
{
    return ImageFiles::openPhoto(samples / name).thumbnail(600, 600);
}

PillowImage cropped(const PillowImage& image, double left, double top, double right, double bottom)
{
    const auto w = static_cast<double>(image.width());
    const auto h = static_cast<double>(image.height());
    return image.crop({static_cast<std::int64_t>(w * left), static_cast<std::int64_t>(h * top),
                       static_cast<std::int64_t>(w * (1 - right)), static_cast<std::int64_t>(h * (1 - bottom))});
}

PillowImage brightened(const PillowImage& image, double factor)
{
    PillowImage result = image;
    for (auto& v : result.mutablePixels())
        v = static_cast<std::uint8_t>(std::min(255.0, std::round(v * factor)));
    return result;
}

PillowImage reencoded(const PillowImage& image, int quality)
{
    const TemporaryFolder folder;
    ImageFiles::save(image, folder / "copy.jpg", quality);
    return ImageFiles::openPhoto(folder / "copy.jpg");
}

TEST(FeaturePrint, HasTheFixedLengthAndScale)
{
    const auto print = FeaturePrint::compute(preview("coffee.png"));
    ASSERT_EQ(print.size(), FeaturePrint::length);
    double squares = 0;
    for (const float v : print) {
        ASSERT_TRUE(std::isfinite(v));
        squares += static_cast<double>(v) * v;
    }
    EXPECT_NEAR(std::sqrt(squares), 0.85, 1e-4);
}

TEST(FeaturePrint, IsDeterministicAndIndependentOfThePreviewSize)
{
    const PillowImage image = preview("chelsea.png");
    EXPECT_EQ(FeaturePrint::compute(image), FeaturePrint::compute(image));
    const PillowImage larger = image.resize(image.width() * 2, image.height() * 2, PillowImage::Filter::bicubic);
    EXPECT_LT(distance(FeaturePrint::compute(image), FeaturePrint::compute(larger)), 0.1F);
}

TEST(FeaturePrint, TakesGreyTinyAndFlatImages)
{
    const PillowImage tiny = testing::quadrantImage(3, 2);
    const PillowImage grey = testing::patternImage(1, 7, 40, 30, 1);
    const PillowImage flat(5, 5, 3, std::vector<std::uint8_t>(75, 128));
    for (const PillowImage* image : {&tiny, &grey, &flat}) {
        const auto print = FeaturePrint::compute(*image);
        ASSERT_EQ(print.size(), FeaturePrint::length);
        EXPECT_TRUE(std::all_of(print.begin(), print.end(), [](float v) { return std::isfinite(v); }));
    }
}

TEST(FeaturePrint, EmptyImageHasNoFeatures)
{
    EXPECT_THROW((void)FeaturePrint::compute(PillowImage(0, 0, 3, {})), EngineError);
}

// Near-duplicates of each real photograph (the repeated shots of one moment the import groups) lie
// below the fixed threshold of the repeated moments and suggestions; different photographs above.
TEST(FeaturePrint, SeparatesRepeatedShotsFromDifferentPhotographs)
{
    const struct {
        const char* name;
        std::function<PillowImage(const PillowImage&)> make;
    } variants[] = {
        {"crop 5%", [](const PillowImage& p) { return cropped(p, 0.05, 0.05, 0.0, 0.0); }},
        {"shift 6%", [](const PillowImage& p) { return cropped(p, 0.06, 0.0, 0.0, 0.0); }},
        {"shift down 5%", [](const PillowImage& p) { return cropped(p, 0.0, 0.0, 0.0, 0.05); }},
        {"brighter 15%", [](const PillowImage& p) { return brightened(p, 1.15); }},
        {"darker 20%", [](const PillowImage& p) { return brightened(p, 0.8); }},
        {"JPEG quality 40", [](const PillowImage& p) { return reencoded(p, 40); }},
        {"crop, brighter, JPEG", [](const PillowImage& p) { return reencoded(brightened(cropped(p, 0.03, 0.02, 0.02, 0.03), 1.1), 60); }},
    };

    std::vector<std::vector<float>> prints;
    float largestRepeat = 0;
    for (const char* name : photographs) {
        const PillowImage original = preview(name);
        prints.push_back(FeaturePrint::compute(original));
        for (const auto& variant : variants) {
            const float d = distance(prints.back(), FeaturePrint::compute(variant.make(original)));
            EXPECT_LT(d, threshold) << name << ", " << variant.name;
            largestRepeat = std::max(largestRepeat, d);
        }
    }
    float smallestDifferent = 2;
    for (std::size_t i = 0; i < prints.size(); ++i)
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            const float d = distance(prints[i], prints[j]);
            EXPECT_GT(d, threshold) << photographs[i] << " and " << photographs[j];
            smallestDifferent = std::min(smallestDifferent, d);
        }
    std::cout << "largest near-duplicate distance " << largestRepeat << ", smallest distance between different photographs "
              << smallestDifferent << "\n";
}

}  // namespace
}  // namespace rirazovar
