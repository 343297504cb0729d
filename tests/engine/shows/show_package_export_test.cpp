// The export of a project's show as a show package, on the fixture project.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/core/random_key.h"
#include "engine/shows/show_images.h"
#include "engine/shows/show_manifest.h"
#include "engine/shows/show_package.h"
#include "engine/shows/show_server.h"
#include "tests/support/assets.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_fixture.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::ProjectFixture;

const std::string videoID = "video-00112233445566778899aabbccddeeff";
const std::string missingVideoID = "video-ffeeddccbbaa99887766554433221100";

// The (done, total) pairs of an export, gathered from its worker threads.
class ProgressLog {
public:
    void operator()(std::int64_t done, std::int64_t total)
    {
        const std::lock_guard guard(lock_);
        calls_.emplace_back(done, total);
    }
    [[nodiscard]] std::vector<std::pair<std::int64_t, std::int64_t>> sorted() const
    {
        const std::lock_guard guard(lock_);
        auto calls = calls_;
        std::sort(calls.begin(), calls.end());
        return calls;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::pair<std::int64_t, std::int64_t>> calls_;
};

// The fixture project with a local image for every photo (the last one has none of its own), one
// video with a stored file and one without, and where its packages go.
struct PackageProject {
    ProjectFixture project{ProjectFixture::Setup{.photos = 6, .showFiles = true}};
    fs::path data = project.root() / "data";
    testing::TemporaryFolder shelf;
    fs::path to = shelf / "Anna show.plendeck";

    PackageProject()
    {
        testing::writeJpeg(data / "previews/photo-05.jpg", ProjectFixture::photoImage(5, 360, 240));
        project.write("data/videos/catalog.json",
                      JSON::array({JSON::object({{"id", videoID}, {"stored_name", videoID + ".mp4"}}),
                                   JSON::object({{"id", missingVideoID}, {"stored_name", missingVideoID + ".mp4"}})})
                          .pythonFileText());
        testing::writeClip(data / "videos" / (videoID + ".mp4"), {.width = 64, .height = 48, .seconds = 0.5});
    }

    // The show manifest as the show itself builds it.
    [[nodiscard]] JSON show() const
    {
        return ShowData::manifest(project.store().loadManifest(), project.store().currentLayout(), project.store(),
                                  fs::path(), testing::assetsFolder());
    }

    JSON exportTo(const fs::path& destination, const ShowPackage::ExportProgress& progress = {},
                  const std::function<void(JSON&)>& edit = {}) const
    {
        ShowPackage::ManifestMaker maker;
        if (edit)
            maker = [&](const JSON& manifest, const JSON& layout, const ProjectStore& store, const fs::path& library,
                        const std::optional<fs::path>& assets) {
                JSON show = ShowData::manifest(manifest, layout, store, library, assets);
                edit(show);
                return show;
            };
        return ShowPackage::exportPackage(project.store(), fs::path(), "Rirazovar 1.0", destination,
                                          testing::assetsFolder(), progress, maker);
    }
    JSON exportPackage(const ShowPackage::ExportProgress& progress = {}, const std::function<void(JSON&)>& edit = {}) const
    {
        return exportTo(to, progress, edit);
    }

