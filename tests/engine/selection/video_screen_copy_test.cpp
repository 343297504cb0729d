#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/selection/h264_movie_writer.h"
#include "engine/selection/videos.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::Clip;
using testing::ClipReading;
using testing::TemporaryFolder;

// The show copy of a clip, read back.
ClipReading copyOf(const Clip& clip, const std::string& name = "source.mp4")
{
    const TemporaryFolder folder;
    testing::writeClip(folder / name, clip);
    Videos::writeScreenCopy(folder / name, folder / "copy.mp4");
    return testing::readClip(folder / "copy.mp4");
}

std::vector<std::int64_t> sequence(std::int64_t count, std::int64_t (*shown)(std::int64_t))
{
    std::vector<std::int64_t> frames;
    for (std::int64_t n = 0; n < count; ++n)
        frames.push_back(shown(n));
    return frames;
}

TEST(ScreenCopy, LastsAtMostTwelveSecondsAtThirtyFramesPerSecond)
{
    const struct {
        double seconds;
        std::size_t frames;
    } cases[] = {{20.0, 360}, {2.5, 75}, {0.01, 1}};
    for (const auto& c : cases) {
        const ClipReading copy = copyOf({.width = 96, .height = 64, .seconds = c.seconds});
        ASSERT_EQ(copy.frameTimes.size(), c.frames) << c.seconds << " s";
        for (std::size_t n = 0; n < copy.frameTimes.size(); ++n)
            ASSERT_NEAR(copy.frameTimes[n], static_cast<double>(n) / 30, 1e-6) << c.seconds << " s, frame " << n;
        EXPECT_NEAR(copy.duration, static_cast<double>(c.frames) / 30, 0.001) << c.seconds << " s";
        EXPECT_EQ(copy.shownFrames, sequence(static_cast<std::int64_t>(c.frames), [](std::int64_t n) { return n; }))
            << c.seconds << " s";
    }
}

TEST(ScreenCopy, IsAnUprightH264MovieWithinTheBoxWithItsIndexFirstAndNoSound)
{
    const struct {
        const char* name;
        Clip clip;
        std::int64_t width, height;
    } cases[] = {
        {"landscape", {.width = 384, .height = 216, .seconds = 0.2, .audio = true}, 720, 406},
        {"enlarged", {.width = 320, .height = 240, .seconds = 0.2}, 720, 540},
        {"phone portrait",
         {.width = 384, .height = 216, .seconds = 0.2, .displayMatrix = Clip::quarterTurn(216)}, 406, 720},
        {"turned the other way", {.width = 384, .height = 216, .seconds = 0.2, .displayMatrix = {{0, -1, 1, 0, 0, 384}}},
         406, 720},
        {"upside down", {.width = 384, .height = 216, .seconds = 0.2, .displayMatrix = {{-1, 0, 0, -1, 384, 216}}}, 720, 406},
        {"mirrored", {.width = 384, .height = 216, .seconds = 0.2, .displayMatrix = {{-1, 0, 0, 1, 384, 0}}}, 720, 406},
        {"HEVC, portrait", {.codec = Clip::Codec::hevc, .width = 240, .height = 320, .seconds = 0.2}, 540, 720},
    };
    for (const auto& c : cases) {
        const ClipReading copy = copyOf(c.clip, std::string(c.name) + ".mov");
        EXPECT_EQ(copy.codec, "h264") << c.name;
        EXPECT_EQ(copy.videoTracks, 1) << c.name;
        EXPECT_EQ(copy.audioTracks, 0) << c.name;
        EXPECT_TRUE(copy.indexFirst) << c.name;
        EXPECT_EQ(copy.width, c.width) << c.name;
        EXPECT_EQ(copy.height, c.height) << c.name;
        // Every frame reads as upright, and shows its own source frame.
        EXPECT_EQ(copy.shownFrames, sequence(6, [](std::int64_t n) { return n; })) << c.name;
    }
}

TEST(ScreenCopy, TurnsByAnyAngleOfTheDisplayMatrix)
{
    // Eight degrees: the frame's corners leave black wedges in the upright box, small enough that
    // every block of the picture can still be read.
    const double angle = 8.0 * 3.14159265358979 / 180.0;
    const double cosine = std::cos(angle), sine = std::sin(angle);
    const ClipReading copy =
        copyOf({.width = 320, .height = 240, .seconds = 0.1, .displayMatrix = {{cosine, sine, -sine, cosine, 0, 0}}});
    // 320 × 240 turned: 350 × 282 (rounded), fitted into the box.
    EXPECT_EQ(copy.width, 720);
    EXPECT_EQ(copy.height, 580);
    EXPECT_EQ(copy.frameTimes.size(), 3u);
    EXPECT_EQ(copy.shownFrames, sequence(3, [](std::int64_t n) { return n; }));
}

