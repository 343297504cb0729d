#include "engine/composition/project_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "tests/support/assets.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/import_library.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using ProjectBuilder::Event;
using testing::ImportLibrary;
using testing::TemporaryFolder;

using Clock = std::chrono::system_clock;

// 2025-03-01 12:00:00 UTC, the build's clock in every test.
Clock::time_point fixedNow()
{
    return Clock::time_point(std::chrono::seconds(1740830400));
}

ImportLibrary::Setup smallPhotos(std::int64_t photos)
{
    ImportLibrary::Setup setup;
    setup.photos = photos;
    setup.previewWidth = 200;
    setup.previewHeight = 150;
    return setup;
}

ProjectBuilder::Request request(const std::filesystem::path& project, const ImportLibrary& library)
{
    ProjectBuilder::Request request(project, library.folder, testing::assetsFolder(), library.anna);
    request.occasion = "40";
    return request;
}

// Every event of a stream and how it ended: the error's message, or none for a normal end.
struct Reading {
    std::vector<Event> events;
    std::optional<std::string> error;
    bool cancelled = false;
};

Reading readAll(ProjectBuilder::Stream& stream)
{
    Reading reading;
    try {
        while (auto event = stream.next())
            reading.events.push_back(std::move(*event));
    } catch (const CancellationError&) {
        reading.cancelled = true;
    } catch (const std::exception& error) {
        reading.error = error.what();
    }
    return reading;
}

JSON readJSON(const std::filesystem::path& file)
{
    return JSON::parseFile(file);
}

std::size_t filesIn(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

std::vector<std::string> stageTexts(const std::vector<Event>& events)
{
    std::vector<std::string> texts;
    for (const auto& event : events)
        if (const auto* stage = std::get_if<Event::Stage>(&event.value))
            texts.push_back(stage->text);
    return texts;
}

TEST(ProjectBuilder, APersonsPhotosBecomeAProjectWithItsFirstPoster)
{
    TemporaryFolder folder;
    const auto library = ImportLibrary::write(folder.path(), smallPhotos(60));
    const auto project = folder / "Anna 40";
    auto stream = ProjectBuilder::build(request(project, library), fixedNow);

    // Nothing is read until the poster is there: the buffer keeps every event.
    ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(project / "output" / "current.json"); }))
        << "the build made no poster";
    const auto reading = readAll(stream);
    ASSERT_FALSE(reading.error) << *reading.error;
    ASSERT_FALSE(reading.cancelled);

    const JSON manifest = readJSON(project / "data" / "manifest.json");
    EXPECT_EQ(manifest["person"]->asString(), "Anna Berg");
    EXPECT_EQ(manifest["person_uuid"]->asString(), library.anna);
    EXPECT_EQ(manifest["created"]->asString(), "2025-03-01T12:00:00+00:00");
    EXPECT_EQ(manifest["sample_count"]->asInt(), 60);
    const auto sampled = *manifest["sampled_ids"]->asArray();

    // The importer's stages and photos, in order, then the builder's stage and the finish.
    std::vector<Event> expected{Event{Event::Stage{"Reading the photos and which previews are on this computer…"}}};
    for (std::size_t i = 0; i < sampled.size(); ++i) {
        expected.push_back(Event{Event::Photo{sampled[i].asString(), static_cast<std::int64_t>(i) + 1, 60}});
        if ((i + 1) % 30 == 0)
            expected.push_back(Event{Event::Stage{"Prepared " + std::to_string(i + 1) + "/60 local previews"}});
    }
    expected.push_back(Event{Event::Stage{"Setting aside near-duplicate frames…"}});
    expected.push_back(Event{Event::Stage{"Looking for repeated moments…"}});
    expected.push_back(Event{Event::Stage{"Ready: 60 unique photos; 0 duplicates removed; 0 repeated moments kept as "
                                          "replacements; 0 errors."}});
    expected.push_back(Event{Event::Stage{"Arranging the mosaic…"}});
    expected.push_back(Event{Event::Finished{"/output/trial/preview.jpg"}});
    EXPECT_EQ(reading.events, expected);

    const JSON settings = readJSON(project / "data" / "project.json");
    EXPECT_EQ(settings["display_name"]->asString(), "Anna Berg");
    EXPECT_EQ(settings["occasion"]->asString(), "40");
    for (const char* photos : {"previews", "tiles", "thumbs"})
        EXPECT_EQ(filesIn(project / "data" / photos), 60U) << photos;
    const JSON layout = readJSON(project / "output" / "trial" / "layout.json");
    EXPECT_EQ(layout["paper"]->asString(), "50x70");
    EXPECT_EQ(readJSON(project / "output" / "current.json"), layout);
    const auto preview = ImageFiles::openPhoto(project / "output" / "trial" / "preview.jpg");
    EXPECT_GT(preview.width(), preview.height());  // landscape unless asked otherwise
}

