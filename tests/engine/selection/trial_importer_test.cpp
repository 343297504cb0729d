#include "engine/selection/trial_importer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "engine/core/sha256.h"
#include "tests/support/engine_errors.h"
#include "tests/support/import_library.h"
#include "tests/support/json_printing.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/project_folder.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

using testing::ImportLibrary;
using testing::PhotosLibraryFixture;
using testing::TemporaryProject;

using namespace std::chrono_literals;

// The caller's clock of every run here, and the text the manifest records of it.
const std::chrono::system_clock::time_point clockTime =
    std::chrono::sys_days{std::chrono::year{2025} / 5 / 1} + 12h + 30min + 5s + 250ms;
constexpr const char* clockText = "2025-05-01T12:30:05.250000+00:00";

constexpr std::int64_t annaKey = 1;  // Z_PK of Anna in every import library

// Small previews keep the runs fast; the photos are what the tests count.
ImportLibrary::Setup smallSetup(std::int64_t photos)
{
    return {.photos = photos, .previewWidth = 160, .previewHeight = 120};
}

// Adds a photo of Anna on a day of its own after the setup's photos; `change` sets what differs.
std::int64_t addPhotoOfAnna(PhotosLibraryFixture& fixture, const ImportLibrary::Setup& setup, std::int64_t extra,
                            const std::function<void(PhotosLibraryFixture::Asset&)>& change)
{
    PhotosLibraryFixture::Asset asset;
    asset.width = setup.previewWidth * 4;
    asset.height = setup.previewHeight * 4;
    asset.created = setup.firstDay + static_cast<double>(setup.photos + extra) * 2.0 * 86400.0;
    asset.original = false;
    asset.previewWidth = setup.previewWidth;
    asset.previewHeight = setup.previewHeight;
    asset.scene = true;
    change(asset);
    const auto key = fixture.add(asset);
    (void)fixture.add(PhotosLibraryFixture::Face{.asset = key,
                                                 .person = annaKey,
                                                 .centerX = 0.4,
                                                 .centerY = 0.6,
                                                 .size = 0.15,
                                                 .sourceWidth = setup.previewWidth,
                                                 .sourceHeight = setup.previewHeight});
    return key;
}

