#include "engine/selection/live_photos.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/sha256.h"
#include "engine/photos/photos_library.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/json_printing.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/project_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/text_shapes.h"

namespace rirazovar {

namespace {

using testing::PhotosLibraryFixture;
using testing::TemporaryProject;
using Bytes = std::vector<std::uint8_t>;

// A movie of its own for each n: the frame size tells them apart.
const Bytes& movieBytes(int n)
{
    static std::map<int, Bytes> made;
    auto& bytes = made[n];
    if (bytes.empty())
        bytes = testing::clipBytes({.width = 32 + 2 * n, .height = 32, .seconds = 0.1}, ".mov");
    return bytes;
}

std::string uuid(int n)
{
    return PhotosLibraryFixture::uuid(n);
}

JSON livePhoto(int n, bool favourite = false, double score = 0.0)
{
    return JSON::object({{"id", JSON(uuid(n))},
                         {"live", JSON(true)},
                         {"directory", JSON("A")},
                         {"favorite", JSON(favourite)},
                         {"score", JSON(score)}});
}

// A Photos library folder holding only live movies, originals/<directory>/<id>_3.mov.
class LiveLibrary {
public:
    void add(const std::string& relative, const Bytes& bytes) const
    {
        const auto path = folder_ / "Test.photoslibrary" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The movie of livePhoto(n).
    void addMovie(int n) const { add("originals/A/" + uuid(n) + "_3.mov", movieBytes(n)); }

    [[nodiscard]] std::filesystem::path path() const { return folder_ / "Test.photoslibrary"; }

private:
    testing::TemporaryFolder folder_;
};

std::vector<JSON> catalogue(const TemporaryProject& project)
{
    const JSON document = JSON::parseFile(project.root() / "data" / "videos" / "catalog.json");
    return {document.asArray()->begin(), document.asArray()->end()};
}

// The "photo" of each record, in catalogue order.
std::vector<std::string> photosListed(const TemporaryProject& project)
{
    std::vector<std::string> photos;
    for (const JSON& record : catalogue(project))
        photos.push_back(record["photo"] ? record["photo"]->asString().value_or("?") : "-");
    return photos;
}

// A catalogue of `count` live records for photos that are not among the candidates.
void writeLiveRecords(const TemporaryProject& project, int count, const std::string& purpose = "live")
{
    JSON::Array records;
    for (int i = 0; i < count; ++i) {
        records.push_back(JSON::object({{"id", JSON("video-old" + std::to_string(i))},
                                        {"purpose", JSON(purpose)},
                                        {"photo", JSON("OLD-" + std::to_string(i))}}));
    }
    project.write("data/videos/catalog.json", JSON(records).pythonFileText());
}

std::vector<std::string> videoFiles(const TemporaryProject& project)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(project.root() / "data" / "videos", error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LivePhotos, MovieOfALivePhoto)
{
    const LiveLibrary library;
    const std::string id = uuid(1);
    for (const std::string folder : {"A", "3", "a/b"})
        library.add("originals/" + folder + "/" + id + "_3.mov", movieBytes(1));
    library.add("originals/" + id + "_3.mov", movieBytes(1));
    library.add("elsewhere/" + id + "_3.mov", movieBytes(1));
    std::filesystem::create_directories(library.path() / "originals" / "D" / (id + "_3.mov"));

    const auto photo = [&](JSON directory, JSON live = JSON(true), JSON identifier = JSON()) {
        JSON record = JSON::object({{"id", identifier.isNull() ? JSON(id) : identifier}, {"live", live}});
        if (!(directory.kind() == JSON::Kind::object))
            record.set("directory", directory);
        return record;
    };
    const JSON noDirectory = JSON::object();
    const struct {
        const char* name;
        JSON photo;
        std::optional<std::string> movie;  // relative to the library
    } cases[] = {
        {"a folder name", photo(JSON("A")), "originals/A/" + id + "_3.mov"},
        {"a number", photo(JSON(3)), "originals/3/" + id + "_3.mov"},
        {"a whole number written as a float", photo(JSON(3.0)), "originals/3/" + id + "_3.mov"},
        {"nested folders", photo(JSON("a/b")), "originals/a/b/" + id + "_3.mov"},
        {"no directory", photo(noDirectory), "originals/" + id + "_3.mov"},
        {"an empty directory", photo(JSON("")), "originals/" + id + "_3.mov"},
        {"a directory of another kind", photo(JSON(true)), "originals/" + id + "_3.mov"},
        {"no movie in the folder", photo(JSON("B")), std::nullopt},
        {"a folder of the movie's name", photo(JSON("D")), std::nullopt},
        {"live as the number 1", photo(JSON("A"), JSON(1)), std::nullopt},
        {"live as a text", photo(JSON("A"), JSON("true")), std::nullopt},
        {"not live", photo(JSON("A"), JSON(false)), std::nullopt},
        {"a climbing directory", photo(JSON("../elsewhere")), std::nullopt},
        {"an absolute directory", photo(JSON((library.path() / "elsewhere").string())), std::nullopt},
        {"a dot directory", photo(JSON(".")), std::nullopt},
        {"an id that is no UUID", photo(JSON("A"), JSON(true), JSON("../A/" + id)), std::nullopt},
        {"an id of another kind", photo(JSON("A"), JSON(true), JSON(7)), std::nullopt},
        {"not a record", JSON::array({JSON(id)}), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = LivePhotos::movie(c.photo, library.path());
        if (c.movie) {
            ASSERT_TRUE(found) << c.name;
            EXPECT_EQ(*found, library.path() / *c.movie) << c.name;
        } else {
            EXPECT_FALSE(found) << c.name << ": " << found.value_or("");
        }
    }
}

TEST(LivePhotos, AddsTheBestMoviesIntoTheRoomLeft)
{
    const TemporaryProject project;
    const LiveLibrary library;
    writeLiveRecords(project, 20);
    // Ten candidates; photos 2 and 7 have no movie and take no room.
    std::vector<JSON> photos;
    for (int n = 1; n <= 10; ++n) {
        photos.push_back(livePhoto(n, false, n / 10.0));
        if (n != 2 && n != 7)
            library.addMovie(n);
    }
    EXPECT_EQ(LivePhotos::add(project.store(), library.path(), photos, LivePhotos::limit), 4);
    const auto listed = photosListed(project);
    ASSERT_EQ(listed.size(), 24u);
    EXPECT_EQ(std::vector<std::string>(listed.begin() + 20, listed.end()),
              (std::vector<std::string>{uuid(10), uuid(9), uuid(8), uuid(6)}));

    // Full now: nothing is read or written.
    const auto before = project.snapshot();
    EXPECT_EQ(LivePhotos::add(project.store(), library.path(), photos, LivePhotos::limit), 0);
    EXPECT_EQ(project.snapshot(), before);
}

TEST(LivePhotos, FavouritesComeFirstThenHigherScoresThenTheGivenOrder)
{
    const TemporaryProject project;
    const LiveLibrary library;
    const std::vector<JSON> photos{
        livePhoto(1, false, 0.9),
        livePhoto(2, true, 0.1),
        livePhoto(3, false, 0.5),
        livePhoto(4, true, 0.6),
        livePhoto(5, false, 0.5),
        JSON::object({{"id", JSON(uuid(6))}, {"live", JSON(true)}, {"directory", JSON("A")}, {"score", JSON("high")}}),
        JSON::object({{"id", JSON(uuid(7))}, {"live", JSON(true)}, {"directory", JSON("A")}, {"favorite", JSON(1)}}),
        JSON::object({{"id", JSON(uuid(8))}, {"live", JSON(true)}, {"directory", JSON("A")}, {"score", JSON::number("NaN")}}),
        JSON::object({{"id", JSON(uuid(9))}, {"live", JSON(1)}, {"directory", JSON("A")}, {"favorite", JSON(true)}}),
    };
    for (int n = 1; n <= 9; ++n)
        library.addMovie(n);
    EXPECT_EQ(LivePhotos::add(project.store(), library.path(), photos, LivePhotos::limit), 8);
    // Photo 9's "live" is no bool: no live photo at all.
    EXPECT_EQ(photosListed(project),
              (std::vector<std::string>{uuid(4), uuid(2), uuid(7), uuid(1), uuid(3), uuid(5), uuid(6), uuid(8)}));
}

TEST(LivePhotos, RecordsEachMovieWithItsPhoto)
{
    const TemporaryProject project;
    const LiveLibrary library;
    const Bytes movie = testing::clipBytes(
        {.width = 192, .height = 108, .seconds = 2.345, .audio = true, .displayMatrix = testing::Clip::quarterTurn(108)},
        ".mov");
    library.add("originals/3/" + uuid(1) + "_3.mov", movie);
    JSON photo = livePhoto(1);
    photo.set("directory", JSON(3));
    ASSERT_EQ(LivePhotos::add(project.store(), library.path(), std::vector<JSON>{photo}, LivePhotos::limit), 1);

    const std::string digest = sha256Hex(movie);
    const std::string id = "video-" + digest.substr(0, 32);
    JSON record = catalogue(project).at(0);
    const std::string importedAt = record["imported_at"]->asString().value_or("");
    EXPECT_TRUE(testing::isTimestampText(importedAt)) << importedAt;
    record.set("imported_at", JSON("(time)"));
    EXPECT_EQ(record, JSON::object({{"id", JSON(id)},
                                    {"filename", JSON(uuid(1) + "_3.mov")},
                                    {"stored_name", JSON(id + ".mov")},
                                    {"media_type", JSON("video")},
                                    {"purpose", JSON("live")},
                                    {"photo", JSON(uuid(1))},
                                    {"sha256", JSON(digest)},
                                    {"bytes", JSON(static_cast<std::int64_t>(movie.size()))},
                                    {"width", JSON(192)},
                                    {"height", JSON(108)},
                                    {"duration_seconds", JSON(2.35)},
                                    {"imported_at", JSON("(time)")}}));
    EXPECT_EQ(testing::readText(project.root() / "data" / "videos" / (id + ".mov")),
              std::string(movie.begin(), movie.end()));
    EXPECT_EQ(videoFiles(project), (std::vector<std::string>{"catalog.json", id + ".mov"}));
}

TEST(LivePhotos, PhotosAlreadyListedAreNotAddedAgain)
{
    const TemporaryProject project;
    const LiveLibrary library;
    // A record of another purpose names photo 1; "photo" values that are no text name nothing.
    project.write("data/videos/catalog.json",
                  JSON::array({JSON::object({{"id", JSON("video-x")}, {"purpose", JSON("presentation")}, {"photo", JSON(uuid(1))}}),
                               JSON::object({{"id", JSON("video-y")}, {"photo", JSON(2)}}),
                               JSON("not a record")})
                      .pythonFileText());
    for (int n = 1; n <= 2; ++n)
        library.addMovie(n);
    const std::vector<JSON> photos{livePhoto(1, true, 1.0), livePhoto(2)};
    EXPECT_EQ(LivePhotos::add(project.store(), library.path(), photos, LivePhotos::limit), 1);
    EXPECT_EQ(photosListed(project), (std::vector<std::string>{uuid(1), "?", "-", uuid(2)}));
    EXPECT_EQ(LivePhotos::add(project.store(), library.path(), photos, LivePhotos::limit), 0);
}

TEST(LivePhotos, IdenticalMoviesShareOneFile)
{
    const TemporaryProject project;
    const LiveLibrary library;
    library.add("originals/A/" + uuid(1) + "_3.mov", movieBytes(5));
    library.add("originals/A/" + uuid(2) + "_3.mov", movieBytes(5));
    const std::vector<JSON> photos{livePhoto(1, false, 0.9), livePhoto(2, false, 0.8)};
    EXPECT_EQ(LivePhotos::add(project.store(), library.path(), photos, LivePhotos::limit), 2);
    const auto records = catalogue(project);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["id"], records[1]["id"]);
    EXPECT_EQ(records[1]["filename"], JSON(uuid(2) + "_3.mov"));
    EXPECT_EQ(videoFiles(project).size(), 2u);  // the catalogue and one movie
}

TEST(LivePhotos, MoviesThatCannotBeReadAreSkipped)
{
    const TemporaryProject project;
    const LiveLibrary library;
    const Bytes text{'n', 'o', ' ', 'm', 'o', 'v', 'i', 'e'};
    library.add("originals/A/" + uuid(1) + "_3.mov", text);
    library.add("originals/A/" + uuid(2) + "_3.mov", testing::clipBytes({.audio = true, .videoTrack = false}, ".mov"));
    library.addMovie(3);
    const std::vector<JSON> photos{livePhoto(1, false, 0.9), livePhoto(2, false, 0.8), livePhoto(3, false, 0.7)};
    // Room for one: the two that fail take none.
    EXPECT_EQ(LivePhotos::add(project.store(), library.path(), photos, 1), 1);
    EXPECT_EQ(photosListed(project), std::vector<std::string>{uuid(3)});
    // The movie that cannot be read stays stored without a record; the one without pictures is gone.
    std::vector<std::string> expected{"catalog.json", "video-" + sha256Hex(movieBytes(3)).substr(0, 32) + ".mov",
                                      "video-" + sha256Hex(text).substr(0, 32) + ".mov"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(videoFiles(project), expected);
}

TEST(LivePhotos, AMovieAppearsUnderItsNameOnlyWhole)
{
    const TemporaryProject project;
    const LiveLibrary library;
    library.addMovie(1);
    project.write("data/videos/keep.txt", "the folder exists");
    // Files may grow to 1 KB only: the copy breaks off after its first kilobyte.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::int64_t added = LivePhotos::add(project.store(), library.path(), std::vector<JSON>{livePhoto(1)}, 24);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_EQ(added, 0);
    EXPECT_EQ(videoFiles(project), std::vector<std::string>{"keep.txt"});
    // Whole the next time.
    EXPECT_EQ(LivePhotos::add(project.store(), library.path(), std::vector<JSON>{livePhoto(1)}, 24), 1);
}

TEST(LivePhotos, AnUnusableCatalogueIsKeptAside)
{
    const TemporaryProject project;
    const LiveLibrary library;
    library.addMovie(1);
    project.write("data/videos/catalog.json", "[{\"photo\": ");
    EXPECT_EQ(LivePhotos::add(project.store(), library.path(), std::vector<JSON>{livePhoto(1)}, 24), 1);
    EXPECT_EQ(photosListed(project), std::vector<std::string>{uuid(1)});
    const auto names = videoFiles(project);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(testing::hasShape(names[1], "catalog.unreadable-########-######.json")) << names[1];
    EXPECT_EQ(testing::readText(project.root() / "data" / "videos" / names[1]), "[{\"photo\": ");
}

TEST(LivePhotos, TakesTheMoviesOfTheLibrarysLivePhotos)
{
    const testing::TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    for (int n = 1; n <= 3; ++n) {
        PhotosLibraryFixture::Asset asset;
        asset.kindSubtype = n == 3 ? 0 : 2;  // the third is a still photo, whatever lies beside it
        asset.favorite = n == 2;
        asset.directory = n == 1 ? "7" : "B";
        asset.liveMovie = movieBytes(n);
        fixture.add(asset);
    }
    const auto path = fixture.write(folder.path());
    const PhotosLibrary library = PhotosLibrary::open(path);
    const auto records =
        library.catalog({PhotosLibraryFixture::assetUUID(1), PhotosLibraryFixture::assetUUID(2), PhotosLibraryFixture::assetUUID(3)},
                        "Live").records;
    ASSERT_EQ(records.size(), 3u);

    const TemporaryProject project;
    EXPECT_EQ(LivePhotos::add(project.store(), library.url(), records, LivePhotos::limit), 2);
    EXPECT_EQ(photosListed(project),
              (std::vector<std::string>{PhotosLibraryFixture::assetUUID(2), PhotosLibraryFixture::assetUUID(1)}));
}

}  // namespace
}  // namespace rirazovar