TEST(ProjectBuilder, EachKindOfSubjectBuildsAProject)
{
    TemporaryFolder folder;
    const auto library = ImportLibrary::write(folder.path(), smallPhotos(30));
    struct Case {
        const char* name;
        std::optional<Subject> subject;
        std::optional<std::string> displayName;
        const char* poster;  // the name saved and recorded
        bool subjectRecorded;
    };
    std::vector<std::string> some(library.photos.begin(), library.photos.begin() + 24);
    const Case cases[] = {
        {"no subject", std::nullopt, std::nullopt, "Anna Berg", false},
        {"person", Subject(Subject::Person{library.anna}), std::nullopt, "Anna Berg", false},
        {"people", Subject(Subject::People{{library.anna, library.ben}, false}), "Anna & Ben", "Anna & Ben", true},
        {"album", Subject(Subject::Album{library.album, "Summer"}), std::nullopt, "Summer", true},
        {"album named", Subject(Subject::Album{library.album, "Summer"}), "Our Summer", "Our Summer", true},
        {"trip", Subject(Subject::Event{library.trip, "trip", "Lake Days", std::nullopt, std::nullopt}), "", "Lake Days",
         true},
        {"search", Subject(Subject::Search{"lake", "Lake", some}), std::nullopt, "Lake", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto project = folder / c.name;
        auto r = request(project, library);
        r.subject = c.subject;
        r.displayName = c.displayName;
        r.tiles = 20;
        auto stream = ProjectBuilder::build(r, fixedNow);
        const auto reading = readAll(stream);
        ASSERT_FALSE(reading.error) << *reading.error;
        ASSERT_FALSE(reading.events.empty());
        EXPECT_EQ(reading.events.back(), Event{Event::Finished{"/output/trial/preview.jpg"}});

        const JSON manifest = readJSON(project / "data" / "manifest.json");
        EXPECT_EQ(manifest["person"]->asString(), c.poster);
        EXPECT_EQ(manifest["subject"].has_value(), c.subjectRecorded);
        if (c.subject && c.subjectRecorded) {
            EXPECT_EQ(*manifest["subject"], c.subject->json());
        }
        EXPECT_EQ(readJSON(project / "data" / "project.json")["display_name"]->asString(), c.poster);
        EXPECT_TRUE(std::filesystem::exists(project / "output" / "trial" / "preview.jpg"));
    }
}

// The settings are saved before the library is opened, so a missing library shows what was saved.
TEST(ProjectBuilder, SavesOnlyTheChosenSettingsBeforeOpeningTheLibrary)
{
    TemporaryFolder folder;
    const auto missing = folder / "Missing.photoslibrary";
    struct Case {
        const char* name;
        void (*choose)(ProjectBuilder::Request&);
        const char* key;
        std::optional<JSON> saved;  // none: the key keeps its default
    };
    const Case cases[] = {
        {"known kind", [](auto& r) { r.occasionKind = "star"; }, "occasion_kind", JSON("star")},
        {"kind in other case", [](auto& r) { r.occasionKind = "Star"; }, "occasion_kind", std::nullopt},
        {"unknown kind", [](auto& r) { r.occasionKind = "wedding"; }, "occasion_kind", std::nullopt},
        {"photo year", [](auto& r) { r.photoYear = 2019; }, "photo_year", JSON::fromInt(2019)},
        {"caption", [](auto& r) { r.caption = "  Summer  "; }, "caption", JSON("Summer")},
        {"footer", [](auto& r) { r.footer = "2025"; }, "footer", JSON("2025")},
        {"typography", [](auto& r) { r.typography = "legacy"; }, "typography", JSON("legacy")},
        {"occasion", [](auto& r) { r.occasion = "MAMA"; }, "occasion", JSON("MAMA")},
    };
    // The defaults of a new project, saved by a request that chooses nothing.
    const auto defaultsFolder = folder / "defaults";
    {
        ProjectBuilder::Request nothing(defaultsFolder, missing, testing::assetsFolder(), "B0000001");
        auto stream = ProjectBuilder::build(nothing, fixedNow);
        const auto reading = readAll(stream);
        ASSERT_TRUE(reading.error);
        EXPECT_EQ(*reading.error, "Photos library not found: " + missing.string());
        EXPECT_TRUE(reading.events.empty());
    }
    const JSON defaults = readJSON(defaultsFolder / "data" / "project.json");
    EXPECT_FALSE(defaults["photo_year"].has_value());
    EXPECT_FALSE(defaults["occasion_kind"].has_value());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto project = folder / c.name;
        ProjectBuilder::Request r(project, missing, testing::assetsFolder(), "B0000001");
        c.choose(r);
        auto stream = ProjectBuilder::build(r, fixedNow);
        (void)readAll(stream);
        const JSON settings = readJSON(project / "data" / "project.json");
        EXPECT_EQ(settings[c.key], c.saved ? c.saved : defaults[c.key]);
    }
}