std::filesystem::path previewFile(const ImportLibrary& library, const std::string& uuid)
{
    return library.folder / "resources" / "derivatives" / uuid.substr(0, 1) / (uuid + "_1_105_c.jpeg");
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> texts(const JSON& list)
{
    std::vector<std::string> result;
    for (const JSON& entry : list.asArray().value_or(std::span<const JSON>{}))
        result.push_back(entry.asString().value_or("(not a text)"));
    return result;
}

std::vector<std::string> photoIDs(const JSON& manifest)
{
    std::vector<std::string> ids;
    for (const JSON& photo : manifest["photos"]->asArray().value_or(std::span<const JSON>{}))
        ids.push_back(photo["id"]->asString().value_or(""));
    return ids;
}

std::set<std::string> sorted(const std::vector<std::string>& ids) { return {ids.begin(), ids.end()}; }

// A project, a library written for it, and an importer that logs what its caller sees: every
// progress text and every photo report, in the order they come, and whether two ever overlapped.
class Import {
public:
    explicit Import(const ImportLibrary::Setup& setup) : Import(ImportLibrary::fixture(setup)) {}
    explicit Import(const PhotosLibraryFixture& fixture)
        : library(ImportLibrary::write(project.outside(), fixture)),
          importer(project.store(), PhotosLibrary::open(library.folder))
    {
        importer.progress = [this](const std::string& text) { observe("progress " + text); };
        importer.onPhoto = [this](const std::optional<std::string>& id, std::int64_t done, std::int64_t total) {
            observe(photoEvent(id, done, total));
        };
        importer.now = [] { return clockTime; };
    }
    Import(const Import&) = delete;
    Import& operator=(const Import&) = delete;

    static std::string photoEvent(const std::optional<std::string>& id, std::int64_t done, std::int64_t total)
    {
        return "photo " + id.value_or("(none)") + " " + std::to_string(done) + "/" + std::to_string(total);
    }

    // The photo reports a run over the sampled photos makes, one after another, with the failed ones
    // reported without id.
    static std::vector<std::string> expectedPhotoEvents(const JSON& manifest)
    {
        std::set<std::string> failed;
        for (const JSON& error : manifest["errors"]->asArray().value_or(std::span<const JSON>{}))
            failed.insert(error["id"]->asString().value_or(""));
        const auto sampled = texts(*manifest["sampled_ids"]);
        std::vector<std::string> events;
        for (std::size_t i = 0; i < sampled.size(); ++i) {
            const auto id = failed.contains(sampled[i]) ? std::nullopt : std::optional(sampled[i]);
            events.push_back(photoEvent(id, static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(sampled.size())));
        }
        return events;
    }

    [[nodiscard]] std::vector<std::string> photoEvents() const
    {
        std::vector<std::string> photos;
        std::copy_if(events.begin(), events.end(), std::back_inserter(photos),
                     [](const std::string& event) { return event.starts_with("photo "); });
        return photos;
    }
    [[nodiscard]] std::vector<std::string> progressTexts() const
    {
        std::vector<std::string> progress;
        for (const auto& event : events) {
            if (event.starts_with("progress "))
                progress.push_back(event.substr(9));
        }
        return progress;
    }

    [[nodiscard]] std::filesystem::path manifestFile() const { return project.store().data() / "manifest.json"; }
    [[nodiscard]] std::filesystem::path preview(const std::string& uuid) const { return previewFile(library, uuid); }
    void writeSettings(const std::string& text) const { project.write("data/project.json", text); }

    TemporaryProject project;
    ImportLibrary library;
    TrialImporter importer;
    std::vector<std::string> events;
    bool overlapped = false;

private:
    void observe(std::string event)
    {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        {
            const std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
        inside.fetch_sub(1);
    }

    std::atomic<int> inside{0};
    std::mutex mutex;
};

TEST(TrialImporter, WritesThePoolOfAPersonWithCountsErrorsAndLeftOutPhotos)
{
    const auto setup = smallSetup(24);
    auto fixture = ImportLibrary::fixture(setup);
    const auto noPreview = [](PhotosLibraryFixture::Asset& asset) { asset.preview = false; };
    (void)addPhotoOfAnna(fixture, setup, 0, noPreview);
    (void)addPhotoOfAnna(fixture, setup, 1, noPreview);
    (void)addPhotoOfAnna(fixture, setup, 2, [](PhotosLibraryFixture::Asset& asset) { asset.screenshot = 1; });
    Import import(fixture);
    import.writeSettings(R"({"photo_year": 2020})");
    const auto& photos = import.library.photos;
    // Two previews that do not open: the run records them and goes on.
    writeBytes(import.preview(photos[3]), "not an image");
    writeBytes(import.preview(photos[10]), "not an image");

    const JSON manifest = import.importer.run(std::string("Anna Berg"), import.library.anna, 100);

    EXPECT_EQ(manifest.keys(), (std::vector<std::string>{
                                   "person", "person_uuid", "library", "trial", "catalog_count", "local_count",
                                   "sample_count", "sampled_ids", "favorite_ids", "favorite_catalog_count", "photos",
                                   "duplicates_removed", "errors", "cloud_downloads", "created", "left_out",
                                   "put_back", "moments_grouped", "photo_year"}));
    EXPECT_EQ(JSON::parseFile(import.manifestFile()), manifest);
    EXPECT_EQ(manifest["person"], JSON("Anna Berg"));
    EXPECT_EQ(manifest["person_uuid"], JSON(import.library.anna));
    EXPECT_EQ(manifest["library"], JSON(import.importer.library->url().string()));
    EXPECT_EQ(manifest["trial"], JSON(true));
    // The two photos without a preview are in the catalogue but never chosen; the screenshot is not.
    EXPECT_EQ(manifest["catalog_count"], JSON(26));
    EXPECT_EQ(manifest["local_count"], JSON(24));
    EXPECT_EQ(manifest["sample_count"], JSON(24));
    const auto sampled = texts(*manifest["sampled_ids"]);
    EXPECT_EQ(sorted(sampled), sorted(std::vector<std::string>(photos.begin(), photos.begin() + 24)));
    EXPECT_EQ(texts(*manifest["favorite_ids"]), (std::vector<std::string>{photos[0], photos[7], photos[14], photos[21]}));
    EXPECT_EQ(manifest["favorite_catalog_count"], JSON(4));
    EXPECT_EQ(manifest["duplicates_removed"], JSON::array());
    EXPECT_EQ(manifest["cloud_downloads"], JSON(0));
    EXPECT_EQ(manifest["created"], JSON(clockText));
    EXPECT_EQ(manifest["moments_grouped"], JSON(0));
    EXPECT_EQ(manifest["photo_year"], JSON(2020));

    // The errors, in the order the photos were chosen.
    std::vector<std::string> failedInOrder;
    std::copy_if(sampled.begin(), sampled.end(), std::back_inserter(failedInOrder),
                 [&](const std::string& id) { return id == photos[3] || id == photos[10]; });
    const auto errors = manifest["errors"]->asArray().value_or(std::span<const JSON>{});
    ASSERT_EQ(errors.size(), 2U);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].keys(), (std::vector<std::string>{"id", "error"}));
        EXPECT_EQ(errors[i]["id"], JSON(failedInOrder[i]));
        EXPECT_TRUE(errors[i]["error"]->asString().value_or("").starts_with("cannot identify image file '"))
            << errors[i].pythonFileText();
    }

    // Every prepared photo has its files; the failed ones have none.
    const auto kept = photoIDs(manifest);
    EXPECT_EQ(kept.size(), 22U);
    EXPECT_FALSE(sorted(kept).contains(photos[3]));
    for (const auto& id : kept) {
        for (const char* folder : {"previews", "tiles", "thumbs"})
            EXPECT_TRUE(std::filesystem::exists(import.project.store().data() / folder / (id + ".jpg"))) << folder << " " << id;
    }
    for (const JSON& photo : manifest["photos"]->asArray().value_or(std::span<const JSON>{})) {
        EXPECT_EQ(photo["preview_width"], JSON(160));
        EXPECT_EQ(photo["sha256"]->asString().value_or("").size(), 64U);
        EXPECT_EQ(photo.find("left_out"), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(import.project.store().data() / "previews" / (photos[3] + ".jpg")));

    const auto leftOut = manifest["left_out"]->asArray().value_or(std::span<const JSON>{});
    ASSERT_EQ(leftOut.size(), 1U);
    EXPECT_EQ(leftOut[0].keys(), (std::vector<std::string>{"id", "reason", "date", "source_path", "blur"}));
    EXPECT_EQ(leftOut[0]["id"], JSON(photos[26]));
    EXPECT_EQ(leftOut[0]["reason"], JSON("screenshot"));
    EXPECT_EQ(leftOut[0]["blur"], JSON());
    EXPECT_EQ(manifest["put_back"], JSON::array());

    EXPECT_EQ(import.photoEvents(), Import::expectedPhotoEvents(manifest));
    EXPECT_EQ(import.progressTexts(),
              (std::vector<std::string>{"Reading Anna Berg’s photos and which previews are on this computer…",
                                        "Setting aside near-duplicate frames…", "Looking for repeated moments…",
                                        "Ready: 22 unique photos; 0 duplicates removed; 0 repeated moments kept as "
                                        "replacements; 2 errors."}));
    EXPECT_FALSE(import.overlapped);
}

