#include "engine/feedback/feedback_screenshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace rirazovar {
namespace {

struct Encoding {
    std::int64_t width, height, bands;
    int quality;
    friend bool operator==(const Encoding&, const Encoding&) = default;
};

// An encoder that records what it is asked and answers with `size(width, quality)` bytes.
struct CountingEncoder {
    std::function<std::size_t(std::int64_t width, int quality)> size;
    std::vector<Encoding> calls;

    FeedbackScreenshot::Encoder encoder()
    {
        return [this](const PillowImage& image, int quality) -> std::optional<std::vector<std::uint8_t>> {
            calls.push_back({image.width(), image.height(), image.bands(), quality});
            return std::vector<std::uint8_t>(size(image.width(), quality), 0);
        };
    }
};

TEST(FeedbackScreenshot, ShrinksUntilAQualityFits)
{
    const PillowImage window(2000, 1000, {40, 60, 90});
    // Nothing ever fits: four qualities at each of five sides, then nothing.
    CountingEncoder never{[](std::int64_t, int) { return std::size_t{600000}; }, {}};
    EXPECT_EQ(FeedbackScreenshot::jpeg(window, 1600, 560000, never.encoder()), std::nullopt);
    std::vector<Encoding> expected;
    for (const auto& [width, height] : {std::pair{1600, 800}, {1200, 600}, {900, 450}, {675, 338}, {506, 253}})
        for (const int quality : {72, 60, 48, 36})
            expected.push_back({width, height, 3, quality});
    EXPECT_EQ(never.calls, expected);

    // The first encoding within the limit is the picture: here quality 48 at the side 1200.
    CountingEncoder fits{[](std::int64_t width, int quality) { return std::size_t{width == 1200 && quality <= 48 ? 1000u : 600000u}; }, {}};
    const auto jpeg = FeedbackScreenshot::jpeg(window, 1600, 560000, fits.encoder());
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ(jpeg->size(), 1000u);
    EXPECT_EQ(fits.calls.size(), 7u);

    // A side below 480 gives nothing at once; a picture within the side keeps its size.
    CountingEncoder any{[](std::int64_t, int) { return std::size_t{10}; }, {}};
    EXPECT_EQ(FeedbackScreenshot::jpeg(window, 479, 560000, any.encoder()), std::nullopt);
    EXPECT_TRUE(any.calls.empty());
    ASSERT_TRUE(FeedbackScreenshot::jpeg(PillowImage(300, 200, {1, 2, 3}), 1600, 560000, any.encoder()));
    EXPECT_EQ(any.calls, (std::vector<Encoding>{{300, 200, 3, 72}}));
}

TEST(FeedbackScreenshot, EncodesAWindowWithAlphaAsAJPEG)
{
    // A window picture as Qt gives it: four bands, the fourth alpha.
    std::vector<std::uint8_t> pixels(640 * 400 * 4);
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<std::uint8_t>(k % 4 == 3 ? 255 : (k * 7) % 251);
    const auto jpeg = FeedbackScreenshot::jpeg(PillowImage(640, 400, 4, std::move(pixels)), 1600, 560000);
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_LE(jpeg->size(), 560000u);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_EQ(FeedbackScreenshot::jpeg(PillowImage(640, 400, {0, 0, 0}), 1600, 100), std::nullopt);
}

}  // namespace
}  // namespace rirazovar
