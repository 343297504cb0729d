#include "engine/shows/show_video_writer.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/engine_errors.h"
#include "tests/support/show_video_files.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::engineErrorOf;

// A picture of one colour, B'G'R'A in memory, with rows longer than the pixels (the stride).
struct Canvas {
    int width;
    int height;
    std::int64_t stride;
    std::vector<std::uint8_t> bytes;

    Canvas(int width, int height, std::array<std::uint8_t, 3> rgb)
        : width(width), height(height), stride(width * 4 + 64), bytes(static_cast<std::size_t>(stride) * height, 0x5a)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* pixel = bytes.data() + y * stride + x * 4;
                pixel[0] = rgb[2];
                pixel[1] = rgb[1];
                pixel[2] = rgb[0];
                pixel[3] = 255;
            }
    }
    [[nodiscard]] ShowVideo::Picture picture() const { return {bytes.data(), width, height, stride}; }
};

std::string writerText(const JSON& stream, const char* key)
{
    const auto value = stream[key];
    return value ? value->asString().value_or("") : "(none)";
}

TEST(ShowVideoWriter, DarkensTheEndsOfAScene)
{
    const double seventh = 1 - 7.0 / 21;
    const struct {
        std::int64_t frame, perScene, fps;
        double darkness;
    } frames[] = {
        {0, 1800, 30, 1}, {7, 1800, 30, seventh}, {20, 1800, 30, 1 - 20.0 / 21}, {21, 1800, 30, 0},
        {1778, 1800, 30, 0}, {1792, 1800, 30, seventh}, {1799, 1800, 30, 1}, {15, 30, 30, 1 - 14.0 / 21},
        {0, 250, 25, 1}, {17, 250, 25, 1 - 17.0 / 17.5}, {18, 250, 25, 0},
        // A scene without an end (a whole pass) only fades in.
        {900, std::numeric_limits<std::int64_t>::max(), 30, 0}, {3, std::numeric_limits<std::int64_t>::max(), 30, 1 - 3.0 / 21},
    };
    for (const auto& f : frames)
        EXPECT_NEAR(ShowVideo::darkness(f.frame, f.perScene, f.fps), f.darkness, 1e-12) << f.frame << " of " << f.perScene;

    const struct {
        std::optional<double> remaining;
        double darkness;
    } ends[] = {{std::nullopt, 0}, {0.7, 0}, {5, 0}, {0.35, 0.5}, {0, 1}, {-2, 1}, {0.07, 0.9}};
    for (const auto& e : ends)
        EXPECT_NEAR(ShowVideo::fadeOut(e.remaining), e.darkness, 1e-12) << e.remaining.value_or(-99);
}

// A movie of 75 frames in 1080 lines: the tags a player needs, the frame count and times, key frames at
// least every two seconds and the index first.
TEST(ShowVideoWriter, WritesAMovieThatPlaysEverywhere)
{
    const testing::TemporaryFolder folder;
    const fs::path movie = folder / "show.mp4";
    ShowVideo::Options options;
    ShowVideo::Writer writer(movie, options);
    EXPECT_EQ(writer.size(), (ShowVideo::Options::Size{1920, 1080}));
    const Canvas canvases[] = {{1920, 1080, {200, 90, 30}}, {1920, 1080, {20, 90, 230}}, {1920, 1080, {120, 220, 60}}};
    for (int i = 0; i < 75; ++i)
        writer.append(canvases[i % 3].picture(), 0);
    EXPECT_EQ(writer.frames(), 75);
    writer.finish();

    const JSON video = testing::probedStream(movie, "video");
    EXPECT_EQ(writerText(video, "codec_name"), "h264");
    EXPECT_EQ(writerText(video, "profile"), "High");
    EXPECT_EQ(writerText(video, "pix_fmt"), "yuv420p");
    EXPECT_EQ(video["width"]->asDouble(), 1920);
    EXPECT_EQ(video["height"]->asDouble(), 1080);
    EXPECT_EQ(writerText(video, "r_frame_rate"), "30/1");
    EXPECT_EQ(writerText(video, "nb_read_frames"), "75");
    EXPECT_NEAR(std::stod(writerText(video, "duration")), 2.5, 1e-6);
    EXPECT_EQ(writerText(video, "color_primaries"), "bt709");
    EXPECT_EQ(writerText(video, "color_transfer"), "bt709");
    EXPECT_EQ(writerText(video, "color_space"), "bt709");
    EXPECT_EQ(writerText(video, "color_range"), "tv");
    EXPECT_TRUE(testing::probedStream(movie, "audio").isNull());

    const testing::ClipReading reading = testing::readClip(movie);
    EXPECT_TRUE(reading.indexFirst);
    ASSERT_EQ(reading.frameTimes.size(), 75u);
    for (std::size_t i = 0; i < reading.frameTimes.size(); ++i)
        EXPECT_NEAR(reading.frameTimes[i], static_cast<double>(i) / 30, 1e-6);
    const std::vector<double> keys = testing::storedPackets(movie).keyFrameTimes;
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), 0);
    double last = 0;
    for (const double key : keys) {
        EXPECT_LE(key - last, 2.0 + 1e-9);
        last = key;
    }
    EXPECT_LE(2.5 - last, 2.0 + 1e-9);
}