TEST(TrialImporter, ReportsEveryThirtiethPhotoInPhotoOrder)
{
    const testing::ShippedCatalogue english("en");
    Import import(smallSetup(65));
    import.importer.groupMoments = false;
    writeBytes(import.preview(import.library.photos[40]), "not an image");

    const JSON manifest = import.importer.run(std::nullopt, import.library.anna, 65);

    // One log of both callbacks: each report comes after its photo and before the next one.
    std::vector<std::string> expected{"progress Reading the photos and which previews are on this computer…"};
    for (const auto& event : Import::expectedPhotoEvents(manifest)) {
        expected.push_back(event);
        if (event.ends_with(" 30/65") || event.ends_with(" 60/65"))
            expected.push_back("progress Prepared " + event.substr(event.rfind(' ') + 1) + " local previews");
    }
    expected.emplace_back("progress Setting aside near-duplicate frames…");
    expected.emplace_back("progress Ready: 64 unique photos; 0 duplicates removed; 1 error.");
    EXPECT_EQ(import.events, expected);
    EXPECT_FALSE(import.overlapped);
    // Without grouping no vector is computed.
    EXPECT_EQ(manifest.find("moments_grouped"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(import.project.store().data() / "similarity"));
}

TEST(TrialImporter, ImportsEachKindOfSubject)
{
    const auto setup = smallSetup(21);
    Import import(setup);
    import.importer.groupMoments = false;
    const auto& library = import.library;
    const struct {
        const char* kind;
        Subject subject;
        std::optional<std::string> displayName;
        JSON person;
        JSON personUUID;
    } cases[] = {
        {"person", Subject::Person{library.anna}, std::nullopt, JSON("Anna Berg"), JSON(library.anna)},
        {"people", Subject::People{{library.anna, library.ben}}, std::string("Anna & Ben"), JSON("Anna & Ben"),
         JSON(library.anna)},
        {"album", Subject::Album{library.album, "Summer"}, std::string(), JSON("Summer"), JSON()},
        {"event", Subject::Event{library.trip, "trip", "Lake Days", std::nullopt, std::nullopt}, std::nullopt,
         JSON("Lake Days"), JSON()},
        {"search", Subject::Search{"lake", "Lake search", library.photos}, std::nullopt, JSON("Lake search"), JSON()},
    };
    for (const auto& c : cases) {
        const JSON manifest = import.importer.run(c.subject, c.displayName, 30);
        EXPECT_EQ(manifest["person"], c.person) << c.kind;
        EXPECT_EQ(manifest["person_uuid"], c.personUUID) << c.kind;
        EXPECT_EQ(manifest["subject"], c.subject.json()) << c.kind;
        EXPECT_EQ(manifest.keys().back(), "subject") << c.kind;
        EXPECT_EQ(sorted(photoIDs(manifest)), sorted(library.photos)) << c.kind;
        EXPECT_EQ(JSON::parseFile(import.manifestFile()), manifest) << c.kind;
    }
}

TEST(TrialImporter, NeedsTwentyPhotosAfterTheDuplicates)
{
    const testing::ShippedCatalogue english("en");
    const struct {
        std::int64_t photos;
        std::string error;
    } cases[] = {
        {21, "(no error)"},
        {20, "Only 19 usable photos found; need at least 20."},
    };
    for (const auto& c : cases) {
        Import import(smallSetup(c.photos));
        import.importer.groupMoments = false;
        const auto& photos = import.library.photos;
        // The same preview twice: one of the two is set aside.
        std::filesystem::copy_file(import.preview(photos[1]), import.preview(photos[2]),
                                   std::filesystem::copy_options::overwrite_existing);
        std::optional<JSON> manifest;
        EXPECT_EQ(testing::engineErrorOf([&] { manifest = import.importer.run(std::nullopt, import.library.anna, 100); }),
                  c.error)
            << c.photos;
        if (!manifest) {
            EXPECT_FALSE(std::filesystem::exists(import.manifestFile())) << c.photos;
            continue;
        }
        EXPECT_EQ((*manifest)["sample_count"], JSON(21));
        const auto removed = texts(*(*manifest)["duplicates_removed"]);
        ASSERT_EQ(removed.size(), 1U);
        EXPECT_TRUE(removed[0] == photos[1] || removed[0] == photos[2]) << removed[0];
        EXPECT_EQ(photoIDs(*manifest).size(), 20U);
        EXPECT_EQ(import.progressTexts().back(), "Ready: 20 unique photos; 1 duplicate removed; 0 errors.");
    }
}

// A real library's previews are prepared like synthetic ones; its three photos of Katie are too few.
TEST(TrialImporter, PreparesARealLibrarysPreviewsAndStopsShortOfTwentyPhotos)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryProject project;
    TrialImporter importer(project.store(), PhotosLibrary::open(testing::copyOfRealLibrary(project.outside())));
    std::vector<std::string> prepared;
    std::vector<std::string> progress;
    importer.onPhoto = [&](const std::optional<std::string>& id, std::int64_t, std::int64_t) {
        prepared.push_back(id.value_or("(failed)"));
    };
    importer.progress = [&](const std::string& text) { progress.push_back(text); };

    EXPECT_EQ(testing::engineErrorOf([&] { (void)importer.run(std::string("Katie"), std::nullopt, 420); }),
              "Only 3 usable photos found; need at least 20.");
    EXPECT_EQ(progress.front(), "Reading Katie’s photos and which previews are on this computer…");
    ASSERT_EQ(prepared.size(), 3U);
    for (const auto& id : prepared) {
        EXPECT_NE(id, "(failed)");
        for (const char* folder : {"previews", "tiles", "thumbs"})
            EXPECT_TRUE(std::filesystem::exists(project.store().data() / folder / (id + ".jpg"))) << folder << " " << id;
    }
    EXPECT_FALSE(std::filesystem::exists(project.store().data() / "manifest.json"));
}