    [[nodiscard]] fs::path file(const std::string& relative) const { return to / "Contents" / relative; }
    [[nodiscard]] JSON written() const { return JSON::parse(fileContents(file("show.json"))); }
};

std::vector<std::string> ids(const JSON& show)
{
    std::vector<std::string> result;
    for (const JSON& entry : arrayMember(show, "photos"))
        result.push_back(stringMember(entry, "id").value_or("-"));
    return result;
}

std::vector<std::string> distinct(std::vector<std::string> list)
{
    std::vector<std::string> result;
    for (auto& id : list)
        if (std::find(result.begin(), result.end(), id) == result.end())
            result.push_back(std::move(id));
    return result;
}

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ShowPackageExport, PackagesEveryPhotoOnceAndServesTheResult)
{
    const PackageProject fixture;
    const JSON expected = fixture.show();
    ProgressLog progress;
    const JSON info = fixture.exportPackage(std::ref(progress));

    // info.json: its keys in order, what the export returns.
    EXPECT_EQ(info.keys(), (std::vector<std::string>{"format", "version", "title", "memories", "videos", "skipped",
                                                     "made_by", "created_at"}));
    EXPECT_EQ(JSON::parse(fileContents(fixture.file("info.json"))), info);
    EXPECT_EQ(text(fileContents(fixture.file("info.json"))), info.pythonFileText());
    EXPECT_EQ(ShowPackage::info(fixture.to), info);
    EXPECT_EQ(info["format"], JSON("plendeck"));
    EXPECT_EQ(info["title"], expected["title"]);
    EXPECT_EQ(info["made_by"], JSON("Rirazovar 1.0"));
    EXPECT_EQ(stringMember(info, "created_at")->substr(stringMember(info, "created_at")->size() - 6), "+00:00");

    // Every tile's entry stays; each photo was packaged once and none left out.
    const std::vector<std::string> tiles = ids(expected), photos = distinct(tiles);
    ASSERT_GT(tiles.size(), photos.size()) << "the fixture places a photo in several tiles";
    EXPECT_EQ(info["memories"], JSON::fromInt(static_cast<std::int64_t>(tiles.size())));
    EXPECT_EQ(info["skipped"], JSON::fromInt(0));
    const JSON show = fixture.written();
    EXPECT_EQ(show["photos"], expected["photos"]);
    EXPECT_EQ(text(fileContents(fixture.file("show.json"))), show.pythonDumpsText());
    for (const char* key : {"atlas", "mosaic_surface", "title", "texts", "canvas"})
        EXPECT_EQ(show[key], expected[key]) << key;

    // Progress: one call per photo, each count once, the total always the number of photos.
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    const auto total = static_cast<std::int64_t>(photos.size());
    for (std::int64_t done = 1; done <= total; ++done)
        calls.emplace_back(done, total);
    EXPECT_EQ(progress.sorted(), calls);

    // The files: byte copies of what the show serves from the project.
    EXPECT_EQ(fileContents(fixture.file("atlas.jpg")),
              fileContents(fixture.project.root() / stringMember(expected, "atlas")->substr(1)));
    EXPECT_EQ(fileContents(fixture.file("mosaic.png")),
              fileContents(fixture.project.root() / stringMember(expected, "mosaic_surface")->substr(1)));
    for (const std::string& id : photos) {
        const JSON photo = fixture.project.photo(id);
        EXPECT_EQ(fileContents(fixture.file("photos/" + id + ".jpg")),
                  fileContents(ShowData::screenPhoto(photo, fixture.data)))
            << id;
        for (const int level : {256, 512})
            EXPECT_EQ(fileContents(fixture.file("detail/" + id + "-" + std::to_string(level) + ".jpg")),
                      fileContents(ShowData::surfaceTile(photo, level, fixture.data)))
                << id << " " << level;
        EXPECT_EQ(fileContents(fixture.file("previews/" + id + ".jpg")),
                  fileContents(fixture.data / "previews" / (id + ".jpg")))
            << id;
    }
    // Only the video with a show copy, and it counts; the other leaves no trace and skips no photo.
    EXPECT_EQ(info["videos"], JSON::fromInt(1));
    ASSERT_EQ(arrayMember(show, "videos").size(), 1u);
    EXPECT_EQ(stringMember(arrayMember(show, "videos")[0], "id"), videoID);
    EXPECT_EQ(testing::folderEntries(fixture.file("videos")), std::vector<std::string>{videoID + ".mp4"});
    EXPECT_EQ(testing::folderEntries(fixture.shelf.path()), std::vector<std::string>{"Anna show.plendeck"});

    // The player's server plays it back.
    const testing::ShowAppFolder app;
    const ShowServer server(fixture.to, app.web());
    EXPECT_EQ(server.respond("/show", std::nullopt).status, 200);
    EXPECT_EQ(server.respond("/api/show", std::nullopt).body, fileContents(fixture.file("show.json")));
    const std::string& first = photos.front();
    EXPECT_EQ(server.respond("/api/show/photo/" + first + ".jpg", std::nullopt).readBody(),
              fileContents(fixture.file("photos/" + first + ".jpg")));
    EXPECT_EQ(server.respond("/api/show/tile/" + first + "/512.jpg", std::nullopt).readBody(),
              fileContents(fixture.file("detail/" + first + "-512.jpg")));
    EXPECT_EQ(server.respond(*stringMember(show, "atlas"), std::nullopt).readBody(),
              fileContents(fixture.file("atlas.jpg")));
    const ShowServer::Response range = server.respond("/api/show/video/" + videoID + ".mp4", "bytes=0-99");
    EXPECT_EQ(range.status, 206);
    const std::vector<std::uint8_t> movie = fileContents(fixture.file("videos/" + videoID + ".mp4"));
    EXPECT_EQ(range.readBody(), std::vector<std::uint8_t>(movie.begin(), movie.begin() + 100));
}