TEST(ProjectBuilder, AnInvalidOccasionFailsBeforeTheLibraryIsOpened)
{
    TemporaryFolder folder;
    ProjectBuilder::Request r(folder / "project", folder / "Missing.photoslibrary", testing::assetsFolder(), "B0000001");
    r.occasion = "HAPPY BIRTHDAY";
    auto stream = ProjectBuilder::build(r, fixedNow);
    const auto reading = readAll(stream);
    EXPECT_TRUE(reading.events.empty());
    EXPECT_EQ(reading.error,
              "Choose a number of up to four digits or a word of up to five characters, such as 40 or MAMA.");
    EXPECT_FALSE(std::filesystem::exists(folder / "project" / "data" / "project.json"));
}

TEST(ProjectBuilder, TheLimitIsAtLeastThirtyAndOtherwiseTheRequests)
{
    TemporaryFolder folder;
    const auto library = ImportLibrary::write(folder.path(), smallPhotos(40));
    for (const auto& [limit, chosen] : {std::pair{10, 30}, std::pair{35, 35}, std::pair{500, 40}}) {
        const auto project = folder / ("limit " + std::to_string(limit));
        auto r = request(project, library);
        r.limit = limit;
        r.groupMoments = false;
        r.tiles = 20;
        auto stream = ProjectBuilder::build(r, fixedNow);
        const auto reading = readAll(stream);
        ASSERT_FALSE(reading.error) << *reading.error;
        EXPECT_EQ(readJSON(project / "data" / "manifest.json")["sample_count"]->asInt(), chosen) << limit;
        // Without grouping the importer looks for no repeated moments.
        const auto stages = stageTexts(reading.events);
        EXPECT_EQ(std::count(stages.begin(), stages.end(), "Looking for repeated moments…"), 0);
    }
}

TEST(ProjectBuilder, TooFewPhotosEndTheStreamWithTheImportersError)
{
    TemporaryFolder folder;
    const auto library = ImportLibrary::write(folder.path(), smallPhotos(19));
    auto stream = ProjectBuilder::build(request(folder / "project", library), fixedNow);
    const auto reading = readAll(stream);
    EXPECT_EQ(reading.error, "Only 19 usable photos found; need at least 20.");
    ASSERT_FALSE(reading.events.empty());
    EXPECT_FALSE(std::holds_alternative<Event::Finished>(reading.events.back().value));
    // A failed build keeps what it wrote.
    EXPECT_TRUE(std::filesystem::exists(folder / "project" / "data" / "project.json"));
}

TEST(ProjectBuilder, CancellingDuringTheImportEndsWithCancellationAndMayRemoveTheProject)
{
    TemporaryFolder folder;
    const auto library = ImportLibrary::write(folder.path(), smallPhotos(40));
    for (const bool remove : {true, false}) {
        SCOPED_TRACE(remove);
        const auto project = folder / (remove ? "removed" : "kept");
        auto r = request(project, library);
        r.removeProjectOnCancel = remove;
        auto stream = ProjectBuilder::build(r, fixedNow);
        std::int64_t photos = 0;
        bool cancelled = false;
        try {
            while (auto event = stream.next()) {
                ASSERT_FALSE(std::holds_alternative<Event::Finished>(event->value));
                if (std::holds_alternative<Event::Photo>(event->value) && ++photos == 5)
                    stream.cancel();
            }
        } catch (const CancellationError&) {
            cancelled = true;
        }
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(photos, 5);  // nothing is delivered after the reader stopped
        EXPECT_EQ(std::filesystem::exists(project), !remove);
        if (!remove) {
            EXPECT_TRUE(std::filesystem::exists(project / "data" / "project.json"));
            EXPECT_FALSE(std::filesystem::exists(project / "data" / "manifest.json"));
        }
    }
}