TEST(TrialImporter, DropsRemovedPhotosByIDBeforeAndByContentAfterPreparation)
{
    Import import(smallSetup(22));
    import.importer.groupMoments = false;
    const auto& photos = import.library.photos;
    const std::string digest = sha256Hex(testing::readText(import.preview(photos[1])));
    import.project.write("data/removed.json",
                         JSON::array({JSON::object({{"photo", JSON::object({{"id", JSON(photos[0])}, {"sha256", JSON("")}})}}),
                                      JSON::object({{"photo", JSON::object({{"id", JSON("another-id")},
                                                                            {"sha256", JSON(digest)}})}})})
                             .pythonFileText());

    const JSON manifest = import.importer.run(std::nullopt, import.library.anna, 100);

    EXPECT_EQ(manifest["catalog_count"], JSON(21));
    const auto sampled = sorted(texts(*manifest["sampled_ids"]));
    EXPECT_FALSE(sampled.contains(photos[0]));
    // Known only by its content, the photo is chosen and prepared, then dropped.
    EXPECT_TRUE(sampled.contains(photos[1]));
    EXPECT_TRUE(std::filesystem::exists(import.project.store().data() / "previews" / (photos[1] + ".jpg")));
    EXPECT_FALSE(sorted(photoIDs(manifest)).contains(photos[1]));
    EXPECT_EQ(photoIDs(manifest).size(), 20U);
    EXPECT_EQ(manifest["errors"], JSON::array());
    EXPECT_EQ(manifest["duplicates_removed"], JSON::array());
}

