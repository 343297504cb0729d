#include "engine/selection/movie_file.h"

#include <cmath>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/clip_fixtures.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::Clip;
using testing::TemporaryFolder;

TEST(MovieFile, AnswersTheQuestionsOfAClip)
{
    const TemporaryFolder folder;
    const struct {
        const char* name;
        Clip clip;
        MovieFile::Transform transform;
    } cases[] = {
        {"plain.mp4", {.width = 320, .height = 240, .seconds = 2.345}, {}},
        {"hevc.mov", {.codec = Clip::Codec::hevc, .width = 192, .height = 108, .seconds = 0.5}, {}},
        {"portrait.mov",
         {.width = 256, .height = 144, .seconds = 0.125, .displayMatrix = Clip::quarterTurn(144)},
         {0, 1, -1, 0, 144, 0}},
        {"with sound.mp4", {.width = 160, .height = 96, .seconds = 1.0, .audio = true}, {}},
    };
    for (const auto& c : cases) {
        const auto path = folder / c.name;
        testing::writeClip(path, c.clip);
        const MovieFile movie(path);
        ASSERT_TRUE(movie.readable()) << c.name;
        const auto tracks = movie.videoTracks();
        ASSERT_EQ(tracks.size(), 1u) << c.name;
        const auto size = movie.naturalSize(tracks[0]);
        EXPECT_EQ(size.width, static_cast<double>(c.clip.width)) << c.name;
        EXPECT_EQ(size.height, static_cast<double>(c.clip.height)) << c.name;
        EXPECT_EQ(movie.preferredTransform(tracks[0]), c.transform) << c.name;
        EXPECT_EQ(movie.duration(), c.clip.seconds) << c.name;
    }
}

TEST(MovieFile, TurnedBoundsOfAFrame)
{
    const struct {
        MovieFile::Transform transform;
        MovieFile::Rectangle bounds;
    } cases[] = {
        {{}, {0, 0, 1920, 1080}},
        {{0, 1, -1, 0, 1080, 0}, {0, 0, 1080, 1920}},
        {{-1, 0, 0, -1, 1920, 1080}, {0, 0, 1920, 1080}},
        {{0, -1, 1, 0, 0, 1920}, {0, 0, 1080, 1920}},
        {{0.5, 0, 0, 0.5, 10, 20}, {10, 20, 960, 540}},
    };
    for (const auto& c : cases) {
        const auto bounds = c.transform.bounds({1920, 1080});
        EXPECT_DOUBLE_EQ(bounds.x, c.bounds.x) << c.transform.a << " " << c.transform.b;
        EXPECT_DOUBLE_EQ(bounds.y, c.bounds.y) << c.transform.a << " " << c.transform.b;
        EXPECT_DOUBLE_EQ(bounds.width, c.bounds.width) << c.transform.a << " " << c.transform.b;
        EXPECT_DOUBLE_EQ(bounds.height, c.bounds.height) << c.transform.a << " " << c.transform.b;
    }
}

TEST(MovieFile, CoverPicturesAndSoundAreNoVideoTracks)
{
    const TemporaryFolder folder;
    testing::writeClip(folder / "cover.mp4", {.width = 160, .height = 96, .cover = true});
    testing::writeClip(folder / "sound.m4a", {.seconds = 1.0, .audio = true, .videoTrack = false});

    ASSERT_EQ(testing::readClip(folder / "cover.mp4").coverPictures, 1);
    const MovieFile covered(folder / "cover.mp4");
    ASSERT_TRUE(covered.readable());
    EXPECT_EQ(covered.videoTracks().size(), 1u);
    const MovieFile sound(folder / "sound.m4a");
    ASSERT_TRUE(sound.readable());
    EXPECT_TRUE(sound.videoTracks().empty());
    EXPECT_GT(sound.duration(), 0.9);
}

TEST(MovieFile, FilesThatAreNoMoviesAreNotReadableAndEveryQuestionThrows)
{
    const TemporaryFolder folder;
    std::ofstream(folder / "text.mp4") << "not a movie at all, only text";
    // A JPEG is a picture that a general media reader would open as a one-frame video; only MPEG-4
    // and QuickTime count here.
    testing::writeJPEG(folder / "picture_3.mov", 64, 48, {200, 100, 50});
    const auto clip = testing::clipBytes({.width = 64, .height = 48, .seconds = 0.1});
    std::ofstream(folder / "cut.mp4", std::ios::binary).write(reinterpret_cast<const char*>(clip.data()), 40);
    for (const char* name : {"text.mp4", "missing.mov", "picture_3.mov", "cut.mp4"}) {
        const MovieFile movie(folder / name);
        EXPECT_FALSE(movie.readable()) << name;
        EXPECT_THROW((void)movie.videoTracks(), MovieError) << name;
        EXPECT_THROW((void)movie.duration(), MovieError) << name;
        EXPECT_THROW((void)movie.naturalSize(MovieFile::Track{0}), MovieError) << name;
        EXPECT_THROW((void)movie.preferredTransform(MovieFile::Track{0}), MovieError) << name;
    }
}

TEST(MovieFile, ATrackThatIsNotThereThrows)
{
    const TemporaryFolder folder;
    testing::writeClip(folder / "clip.mp4", {.width = 64, .height = 48, .seconds = 0.1});
    const MovieFile movie(folder / "clip.mp4");
    EXPECT_THROW((void)movie.naturalSize(MovieFile::Track{5}), MovieError);
    EXPECT_THROW((void)movie.preferredTransform(MovieFile::Track{-1}), MovieError);
}

}  // namespace
}  // namespace rirazovar