// Levels come back as drawn (the BT.709 matrix, not BT.601's), darkened by the darkness, and a picture
// that cannot be drawn leaves no gap: the next one takes its time.
TEST(ShowVideoWriter, DrawsLevelsAndDarknessFaithfully)
{
    const testing::TemporaryFolder folder;
    const fs::path movie = folder / "levels.mp4";
    ShowVideo::Writer writer(movie, ShowVideo::Options());
    const Canvas red(1920, 1080, {255, 0, 0});
    const Canvas grey(1920, 1080, {128, 128, 128});
    const Canvas smallGrey(960, 540, {128, 128, 128});  // scaled up to the movie's size
    const struct {
        const Canvas* canvas;
        double darkness;
        std::array<double, 3> expected;
    } frames[] = {
        {&red, 0, {255, 0, 0}},     {&grey, 0, {128, 128, 128}},  {&grey, 0.5, {64, 64, 64}},
        {&grey, 1, {0, 0, 0}},      {&grey, 1.5, {0, 0, 0}},      {&red, -0.3, {255, 0, 0}},
        {&red, 0.25, {191, 0, 0}},  {&smallGrey, 0, {128, 128, 128}},
    };
    for (const auto& f : frames) {
        writer.append(f.canvas->picture(), f.darkness);
        // A picture without pixels, or with rows shorter than its width, is refused and not counted.
        const std::int64_t before = writer.frames();
        EXPECT_EQ(engineErrorOf([&] { writer.append({}, 0); }), "A video frame could not be drawn.");
        EXPECT_EQ(engineErrorOf([&] { writer.append({red.bytes.data(), 1920, 1080, 1920 * 3}, 0); }),
                  "A video frame could not be drawn.");
        EXPECT_EQ(writer.frames(), before);
    }
    writer.finish();

    std::size_t seen = 0;
    testing::eachPicture(movie, [&](const testing::DecodedPicture& picture) {
        ASSERT_LT(static_cast<std::size_t>(picture.index), std::size(frames));
        EXPECT_NEAR(picture.time, static_cast<double>(picture.index) / 30, 1e-6);
        const auto& f = frames[picture.index];
        const std::array<double, 3> mean = picture.mean(200, 200, 1500, 700);
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(mean[c], f.expected[c], 3.0) << "frame " << picture.index << " channel " << c;
        ++seen;
    });
    EXPECT_EQ(seen, std::size(frames));
}