TEST(TrialImporter, RecordsPhotosWhoseIDCannotNameAFile)
{
    Import import(smallSetup(20));
    import.importer.groupMoments = false;
    std::vector<JSON> records =
        import.importer.library->catalog(std::nullopt, import.library.anna, std::nullopt, std::nullopt).records;
    for (const char* id : {"../outside", ""}) {
        JSON record = records.front();
        record.set("id", JSON(id));
        records.push_back(record);
    }

    const JSON manifest = import.importer.run(records, "Anna", import.library.anna, std::nullopt, 100);

    EXPECT_EQ(manifest["person"], JSON("Anna"));
    EXPECT_EQ(manifest["sample_count"], JSON(22));
    std::set<std::string> failed;
    for (const JSON& error : manifest["errors"]->asArray().value_or(std::span<const JSON>{})) {
        failed.insert(error["id"]->asString().value_or("(none)"));
        EXPECT_EQ(error["error"], JSON("This photo has no usable id."));
    }
    EXPECT_EQ(failed, (std::set<std::string>{"../outside", ""}));
    EXPECT_EQ(photoIDs(manifest).size(), 20U);
    EXPECT_FALSE(std::filesystem::exists(import.project.store().data() / "outside.jpg"));
    EXPECT_EQ(import.photoEvents(), Import::expectedPhotoEvents(manifest));
}