TEST(ProjectBuilder, CancellingDuringTheRenderDropsTheFinish)
{
    TemporaryFolder folder;
    const auto library = ImportLibrary::write(folder.path(), smallPhotos(30));
    const auto project = folder / "project";
    auto stream = ProjectBuilder::build(request(project, library), fixedNow);
    bool cancelled = false;
    try {
        while (auto event = stream.next()) {
            ASSERT_FALSE(std::holds_alternative<Event::Finished>(event->value));
            if (*event == Event{Event::Stage{"Arranging the mosaic…"}})
                stream.cancel();
        }
    } catch (const CancellationError&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    // The render was under way and completes; the build is cancelled after it.
    EXPECT_TRUE(std::filesystem::exists(project / "output" / "trial" / "layout.json"));
}

TEST(ProjectBuilder, DroppingTheStreamStopsTheBuild)
{
    TemporaryFolder folder;
    const auto library = ImportLibrary::write(folder.path(), smallPhotos(40));
    const auto project = folder / "project";
    {
        auto r = request(project, library);
        r.removeProjectOnCancel = true;
        auto stream = ProjectBuilder::build(r, fixedNow);
        ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(project / "data" / "thumbs"); }))
            << "the build made no thumbnails";
    }
    EXPECT_FALSE(std::filesystem::exists(project));
}

// Any work can stand behind a stream: its events, then its finish or its error, and a cancel that the
// work sees and that ends the stream as a cancellation once the work has cleaned up.
TEST(ProjectBuilder, AStartedWorkSpeaksThroughAStreamLikeABuild)
{
    const auto played = [](std::vector<Event> events, std::optional<std::string> failure) {
        return [events = std::move(events), failure = std::move(failure)](const ProjectBuilder::Channel& channel) {
            for (const auto& event : events)
                channel.yield(event);
            if (failure)
                throw EngineError(*failure);
            return std::string("/output/trial/preview.jpg");
        };
    };
    const std::vector<Event> events{Event{Event::Stage{"Reading"}}, Event{Event::Photo{"P1", 1, 2}},
                                    Event{Event::Photo{std::nullopt, 2, 2}}};
    {
        auto stream = ProjectBuilder::start(played(events, std::nullopt));
        const auto reading = readAll(stream);
        auto expected = events;
        expected.push_back(Event{Event::Finished{"/output/trial/preview.jpg"}});
        EXPECT_EQ(reading.events, expected);
        EXPECT_FALSE(reading.error);
        EXPECT_FALSE(reading.cancelled);
    }
    {
        auto stream = ProjectBuilder::start(played(events, "No photos."));
        const auto reading = readAll(stream);
        EXPECT_EQ(reading.events, events);
        EXPECT_EQ(reading.error, "No photos.");
    }

    std::mutex lock;
    bool cancelSeen = false;
    bool cleanedUp = false;
    auto stream = ProjectBuilder::start(
        [&](const ProjectBuilder::Channel& channel) -> std::string {
            channel.yield(Event{Event::Stage{"Waiting"}});
            (void)testing::waitUntil([&] { return channel.cancelled(); });
            const std::lock_guard guard(lock);
            cancelSeen = true;
            // Whatever the work throws once cancelled, the reader learns of a cancellation.
            throw EngineError("stopped");
        },
        [&] {
            const std::lock_guard guard(lock);
            cleanedUp = cancelSeen;
        });
    EXPECT_EQ(stream.next(), Event{Event::Stage{"Waiting"}});
    stream.cancel();
    const auto reading = readAll(stream);
    EXPECT_TRUE(reading.cancelled);
    EXPECT_TRUE(reading.events.empty());
    const std::lock_guard guard(lock);
    EXPECT_TRUE(cleanedUp);
}

}  // namespace
}  // namespace rirazovar