TEST(ScreenCopy, ResamplesOtherFrameRatesToThirty)
{
    // 60 per second: every second source frame; 24: each copy frame shows the latest source frame
    // begun by its time, so some repeat.
    const ClipReading fast = copyOf({.width = 96, .height = 64, .framesPerSecond = 60, .seconds = 1.0});
    EXPECT_EQ(fast.shownFrames, sequence(30, [](std::int64_t n) { return 2 * n; }));
    const ClipReading slow = copyOf({.width = 96, .height = 64, .framesPerSecond = 24, .seconds = 1.0});
    EXPECT_EQ(slow.shownFrames, sequence(30, [](std::int64_t n) { return n * 24 / 30; }));
    EXPECT_EQ(slow.shownFrames[4], 3);
    EXPECT_EQ(slow.shownFrames[5], 4);
}

TEST(H264MovieWriter, WritesDrawnFramesAtTheirOwnRate)
{
    const TemporaryFolder folder;
    {
        Videos::H264MovieWriter writer(folder / "drawn.mp4", {320, 180}, 25, 1'000'000);
        // Rows wider than the picture: the writer follows the stride it is given.
        const std::int64_t bytesPerRow = 320 * 4 + 64;
        const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytesPerRow * 180), 128);
        for (std::int64_t n = 0; n < 25; ++n)
            writer.appendBGRA(pixels, bytesPerRow, n);
        writer.finish();
    }
    const ClipReading movie = testing::readClip(folder / "drawn.mp4");
    EXPECT_EQ(movie.codec, "h264");
    EXPECT_EQ(movie.width, 320);
    EXPECT_EQ(movie.height, 180);
    EXPECT_TRUE(movie.indexFirst);
    ASSERT_EQ(movie.frameTimes.size(), 25u);
    EXPECT_NEAR(movie.frameTimes[24], 24.0 / 25, 1e-6);
    EXPECT_NEAR(movie.duration, 1.0, 0.001);

    // Fewer bytes than the frame needs are refused, and a movie without frames is no movie.
    Videos::H264MovieWriter empty(folder / "empty.mp4", {320, 180}, 25, 1'000'000);
    const std::vector<std::uint8_t> short_(100);
    EXPECT_THROW(empty.appendBGRA(short_, 320 * 4, 0), EngineError);
    EXPECT_THROW(empty.finish(), EngineError);
}

TEST(ScreenCopy, FailuresSayWhy)
{
    const TemporaryFolder folder;
    testing::writeClip(folder / "sound.m4a", {.audio = true, .videoTrack = false});
    testing::writeClip(folder / "clip.mp4", {.width = 96, .height = 64, .seconds = 0.2});
    // Frames that a player would shrink to less than a pixel, or fold onto a line.
    testing::writeClip(folder / "tiny.mp4", {.width = 96, .height = 64, .seconds = 0.2, .displayMatrix = {{0.005, 0, 0, 0.005, 0, 0}}});
    testing::writeClip(folder / "folded.mp4", {.width = 96, .height = 64, .seconds = 0.2, .displayMatrix = {{1, 1, 1, 1, 0, 0}}});
    std::ofstream(folder / "text.mp4") << "no movie";
    {
        // A clip whose pictures are all damaged: its media bytes overwritten, its index whole.
        auto bytes = testing::clipBytes({.width = 96, .height = 64, .seconds = 0.2});
        const std::string text(bytes.begin(), bytes.end());
        const std::size_t media = text.find("mdat");
        ASSERT_NE(media, std::string::npos);
        const std::size_t size = (std::size_t{bytes[media - 4]} << 24) | (std::size_t{bytes[media - 3]} << 16) |
                                 (std::size_t{bytes[media - 2]} << 8) | bytes[media - 1];
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(media + 4),
                  bytes.begin() + static_cast<std::ptrdiff_t>(media - 4 + size), 0xFF);
        std::ofstream(folder / "damaged.mp4", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    const auto failure = [&](const std::string& source, const std::filesystem::path& destination) {
        try {
            Videos::writeScreenCopy(folder / source, destination);
        } catch (const EngineError& error) {
            return error.message;
        } catch (const MovieError&) {
            return std::string("(the movie's own error)");
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(failure("sound.m4a", folder / "a.mp4"), "This file has no video track.");
    EXPECT_EQ(failure("tiny.mp4", folder / "a.mp4"), "This file has no video track.");
    EXPECT_EQ(failure("folded.mp4", folder / "a.mp4"), "This file has no video track.");
    EXPECT_EQ(failure("text.mp4", folder / "b.mp4"), "(the movie's own error)");
    EXPECT_EQ(failure("damaged.mp4", folder / "c.mp4"), "This video could not be prepared. Invalid data found when processing input");
    EXPECT_EQ(failure("clip.mp4", folder / "missing" / "d.mp4"),
              "This video could not be prepared. No such file or directory");
}

}  // namespace
}  // namespace rirazovar