TEST(TrialImporter, ReadsRemovedPhotosOnlyFromAList)
{
    const struct {
        const char* removed;
        bool fails;
    } cases[] = {
        {R"({"photo": {"id": "x", "sha256": ""}})", false},
        {R"([{"photo": )", true},
    };
    for (const auto& c : cases) {
        Import import(smallSetup(20));
        import.importer.groupMoments = false;
        import.project.write("data/removed.json", c.removed);
        if (c.fails) {
            EXPECT_THROW((void)import.importer.run(std::nullopt, import.library.anna, 100), JSONParseError) << c.removed;
            EXPECT_FALSE(std::filesystem::exists(import.manifestFile())) << c.removed;
        } else {
            EXPECT_EQ(import.importer.run(std::nullopt, import.library.anna, 100)["catalog_count"], JSON(20))
                << c.removed;
        }
    }
}

TEST(TrialImporter, KeepsPutBackPhotosInThePool)
{
    const auto setup = smallSetup(20);
    auto fixture = ImportLibrary::fixture(setup);
    const auto screenshot = [](PhotosLibraryFixture::Asset& asset) { asset.screenshot = 1; };
    (void)addPhotoOfAnna(fixture, setup, 0, screenshot);
    (void)addPhotoOfAnna(fixture, setup, 1, screenshot);
    Import import(fixture);
    import.importer.groupMoments = false;
    const std::string leftOut = import.library.photos[20];
    const std::string putBack = import.library.photos[21];
    import.project.write("data/manifest.json",
                         JSON::object({{"photos", JSON::array()}, {"put_back", JSON::array({JSON("zz-gone"), JSON(putBack), JSON(3)})}})
                             .pythonFileText());

    const JSON manifest = import.importer.run(std::nullopt, import.library.anna, 100);

    EXPECT_EQ(manifest["catalog_count"], JSON(21));
    EXPECT_TRUE(sorted(photoIDs(manifest)).contains(putBack));
    for (const JSON& photo : manifest["photos"]->asArray().value_or(std::span<const JSON>{}))
        EXPECT_EQ(photo.find("left_out"), nullptr) << photo["id"]->asString().value_or("");
    const auto entries = manifest["left_out"]->asArray().value_or(std::span<const JSON>{});
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0]["id"], JSON(leftOut));
    // Sorted by code point: the photo's upper-case UUID before "zz-gone".
    EXPECT_EQ(texts(*manifest["put_back"]), (std::vector<std::string>{putBack, "zz-gone"}));
}

TEST(TrialImporter, LeavesOutNothingWithoutLeftOutOrPutBackPhotos)
{
    Import import(smallSetup(20));
    import.importer.groupMoments = false;
    const JSON manifest = import.importer.run(std::nullopt, import.library.anna, 100);
    EXPECT_EQ(manifest.find("left_out"), nullptr);
    EXPECT_EQ(manifest.find("put_back"), nullptr);
    EXPECT_EQ(manifest.find("photo_year"), nullptr);
    EXPECT_EQ(manifest.find("subject"), nullptr);
}

TEST(TrialImporter, TellsWhyNoPhotoCanBeUsed)
{
    const auto setup = smallSetup(0);
    const auto withPhotos = [&](const std::function<void(PhotosLibraryFixture::Asset&)>& change) {
        auto fixture = ImportLibrary::fixture(setup);
        for (std::int64_t i = 0; i < 3; ++i)
            (void)addPhotoOfAnna(fixture, setup, i, change);
        return fixture;
    };
    const auto screenshots = withPhotos([](PhotosLibraryFixture::Asset& asset) { asset.screenshot = 1; });
    const auto noPreviews = withPhotos([](PhotosLibraryFixture::Asset& asset) { asset.preview = false; });
    const auto usable = withPhotos([](PhotosLibraryFixture::Asset&) {});
    const auto noPreviewsMessage = [](const std::string& name) {
        return "No local previews found. Open " + name + " in Photos to allow thumbnails to load, then retry.";
    };
    const struct {
        const char* name;
        const PhotosLibraryFixture* fixture;
        const char* settings;
        std::optional<std::string> person;
        std::string error;
    } cases[] = {
        {"all left out in the year", &screenshots, R"({"photo_year": 2020})", std::string("Anna Berg"),
         "No photos from 2020 found. Use photos from every year, or another year."},
        {"none in the year", &usable, R"({"photo_year": "2019"})", std::string("Anna Berg"),
         "No photos from 2019 found. Use photos from every year, or another year."},
        {"all left out", &screenshots, "{}", std::string("Anna Berg"), noPreviewsMessage("Anna Berg")},
        {"no previews, named", &noPreviews, R"({"photo_year": 2020})", std::string("Anna Berg"),
         noPreviewsMessage("Anna Berg")},
        {"no previews, by UUID", &noPreviews, "{}", std::nullopt, noPreviewsMessage("this person")},
    };
    for (const auto& c : cases) {
        Import import(*c.fixture);
        import.writeSettings(c.settings);
        EXPECT_EQ(testing::engineErrorOf([&] { (void)import.importer.run(c.person, import.library.anna, 100); }), c.error)
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(import.manifestFile())) << c.name;
    }

    // A subject's message names the run's display name.
    Import album(noPreviews);
    EXPECT_EQ(testing::engineErrorOf([&] {
                  (void)album.importer.run(Subject::Album{album.library.album, "Summer"}, std::string("Our summer"), 100);
              }),
              noPreviewsMessage("Our summer"));
}