TEST(ShowPackageExport, FollowsTheShowManifestItIsGiven)
{
    // How many photo jobs run: none, one per photo of the project's show, or one more.
    enum class Jobs { none, eachPhoto, oneMore };
    struct Case {
        const char* name;
        std::function<void(JSON&)> edit;
        Jobs jobs;
        std::int64_t skipped;
        bool mosaic;
    };
    const Case cases[] = {
        {"no photos", [](JSON& show) { show.set("photos", JSON::array()); }, Jobs::none, 0, true},
        {"no mosaic", [](JSON& show) { show.remove("mosaic_surface"); }, Jobs::eachPhoto, 0, false},
        // Entries the project has no record of stay and count, but make no job and skip nothing.
        {"entries without a record",
         [](JSON& show) {
             JSON::Array photos(show["photos"]->asArray()->begin(), show["photos"]->asArray()->end());
             photos.push_back(JSON::object({{"id", "ghost"}}));
             photos.push_back(JSON(5));
             photos.push_back(JSON::object({{"id", 7}}));
             show.set("photos", JSON(std::move(photos)));
         },
         Jobs::eachPhoto, 0, true},
        // A record whose id names no plain file is left out like an unreadable photo.
        {"an id that names no file",
         [](JSON& show) {
             JSON::Array photos(show["photos"]->asArray()->begin(), show["photos"]->asArray()->end());
             photos.push_back(JSON::object({{"id", "../evil"}}));
             show.set("photos", JSON(std::move(photos)));
         },
         Jobs::oneMore, 1, true},
    };
    for (const auto& c : cases) {
        PackageProject fixture;
        JSON manifest = fixture.project.manifest();
        JSON::Array records(manifest["photos"]->asArray()->begin(), manifest["photos"]->asArray()->end());
        records.push_back(JSON::object({{"id", "../evil"}}));
        manifest.set("photos", JSON(std::move(records)));
        fixture.project.write("data/manifest.json", manifest.pythonFileText());

        JSON expected = fixture.show();
        const std::size_t photos = distinct(ids(expected)).size();
        c.edit(expected);
        ProgressLog progress;
        const JSON info = fixture.exportPackage(std::ref(progress), c.edit);
        const std::size_t jobs = c.jobs == Jobs::none ? 0 : c.jobs == Jobs::eachPhoto ? photos : photos + 1;
        EXPECT_EQ(progress.sorted().size(), jobs) << c.name;
        EXPECT_EQ(info["skipped"], JSON::fromInt(c.skipped)) << c.name;
        EXPECT_EQ(fs::exists(fixture.file("mosaic.png")), c.mosaic) << c.name;
        const JSON show = fixture.written();
        if (c.skipped == 0) {
            EXPECT_EQ(show["photos"], expected["photos"]) << c.name;
        } else {
            const std::vector<std::string> kept = ids(show);
            EXPECT_EQ(std::count(kept.begin(), kept.end(), "../evil"), 0) << c.name;
        }
        EXPECT_EQ(info["memories"], JSON::fromInt(static_cast<std::int64_t>(arrayMember(show, "photos").size())))
            << c.name;
        for (const char* folder : {"photos", "detail", "previews", "videos"})
            EXPECT_TRUE(fs::is_directory(fixture.file(folder))) << c.name << " " << folder;
        EXPECT_FALSE(fs::exists(fixture.shelf / "evil.jpg")) << c.name;
    }
}