// A picture as a graphics card reads it back (R, G, B, A) makes the very movie that the same picture in
// B, G, R, A does.
TEST(ShowVideoWriter, TakesEitherByteOrder)
{
    const testing::TemporaryFolder folder;
    const Canvas canvases[] = {{1920, 1080, {200, 90, 30}}, {1920, 1080, {20, 90, 230}}, {960, 540, {250, 10, 120}}};
    std::vector<std::vector<std::vector<std::uint8_t>>> movies;
    for (const auto order : {ShowVideo::Picture::Order::bgra, ShowVideo::Picture::Order::rgba}) {
        const fs::path movie = folder / (order == ShowVideo::Picture::Order::bgra ? "bgra.mp4" : "rgba.mp4");
        ShowVideo::Writer writer(movie, ShowVideo::Options());
        for (int i = 0; i < 9; ++i) {
            const Canvas& canvas = canvases[i % 3];
            std::vector<std::uint8_t> bytes = canvas.bytes;
            if (order == ShowVideo::Picture::Order::rgba)
                for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
                    std::swap(bytes[at], bytes[at + 2]);
            writer.append({bytes.data(), canvas.width, canvas.height, canvas.stride, order}, i == 4 ? 0.5 : 0);
        }
        writer.finish();
        movies.push_back(testing::storedPackets(movie).data);
    }
    ASSERT_EQ(movies[0].size(), 9u);
    EXPECT_TRUE(movies[0] == movies[1]);
}

TEST(ShowVideoWriter, RecordsHevcAndTheLargeSize)
{
    const struct {
        ShowVideo::Codec codec;
        std::int64_t lines;
        std::string name, profile, tag;
        double width, height;
    } cases[] = {
        {ShowVideo::Codec::hevc, 1080, "hevc", "Main", "hvc1", 1920, 1080},
        {ShowVideo::Codec::h264, 2160, "h264", "High", "avc1", 3840, 2160},
    };
    for (const auto& c : cases) {
        const testing::TemporaryFolder folder;
        const fs::path movie = folder / "show.mp4";
        ShowVideo::Options options;
        options.codec = c.codec;
        options.lines = c.lines;
        ShowVideo::Writer writer(movie, options);
        const Canvas canvas(1920, 1080, {30, 160, 90});  // a 1080-line picture is scaled to 2160
        for (int i = 0; i < 12; ++i)
            writer.append(canvas.picture(), 0);
        writer.finish();
        const JSON video = testing::probedStream(movie, "video");
        EXPECT_EQ(writerText(video, "codec_name"), c.name);
        EXPECT_EQ(writerText(video, "profile"), c.profile);
        EXPECT_EQ(writerText(video, "codec_tag_string"), c.tag);
        EXPECT_EQ(video["width"]->asDouble(), c.width);
        EXPECT_EQ(video["height"]->asDouble(), c.height);
        EXPECT_EQ(writerText(video, "nb_read_frames"), "12");
        EXPECT_EQ(writerText(video, "color_space"), "bt709");
        EXPECT_TRUE(testing::readClip(movie).indexFirst);
    }
}

TEST(ShowVideoWriter, LeavesNoFileWhenCancelledOrEmpty)
{
    const testing::TemporaryFolder folder;
    const fs::path movie = folder / "show.mp4";
    {
        ShowVideo::Writer writer(movie, ShowVideo::Options());
        writer.append(Canvas(64, 36, {1, 2, 3}).picture(), 0);
        writer.cancel();
        EXPECT_FALSE(fs::exists(movie));
    }
    {
        ShowVideo::Writer writer(movie, ShowVideo::Options());
        EXPECT_EQ(engineErrorOf([&] { writer.finish(); }), "The video could not be finished.");
        EXPECT_FALSE(fs::exists(movie));
    }
    {
        // Let go unfinished: abandoned.
        ShowVideo::Writer writer(movie, ShowVideo::Options());
        writer.append(Canvas(64, 36, {1, 2, 3}).picture(), 0);
    }
    EXPECT_FALSE(fs::exists(movie));
    // A place that cannot hold the file gives the file system's reason.
    const std::string missing = engineErrorOf([&] { ShowVideo::Writer(folder / "no/such/show.mp4", ShowVideo::Options()); });
    EXPECT_NE(missing, "(no error)");
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;
    ShowVideo::Options wrong;
    wrong.fps = 0;
    EXPECT_EQ(engineErrorOf([&] { ShowVideo::Writer(folder / "zero.mp4", wrong); }), "The video could not be started.");
}

}  // namespace
}  // namespace rirazovar