TEST(TrialImporter, NeedsALibrary)
{
    TemporaryProject project;
    TrialImporter importer(project.store(), std::nullopt);
    std::vector<std::string> progress;
    importer.progress = [&](const std::string& text) { progress.push_back(text); };
    const std::function<void()> runs[] = {
        [&] { (void)importer.run(Subject::Person{"B-1"}, std::nullopt, 100); },
        [&] { (void)importer.run(std::string("Anna"), std::nullopt, 100); },
    };
    for (const auto& run : runs)
        EXPECT_EQ(testing::engineErrorOf(run), "No Photos library to read.");
    EXPECT_EQ(progress, (std::vector<std::string>{"Reading the photos and which previews are on this computer…",
                                                  "Reading Anna’s photos and which previews are on this computer…"}));
}

TEST(TrialImporter, StopsWhenCancelledBeforeAPhoto)
{
    Import import(smallSetup(20));
    import.project.write("data/manifest.json", R"({"photos": []})");
    std::atomic<int> asked{0};
    // Cancelled when asked about the fourth photo.
    import.importer.isCancelled = [&] { return asked.fetch_add(1) >= 3; };

    EXPECT_THROW((void)import.importer.run(std::nullopt, import.library.anna, 100), CancellationError);

    EXPECT_EQ(asked.load(), 4);
    const auto reports = import.photoEvents();
    ASSERT_EQ(reports.size(), 3U);
    for (std::size_t i = 0; i < reports.size(); ++i)
        EXPECT_TRUE(reports[i].ends_with(" " + std::to_string(i + 1) + "/20")) << reports[i];
    EXPECT_EQ(testing::readText(import.manifestFile()), R"({"photos": []})");
}

TEST(TrialImporter, StopsWhenCancelledWhileLookingForRepeatedMoments)
{
    Import import(smallSetup(20));
    std::atomic<bool> cancelled{false};
    import.importer.progress = [&](const std::string& text) {
        if (text == "Looking for repeated moments…")
            cancelled = true;
    };
    import.importer.isCancelled = [&] { return cancelled.load(); };

    EXPECT_THROW((void)import.importer.run(std::nullopt, import.library.anna, 100), CancellationError);
    EXPECT_FALSE(std::filesystem::exists(import.manifestFile()));
}

TEST(TrialImporter, ReadsThePhotoYearOfTheSettings)
{
    const struct {
        const char* settings;
        std::optional<std::int64_t> year;
    } cases[] = {
        {nullptr, std::nullopt},
        {R"({"photo_year": 2020})", 2020},
        {R"({"photo_year": "1999"})", 1999},
        {R"({"photo_year": 99})", std::nullopt},
        {R"({"photo_year": )", std::nullopt},
    };
    for (const auto& c : cases) {
        TemporaryProject project;
        if (c.settings != nullptr)
            project.write("data/project.json", c.settings);
        EXPECT_EQ(TrialImporter(project.store(), std::nullopt).photoYear(), c.year) << (c.settings ? c.settings : "none");
    }
}

}  // namespace
}  // namespace rirazovar
