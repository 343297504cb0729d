#include "engine/shows/show_music.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shows/show_video_writer.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/engine_errors.h"
#include "tests/support/show_video_files.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::engineErrorOf;

// A silent show movie of that many seconds at 10 frames a second (few frames to encode), in small grey
// frames scaled up.
void writeShow(const fs::path& movie, int seconds)
{
    ShowVideo::Options options;
    options.fps = 10;
    ShowVideo::Writer writer(movie, options);
    const std::vector<std::uint8_t> grey(64 * 36 * 4, 100);
    for (int i = 0; i < seconds * 10; ++i)
        writer.append({grey.data(), 64, 36, 64 * 4}, 0);
    writer.finish();
}

// The loudness of the sound around a moment: the root mean square over 20 ms.
double loudness(const testing::DecodedSound& sound, double at)
{
    const auto begin = static_cast<std::size_t>(std::max(0.0, (at - 0.01) * sound.sampleRate));
    const auto end = std::min(sound.samples.size(), static_cast<std::size_t>((at + 0.01) * sound.sampleRate));
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double>(sound.samples[i]) * sound.samples[i];
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0;
}

struct MusicTest : ::testing::Test {
    testing::TemporaryFolder folder;
};

// Ten seconds of pictures over three seconds of music: the pictures unchanged, the music repeated to
// the end of the pictures, faded in over 1 s and out over 2.5 s (a quarter of the movie).
TEST_F(MusicTest, RepeatsAndFadesTheMusicUnderUnchangedPictures)
{
    const fs::path video = folder / "video.mp4", music = folder / "tone.wav", to = folder / "show.mp4";
    writeShow(video, 10);
    // 441.5 Hz: 1324.5 periods in 3 s, so a tone played on would be in the opposite phase where the
    // repetition starts from the beginning.
    testing::writeTone(music, 3.0, 441.5);
    ShowVideo::addMusic(video, music, to);
    EXPECT_TRUE(fs::exists(video));

    const testing::StoredPackets before = testing::storedPackets(video), after = testing::storedPackets(to);
    EXPECT_EQ(after.data, before.data);
    EXPECT_EQ(after.keyFrameTimes, before.keyFrameTimes);
    EXPECT_EQ(testing::readClip(to).frameTimes, testing::readClip(video).frameTimes);
    EXPECT_TRUE(testing::readClip(to).indexFirst);

    const JSON audio = testing::probedStream(to, "audio");
    EXPECT_EQ(audio["codec_name"]->asString(), "aac");
    EXPECT_EQ(audio["sample_rate"]->asString(), "48000");
    EXPECT_EQ(audio["channels"]->asDouble(), 2);
    EXPECT_NEAR(std::stod(*audio["bit_rate"]->asString()), 192'000, 20'000);

    const testing::DecodedSound sound = testing::decodedSound(to);
    ASSERT_EQ(sound.sampleRate, 48'000);
    // As long as the pictures, within one AAC frame.
    EXPECT_NEAR(static_cast<double>(sound.samples.size()), 10.0 * 48'000, 1024);
    const double full = loudness(sound, 2.0);
    EXPECT_GT(full, 0.2);
    const struct {
        double at, volume;
    } envelope[] = {{0.02, 0.02}, {0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}, {1.5, 1}, {5, 1}, {7.4, 1},
                    {8.125, 0.75}, {8.75, 0.5}, {9.375, 0.25}, {9.98, 0.008}};
    for (const auto& point : envelope)
        EXPECT_NEAR(loudness(sound, point.at) / full, point.volume, 0.05) << point.at << " s";
    // The music starts again from its beginning at 6 s as at 3 s (both at full volume).
    double apart = 0;
    for (std::size_t k = 100; k < 4'000; ++k)
        apart = std::max(apart, static_cast<double>(std::abs(sound.samples[3 * 48'000 + k] - sound.samples[6 * 48'000 + k])));
    EXPECT_LT(apart, 0.05);
}

TEST_F(MusicTest, FadesOutOverFourSecondsAtMostAndCutsLongMusic)
{
    const fs::path video = folder / "video.mp4", music = folder / "tone.m4a", to = folder / "show.mp4";
    writeShow(video, 20);
    testing::writeTone(music, 30.0);
    ShowVideo::addMusic(video, music, to);
    const testing::DecodedSound sound = testing::decodedSound(to);
    EXPECT_NEAR(static_cast<double>(sound.samples.size()), 20.0 * 48'000, 1024);
    const double full = loudness(sound, 10.0);
    EXPECT_NEAR(loudness(sound, 15.9) / full, 1, 0.05);
    EXPECT_NEAR(loudness(sound, 17.0) / full, 0.75, 0.05);
    EXPECT_NEAR(loudness(sound, 18.0) / full, 0.5, 0.05);
}

TEST_F(MusicTest, RefusesWhatCannotMakeASoundTrack)
{
    const fs::path video = folder / "video.mp4";
    writeShow(video, 2);
    const fs::path halfSecond = folder / "half.wav", longer = folder / "longer.wav";
    testing::writeTone(halfSecond, 0.5);
    testing::writeTone(longer, 0.6);
    const fs::path silentMovie = folder / "silent.mp4";
    testing::writeClip(silentMovie, testing::Clip{});
    const fs::path soundOnly = folder / "sound-only.mp4";
    testing::Clip tone;
    tone.videoTrack = false;
    tone.audio = true;
    testing::writeClip(soundOnly, tone);
    const fs::path text = folder / "notes.txt";
    std::ofstream(text) << "not music at all";
    const fs::path playlist = folder / "list.m3u";
    std::ofstream(playlist) << "#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:9/music.mp3\n" << longer.string() << "\n";

    const struct {
        fs::path video, music;
        std::string error;
    } cases[] = {
        {video, halfSecond, "That music file is too short."},
        {video, longer, "(no error)"},
        {video, silentMovie, "That music file has no audio this device can read."},
        {video, text, "That music file has no audio this device can read."},
        {video, folder / "missing.mp3", "That music file has no audio this device can read."},
        {video, playlist, "That music file has no audio this device can read."},
        // A movie without pictures is refused before the music is looked at.
        {soundOnly, folder / "missing.mp3", "No video was rendered."},
        {folder / "missing.mp4", longer, "No video was rendered."},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path to = folder / ("out-" + std::to_string(n++) + ".mp4");
        EXPECT_EQ(engineErrorOf([&] { ShowVideo::addMusic(c.video, c.music, to); }), c.error) << c.music;
    }
    // 0.6 s of music repeated under 2 s of pictures.
    const testing::DecodedSound sound = testing::decodedSound(folder / "out-1.mp4");
    EXPECT_NEAR(static_cast<double>(sound.samples.size()), 2.0 * 48'000, 1024);
    EXPECT_GT(loudness(sound, 1.3), 0.2);
}

}  // namespace
}  // namespace rirazovar