TEST(ShowPackageExport, LeavesOutAPhotoWhoseSecondDetailTileFails)
{
    const PackageProject fixture;
    const std::string id = "photo-01";
    // The tile the export will ask for is a folder, which no copy can take.
    const fs::path tile = ShowData::surfaceTile(fixture.project.photo(id), 512, fixture.data);
    fs::remove(tile);
    fs::create_directory(tile);

    const JSON info = fixture.exportPackage();
    EXPECT_EQ(info["skipped"], JSON::fromInt(1));
    EXPECT_TRUE(fs::exists(fixture.file("photos/" + id + ".jpg")));
    EXPECT_TRUE(fs::exists(fixture.file("detail/" + id + "-256.jpg")));
    EXPECT_FALSE(fs::exists(fixture.file("detail/" + id + "-512.jpg")));
    EXPECT_FALSE(fs::exists(fixture.file("previews/" + id + ".jpg")));
    std::vector<std::string> kept = ids(fixture.show());
    std::erase(kept, id);
    EXPECT_EQ(ids(fixture.written()), kept);
    EXPECT_EQ(info["memories"], JSON::fromInt(static_cast<std::int64_t>(kept.size())));
}

TEST(ShowPackageExport, FailsBeforeTheMoveAndKeepsTheEarlierPackage)
{
    const PackageProject fixture;
    (void)fixture.exportPackage();
    const fs::path marker = fixture.file("earlier");
    testing::writeBytes(marker, std::string("the earlier package"));
    const std::vector<std::string> shelf = testing::folderEntries(fixture.shelf.path());

    // No atlas: after the package's folders were made, which go again.
    ProgressLog progress;
    EXPECT_EQ(testing::engineErrorOf([&] {
                  (void)fixture.exportPackage(std::ref(progress), [](JSON& show) { show.set("atlas", JSON(3)); });
              }),
              "The show has no atlas.");
    EXPECT_TRUE(progress.sorted().empty());
    EXPECT_EQ(testing::folderEntries(fixture.shelf.path()), shelf);
    EXPECT_TRUE(fs::exists(marker));

    // An atlas or mosaic path that is no file inside the data folder: no file from elsewhere is copied.
    testing::writeBytes(fixture.project.root() / "secret.jpg", std::string("a file beside the data folder"));
    fs::create_symlink(fixture.project.root() / "secret.jpg", fixture.data / "show" / "atlas-link.jpg");
    const struct {
        const char* key;
        std::string path;
        std::string message;
    } refused[] = {
        {"atlas", "", "The show has no atlas."},
        {"atlas", "/dat", "The show has no atlas."},
        {"atlas", "/data/", "The show has no atlas."},
        {"atlas", "/xyzw/secret.jpg", "The show has no atlas."},
        {"atlas", "/data/../secret.jpg", "The show has no atlas."},
        {"atlas", "/data/show/../../secret.jpg", "The show has no atlas."},
        {"atlas", "/data//etc/passwd", "The show has no atlas."},
        {"atlas", "/data/show/atlas-link.jpg", "The show has no atlas."},
        {"mosaic_surface", "/dat", "The mosaic could not be read"},
        {"mosaic_surface", "/data/../secret.jpg", "The mosaic could not be read"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(testing::engineErrorOf([&] {
                      (void)fixture.exportPackage({}, [&](JSON& show) { show.set(c.key, JSON(c.path)); });
                  }),
                  c.message)
            << c.key << " " << c.path;
        EXPECT_EQ(testing::folderEntries(fixture.shelf.path()), shelf) << c.key << " " << c.path;
        EXPECT_TRUE(fs::exists(marker)) << c.key << " " << c.path;
    }

    // No current layout: nothing is made at all.
    fs::remove(fixture.project.root() / "output/current.json");
    EXPECT_ANY_THROW((void)fixture.exportPackage());
    EXPECT_EQ(testing::folderEntries(fixture.shelf.path()), shelf);
    EXPECT_TRUE(fs::exists(marker));
}

TEST(ShowPackageExport, ReplacesOnlyAnEarlierPackageAndOnlyWhenTheNewOneIsWhole)
{
    const PackageProject fixture;
    (void)fixture.exportPackage();
    const fs::path marker = fixture.file("earlier");
    testing::writeBytes(marker, std::string("the earlier package"));

    // While the export runs, its hidden folder stands beside the earlier package, which is untouched.
    std::mutex lock;
    std::vector<std::string> during;
    bool earlierWhole = true;
    (void)fixture.exportPackage([&](std::int64_t, std::int64_t) {
        const std::lock_guard guard(lock);
        if (during.empty())
            during = testing::folderEntries(fixture.shelf.path());
        earlierWhole = earlierWhole && fs::exists(marker);
    });
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[1], "Anna show.plendeck");
    const std::string prefix = ".Anna show.plendeck.partial-";
    ASSERT_EQ(during[0].substr(0, prefix.size()), prefix);
    EXPECT_TRUE(looksLikeUUID(during[0].substr(prefix.size()))) << during[0];
    EXPECT_EQ(during[0].substr(prefix.size()), [&] {
        std::string upper = during[0].substr(prefix.size());
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        return upper;
    }());
    EXPECT_TRUE(earlierWhole);
    // Afterwards only the new package is there.
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(testing::folderEntries(fixture.shelf.path()), std::vector<std::string>{"Anna show.plendeck"});

    // A move that fails keeps the earlier package.
    testing::writeBytes(marker, std::string("the earlier package"));
    const fs::path taken = fixture.shelf / "taken";
    EXPECT_THROW((void)fixture.exportPackage([&](std::int64_t, std::int64_t) {
                     const std::lock_guard guard(lock);
                     for (const std::string& name : testing::folderEntries(fixture.shelf.path()))
                         if (name.starts_with(prefix))
                             fs::rename(fixture.shelf / name, taken);
                 }),
                 fs::filesystem_error);
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_TRUE(ShowPackage::info(fixture.to));
    fs::remove_all(taken);

    // Anything but a show package is refused and left as it is; a newer package is still a package.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool replaced;
    } cases[] = {
        {"a folder",
         [](const fs::path& to) {
             fs::create_directories(to);
             testing::writeBytes(to / "notes.txt", std::string("mine"));
         },
         false},
        {"a file", [](const fs::path& to) { testing::writeBytes(to, std::string("mine")); }, false},
        {"another format",
         [](const fs::path& to) {
             fs::create_directories(to / "Contents");
             testing::writeBytes(to / "Contents/info.json", std::string(R"({"format": "deck"})"));
         },
         false},
        {"a newer package",
         [](const fs::path& to) {
             fs::create_directories(to / "Contents");
             testing::writeBytes(to / "Contents/info.json", std::string(R"({"format": "plendeck", "version": 9})"));
         },
         true},
    };
    for (const auto& c : cases) {
        const fs::path to = fixture.shelf / (std::string(c.name) + ".plendeck");
        c.make(to);
        const std::string before = fs::is_directory(to) ? "" : testing::readText(to);
        const std::string error = testing::engineErrorOf([&] { (void)fixture.exportTo(to); });
        EXPECT_EQ(error, c.replaced ? "(no error)" : "Only an earlier show package can be replaced here.") << c.name;
        EXPECT_EQ(ShowPackage::info(to).has_value(), c.replaced) << c.name;
        if (!c.replaced && !fs::is_directory(to)) {
            EXPECT_EQ(testing::readText(to), before) << c.name;
        }
        if (!c.replaced && fs::exists(to / "notes.txt")) {
            EXPECT_EQ(testing::readText(to / "notes.txt"), "mine") << c.name;
        }
    }
    for (const std::string& name : testing::folderEntries(fixture.shelf.path()))
        EXPECT_FALSE(name.starts_with(".")) << name;
}

}  // namespace
}  // namespace rirazovar
