#include "engine/print/print_worker.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/project_lock.h"
#include "engine/print/composition_key.h"
#include "tests/engine/print/print_worker_fixture.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;
using testing::eventTexts;
using testing::layoutOf;
using testing::manifestOf;
using testing::Step;
using testing::status;
using Texts = std::vector<std::string>;

class PrintJob : public testing::PrintJobTest {};

const Texts publicKeys{"id",          "status",        "paper",      "total",          "upload_count",
                       "apple_photos_count", "current", "in_flight", "deferred",     "last_error",
                       "next_retry_at", "created_at",  "updated_at", "result_url",     "events",
                       "message",     "completed",     "uploads_completed", "retry_count", "worker_alive",
                       "heartbeat_at", "source_layout_id", "composition_key"};

TEST(PrintWorkerTexts, RetryDelaysGrowToFiveMinutesAndReadAsSeconds)
{
    const struct {
        std::int64_t attempts;
        double seconds;
    } delays[] = {{1, 15}, {2, 30}, {3, 60}, {4, 120}, {5, 240}, {6, 300}, {7, 300}, {40, 300}};
    for (const auto& d : delays)
        EXPECT_EQ(PrintWorker::defaultRetryDelay(d.attempts), d.seconds) << d.attempts;

    const struct {
        double seconds;
        const char* text;
    } texts[] = {{30, "30"}, {7.5, "7.5"}, {0, "0"}, {300, "300"}, {0.02, "0.02"}, {1e-05, "1e-05"}};
    for (const auto& t : texts)
        EXPECT_EQ(PrintWorker::secondsText(t.seconds), t.text) << t.seconds;
}

TEST(PrintWorkerTexts, JobIDsArePrintAndSixteenLowercaseHexadecimalDigits)
{
    EXPECT_TRUE(PrintWorker::isJobID("print-0123456789abcdef"));
    for (const char* id : {"print-0123456789ABCDEF", "print-0123456789abcde", "print-0123456789abcdef0", "job-0123456789abcdef",
                           "print-../../../../tmp/x", "print-0123456789abcdeg", ""})
        EXPECT_FALSE(PrintWorker::isJobID(id)) << id;
}

TEST_F(PrintJob, WithoutASavedJobThereIsNoStateAndNothingToControl)
{
    const auto worker = makeWorker();
    EXPECT_EQ(worker->publicState(), std::nullopt);
    EXPECT_EQ(errorOf([&] { (void)worker->control("pause"); }), "Prepare a print first.");
    worker->recover();
    EXPECT_EQ(worker->publicState(), std::nullopt);
    EXPECT_FALSE(worker->isRunning());
}

TEST_F(PrintJob, ASavedRecordWhoseIDCannotNameItsFilesIsNoJob)
{
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"broken", R"({"id": "print-0123456789abcdef", )"},
        {"array", R"(["print-0123456789abcdef"])"},
        {"no id", R"({"status": "queued", "manifest": {}})"},
        {"number id", R"({"id": 12, "status": "queued", "manifest": {}})"},
        {"capitals", R"({"id": "print-0123456789ABCDEF", "status": "queued", "manifest": {}})"},
        {"path", R"({"id": "print-../../../outside", "status": "queued"})"},
        {"short", R"({"id": "print-0123", "status": "queued", "manifest": {}})"},
    };
    for (const auto& file : files) {
        const auto where = project(file.name);
        testing::writeFile(where.data / "print-job.json", file.text);
        const auto worker = makeWorker(where);
        EXPECT_EQ(worker->publicState(), std::nullopt) << file.name;
        worker->recover();
        EXPECT_FALSE(worker->isRunning()) << file.name;
    }
}

TEST_F(PrintJob, ASavedJobTakesItsManifestAndLayoutFromTheSnapshot)
{
    const JSON layout = layoutOf({"a"});
    const struct {
        const char* name;
        bool snapshot;                // the snapshot file is there
        const char* snapshotText;     // replaces it when given
        bool manifestInRecord;        // print-job.json holds the manifest itself
        JSON layoutID;
    } cases[] = {
        {"with snapshot", true, nullptr, false, JSON("layout-1")},
        {"snapshot gone", false, nullptr, false, JSON()},
        {"snapshot broken", true, "{\"manifest\": ", false, JSON()},
        {"record with manifest", false, nullptr, true, JSON()},
    };
    for (const auto& c : cases) {
        const auto where = project(c.name);
        JSON job = saveJob(where, "paused", manifestOf({"a"}), layout);
        if (c.manifestInRecord) {
            job.set("manifest", manifestOf({"a"}));
            job.writePythonFile(where.data / "print-job.json");
        }
        const auto snapshot = where.data / "print-jobs" / savedID / "snapshot.json";
        if (!c.snapshot)
            fs::remove(snapshot);
        if (c.snapshotText != nullptr)
            testing::writeFile(snapshot, c.snapshotText);

        const auto state = makeWorker(where)->publicState();
        ASSERT_TRUE(state) << c.name;
        EXPECT_EQ(state->keys(), publicKeys) << c.name;
        EXPECT_EQ((*state)["id"], JSON(savedID)) << c.name;
        EXPECT_EQ((*state)["status"], JSON("paused")) << c.name;
        EXPECT_EQ((*state)["source_layout_id"], c.layoutID) << c.name;
        EXPECT_EQ((*state)["created_at"], JSON(1700000000.5)) << c.name;
        // Members the record never had are null, not missing.
        for (const char* key : {"in_flight", "deferred", "message", "updated_at", "heartbeat_at"})
            EXPECT_EQ((*state)[key], JSON()) << c.name << ": " << key;
    }
}

TEST_F(PrintJob, ThePublicStateCountsResultsUploadsAndRetries)
{
    const auto where = project();
    saveJob(where, "paused", manifestOf({"a", "b", "c"}), layoutOf({"a", "b", "c"}),
            {{"attempts", JSON::parse(R"({"a": 2, "b": 1, "c": "3", "d": 1.5})")},
             {"completed", JSON::parse(R"({"u": {"source_kind": "upload"}, "a": {"source_kind": "apple"}, "n": null})")}});
    const auto state = makeWorker(where)->publicState();
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["retry_count"], JSON(3));
    EXPECT_EQ((*state)["completed"], JSON(3));
    EXPECT_EQ((*state)["uploads_completed"], JSON(1));
    EXPECT_EQ((*state)["worker_alive"], JSON(false));
}

TEST_F(PrintJob, ANewJobSelectsUploadsFirstAndKeepsASnapshotOfItsPhotos)
{
    const auto where = project();
    const auto worker = makeWorker(where);
    script("a1", {Step::block});
    const JSON manifest = manifestOf({"a1", "a2", "unused", "a1"}, {"u1"});
    JSON layout = layoutOf({"u1", "a1", "u1", "a2", "x"});
    layout.remove("paper");
    const JSON photoTiles = *layout["tiles"];
    JSON::Array tiles(photoTiles.asArray()->begin(), photoTiles.asArray()->end());
    tiles.push_back(JSON("not a tile"));
    tiles.push_back(JSON::object({{"w", JSON(4)}}));
    layout.set("tiles", JSON(std::move(tiles)));

    const JSON state = worker->start(manifest, layout);

    // The state start returns is the job as it was saved, before the worker began.
    const std::string id = *state["id"]->asString();
    EXPECT_TRUE(PrintWorker::isJobID(id)) << id;
    EXPECT_EQ(state["status"], JSON("queued"));
    EXPECT_EQ(state["paper"], JSON("A2"));
    EXPECT_EQ(state["total"], JSON(4));
    EXPECT_EQ(state["upload_count"], JSON(1));
    EXPECT_EQ(state["apple_photos_count"], JSON(3));
    EXPECT_EQ(state["message"], JSON("Starting print preparation…"));
    EXPECT_EQ(eventTexts(state), Texts{"Print preparation saved. Originals will stay on this computer."});
    EXPECT_EQ(state["completed"], JSON(0));
    EXPECT_EQ(state["source_layout_id"], JSON("layout-1"));

    const JSON saved = JSON::parseFile(where.data / "print-job.json");
    EXPECT_EQ(saved.keys(), (Texts{"id", "status", "paper", "composition_key", "selected", "total", "upload_count",
                                   "apple_photos_count", "completed", "attempts", "current", "events", "created_at",
                                   "next_retry_at", "last_error", "result_url", "message", "updated_at"}));
    EXPECT_EQ(saved["selected"], JSON::parse(R"(["u1", "a1", "a2", "x"])"));
    EXPECT_EQ(saved["composition_key"], JSON(compositionKey(layout)));

    const JSON snapshot = JSON::parseFile(where.data / "print-jobs" / id / "snapshot.json");
    EXPECT_EQ(snapshot.keys(), (Texts{"manifest", "layout"}));
    EXPECT_EQ(snapshot["layout"], layout);
    JSON reduced = manifest;
    reduced.set("photos", JSON::array({testing::photoRecord("u1", true), testing::photoRecord("a1"), testing::photoRecord("a2")}));
    EXPECT_EQ(snapshot["manifest"], reduced);
}

TEST_F(PrintJob, ASelectedPhotoMissingFromTheManifestNeedsAttention)
{
    const auto worker = makeWorker();
    worker->setParallelism(1);
    worker->start(manifestOf({"a1", "a2"}), layoutOf({"a1", "x", "a2"}));
    const auto state = settle(*worker);
    EXPECT_EQ(status(state), "needs_attention");
    EXPECT_EQ((*state)["last_error"],
              JSON("The photo “x” is missing from this print job. Replace this photo in the mosaic, then prepare the print again."));
    EXPECT_EQ((*state)["message"], JSON("Fix the issue below, then resume."));
    EXPECT_EQ(eventTexts(*state).back(), "The worker needs attention. Saved originals are kept.");
    EXPECT_EQ(callIDs(), (Texts{"a1"}));
    EXPECT_TRUE(renders().empty());
}

TEST_F(PrintJob, StartIsRefusedWhileTheWorkerRuns)
{
    const auto worker = makeWorker();
    script("a", {Step::hang});  // no tick, so the state holds still
    const JSON first = worker->start(manifestOf({"a"}), layoutOf({"a"}));
    ASSERT_TRUE(callsReach(1));
    const JSON before = *worker->publicState();
    EXPECT_EQ(errorOf([&] { (void)worker->start(manifestOf({"b"}), layoutOf({"b"})); }), "The print worker is already running.");
    EXPECT_EQ(*worker->publicState(), before);
    EXPECT_FALSE(fs::exists(project().data / "print-jobs" / *first["id"]->asString() / "job.json"));
}

TEST_F(PrintJob, AJobOfTheSameCompositionResumesUnlessItsPrintIsThere)
{
    const auto where = project();
    const auto worker = makeWorker(where);
    worker->setParallelism(1);
    const JSON layout = layoutOf({"a", "b"});
    const std::string id = *worker->start(manifestOf({"a", "b"}), layout)["id"]->asString();
    const auto done = settle(*worker);
    ASSERT_EQ(status(done), "complete");

    // Complete with its print: nothing happens, nothing runs.
    forgetStates();
    EXPECT_EQ(worker->start(manifestOf({"other"}), layout), *done);
    EXPECT_FALSE(worker->isRunning());
    EXPECT_TRUE(states().empty());

    // Without its print the saved job runs again, on its own manifest.
    fs::remove(where.output / id / "print-a2.png");
    const JSON resumed = worker->start(manifestOf({"other"}), layout);
    EXPECT_EQ(resumed["id"], JSON(id));
    EXPECT_EQ(resumed["status"], JSON("queued"));
    EXPECT_EQ(eventTexts(resumed).back(), "Resuming saved print preparation.");
    EXPECT_EQ(status(settle(*worker)), "complete");
    EXPECT_TRUE(fs::exists(where.output / id / "print-a2.png"));
    EXPECT_EQ(callIDs(), (Texts{"a", "b", "a", "b"}));
}

TEST_F(PrintJob, ASavedJobIsKeyedByItsOwnLayout)
{
    // A job saved with a key made otherwise (an older worker's) is known by its layout's key as keys
    // are made now: its complete print still serves its poster, and not another one.
    const JSON layout = layoutOf({"a", "b"});
    const auto where = project();
    saveJob(where, "complete", manifestOf({"a", "b"}), layout, {{"composition_key", JSON(std::string(64, '0'))}});
    testing::writeFile(where.output / savedID / "print-a2.png", "print");
    const auto worker = makeWorker(where);
    const auto state = worker->publicState();
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["composition_key"], JSON(compositionKey(layout)));
    EXPECT_EQ(worker->start(manifestOf({"a", "b"}), layout)["id"], JSON(savedID));
    EXPECT_FALSE(worker->isRunning());

    JSON lettered = layout;
    lettered.set("text_scale", JSON::fromDouble(1.4));
    const JSON other = worker->start(manifestOf({"a", "b"}), lettered);
    EXPECT_NE(other["id"], JSON(savedID));
    EXPECT_EQ(other["composition_key"], JSON(compositionKey(lettered)));
    EXPECT_EQ(status(settle(*worker)), "complete");
}

TEST_F(PrintJob, TheFinishedPrintIsGivenToACurrentLayoutOfItsCompositionThatNamesNone)
{
    // The current layout made by an undo back to the printed poster: a run of its own, the same
    // composition, no print.
    const JSON printed = layoutOf({"a", "b"}, {{"background", JSON("#9fc5e8")}});
    const JSON undone = layoutOf({"a", "b"}, {{"id", JSON("run-undo")}, {"parent", JSON("run-0")},
                                              {"preview", JSON("/output/run-undo/preview.jpg")}, {"print", JSON()},
                                              {"background", JSON("#9fc5e8")}});
    const std::string print = "/output/" + savedID + "/print-a2.png";
    JSON named = undone;
    named.set("print", JSON(print));
    JSON elsewhere = undone;
    elsewhere.set("print", JSON("/output/run-0/print-a2.png"));
    JSON missing = undone;
    missing.set("print", JSON("/output/run-gone/print-a2.png"));
    JSON outside = undone;
    outside.set("print", JSON("/output/../print-a2.png"));
    JSON recoloured = undone;
    recoloured.set("background", JSON("#ffffff"));
    // "print" written twice: reading takes the last pair, setting changes the first.
    JSON::Object members(undone.asObject()->begin(), undone.asObject()->end());
    members.emplace_back("print", JSON());
    const JSON twice(std::move(members));
    // Where the job's print file is: in its run folder, gone, or reached through a link to a place
    // outside the project (the file itself, or its run folder).
    enum class Print { there, gone, linkedFile, linkedFolder };
    const struct {
        const char* name;
        std::string jobStatus;
        Print print;
        std::optional<JSON> current;
        bool given;
    } cases[] = {
        {"no print named", "complete", Print::there, undone, true},
        {"a print named that is not there", "complete", Print::there, missing, true},
        {"a print named outside the output folder", "complete", Print::there, outside, true},
        {"its print named already", "complete", Print::there, named, false},
        {"another print of the composition named", "complete", Print::there, elsewhere, false},
        {"another composition", "complete", Print::there, recoloured, false},
        {"the job not complete", "paused", Print::there, undone, false},
        {"the print file gone", "complete", Print::gone, undone, false},
        {"no current layout", "complete", Print::there, std::nullopt, false},
        {"the print file a link to a file outside the project", "complete", Print::linkedFile, undone, false},
        {"the run folder a link to a folder outside the project", "complete", Print::linkedFolder, undone, false},
        {"\"print\" written twice in the layout", "complete", Print::there, twice, false},
    };
    for (const auto& c : cases) {
        const auto where = project(c.name);
        saveJob(where, c.jobStatus, manifestOf({"a", "b"}), printed, {{"result_url", JSON(print)}});
        const fs::path outsider = where.output.parent_path().parent_path() / (std::string(c.name) + " (elsewhere)");
        switch (c.print) {
        case Print::there: testing::writeFile(where.output / savedID / "print-a2.png", "print"); break;
        case Print::gone: break;
        case Print::linkedFile:
            testing::writeFile(outsider / "print-a2.png", "print");
            fs::create_directories(where.output / savedID);
            fs::create_symlink(outsider / "print-a2.png", where.output / savedID / "print-a2.png");
            break;
        case Print::linkedFolder:
            testing::writeFile(outsider / "print-a2.png", "print");
            fs::create_directories(where.output);
            fs::create_symlink(outsider, where.output / savedID);
            break;
        }
        testing::writeFile(where.output / "run-0" / "print-a2.png", "an earlier print");
        const std::string before = "{\"id\": \"the file as it was\"}";
        testing::writeFile(where.output / "current.json", before);
        setCurrent(c.current);
        // The current layout is read under the project's lock, as edits publish theirs.
        std::vector<bool> lockHeld;
        whenCurrentIsRead([&] { lockHeld.push_back(!ProjectLock::tryAcquire(where.output.parent_path())); });
        const auto worker = makeWorker(where);
        const auto state = worker->publicState();

        EXPECT_EQ(worker->attachPrint(), c.given) << c.name;
        whenCurrentIsRead({});
        if (c.given) {
            JSON expected = *c.current;
            expected.set("print", JSON(print));
            EXPECT_EQ(JSON::parseFile(where.output / "current.json"), expected) << c.name;
        } else {
            EXPECT_EQ(testing::readText(where.output / "current.json"), before) << c.name;
        }
        for (const bool held : lockHeld)
            EXPECT_TRUE(held) << c.name;
        // The job itself does not change.
        EXPECT_EQ(worker->publicState(), state) << c.name;
        EXPECT_FALSE(worker->isRunning()) << c.name;
    }

    // Without a job there is no print to give.
    const auto where = project("no job");
    setCurrent(undone);
    EXPECT_FALSE(makeWorker(where)->attachPrint());
    EXPECT_FALSE(fs::exists(where.output / "current.json"));
}

TEST_F(PrintJob, AnUnknownPaperNeverNamesAPrintFile)
{
    const auto where = project();
    const JSON layout = layoutOf({"a"}, {{"paper", JSON("A1")}});
    saveJob(where, "complete", manifestOf({"a"}), layout);
    testing::writeFile(where.output / savedID / "print-a1.png", "made by someone else");
    const auto worker = makeWorker(where);

    // The file of a paper the engine does not know does not count as the job's print.
    EXPECT_EQ(worker->start(manifestOf({"a"}), layout)["status"], JSON("queued"));
    const auto state = settle(*worker);
    EXPECT_EQ(status(state), "needs_attention");
    EXPECT_EQ((*state)["last_error"], JSON("Choose a supported paper size."));
    EXPECT_TRUE(renders().empty());
}

TEST_F(PrintJob, AnotherCompositionArchivesTheOldJobAndStartsANewOne)
{
    const auto where = project();
    const auto worker = makeWorker(where);
    const std::string old = *worker->start(manifestOf({"a"}), layoutOf({"a"}))["id"]->asString();
    ASSERT_EQ(status(settle(*worker)), "complete");

    const JSON state = worker->start(manifestOf({"b"}), layoutOf({"b"}));
    EXPECT_NE(state["id"], JSON(old));
    EXPECT_EQ(eventTexts(state), Texts{"Print preparation saved. Originals will stay on this computer."});
    const JSON archived = JSON::parseFile(where.data / "print-jobs" / old / "job.json");
    EXPECT_EQ(archived["id"], JSON(old));
    EXPECT_EQ(archived["status"], JSON("complete"));
    EXPECT_EQ(archived["layout"], layoutOf({"a"}));
    EXPECT_EQ(archived["manifest"], manifestOf({"a"}));
    EXPECT_EQ(status(settle(*worker)), "complete");
}

TEST_F(PrintJob, AFailedArchiveOrSnapshotFailsTheStart)
{
    // The archive cannot be written: the old job stays.
    {
        const auto where = project("archive");
        saveJob(where, "paused", manifestOf({"a"}), layoutOf({"a"}));
        fs::create_directories(where.data / "print-jobs" / savedID / "job.json" / "in the way");
        const auto worker = makeWorker(where);
        EXPECT_THROW((void)worker->start(manifestOf({"b"}), layoutOf({"b"})), fs::filesystem_error);
        EXPECT_EQ((*worker->publicState())["id"], JSON(savedID));
        EXPECT_FALSE(worker->isRunning());
    }
    // The snapshot cannot be written: no job is made, and nothing runs. The next start makes the job
    // anew, snapshot and all, rather than resuming one that was never saved.
    {
        const auto where = project("snapshot");
        testing::writeFile(where.data / "print-jobs", "a file where the folder belongs");
        const auto worker = makeWorker(where);
        EXPECT_THROW((void)worker->start(manifestOf({"a"}), layoutOf({"a"})), fs::filesystem_error);
        EXPECT_EQ(worker->publicState(), std::nullopt);
        EXPECT_FALSE(worker->isRunning());
        EXPECT_FALSE(fs::exists(where.data / "print-job.json"));
        EXPECT_TRUE(calls().empty());

        fs::remove(where.data / "print-jobs");
        const JSON state = worker->start(manifestOf({"a"}), layoutOf({"a"}));
        EXPECT_EQ(eventTexts(state), Texts{"Print preparation saved. Originals will stay on this computer."});
        EXPECT_TRUE(fs::exists(where.data / "print-jobs" / *state["id"]->asString() / "snapshot.json"));
        EXPECT_EQ(status(settle(*worker)), "complete");
    }
}

TEST_F(PrintJob, AJobOfTheSameCompositionThatLostItsSnapshotIsReplaced)
{
    const JSON layout = layoutOf({"a", "b"});
    const struct {
        const char* name;
        const char* snapshotText;  // none: the snapshot is gone
    } cases[] = {{"snapshot gone", nullptr}, {"snapshot broken", "{\"manifest\": "}};
    for (const auto& c : cases) {
        const auto where = project(c.name);
        saveJob(where, "needs_attention", manifestOf({"a", "b"}), layout);
        const auto snapshot = where.data / "print-jobs" / savedID / "snapshot.json";
        fs::remove(snapshot);
        if (c.snapshotText != nullptr)
            testing::writeFile(snapshot, c.snapshotText);
        const auto worker = makeWorker(where);
        worker->setParallelism(1);  // the photos in order, one at a time

        // Resuming it could only fail every photo: without its manifest the job knows none of them.
        const JSON state = worker->start(manifestOf({"a", "b"}), layout);
        EXPECT_NE(state["id"], JSON(savedID)) << c.name;
        EXPECT_EQ(eventTexts(state), Texts{"Print preparation saved. Originals will stay on this computer."}) << c.name;
        EXPECT_EQ(JSON::parseFile(where.data / "print-jobs" / savedID / "job.json")["id"], JSON(savedID)) << c.name;
        EXPECT_EQ(status(settle(*worker)), "complete") << c.name;
    }
    EXPECT_EQ(callIDs(), (Texts{"a", "b", "a", "b"}));
}

TEST_F(PrintJob, RecoverResumesOnlyWhatWasMovingOnTheSameComposition)
{
    const JSON layout = layoutOf({"a"});
    const JSON other = layoutOf({"b"});
    enum class Current { same, other, fails };
    const struct {
        const char* name;
        JSON savedStatus;
        Current current;
        bool recordHasKey;
        const char* status;  // after recover; nullptr: unchanged
        const char* event;
        bool runs;
    } cases[] = {
        {"pausing", JSON("pausing"), Current::same, true, "paused", "Pause preserved after restart.", false},
        {"paused", JSON("paused"), Current::same, true, nullptr, nullptr, false},
        {"complete", JSON("complete"), Current::same, true, nullptr, nullptr, false},
        {"needs attention", JSON("needs_attention"), Current::same, true, nullptr, nullptr, false},
        {"status not a text", JSON(3), Current::same, true, nullptr, nullptr, false},
        {"queued", JSON("queued"), Current::same, true, "queued", "Studio restarted. Resuming from saved local files.", true},
        {"preparing", JSON("preparing"), Current::same, true, "queued", "Studio restarted. Resuming from saved local files.", true},
        {"rendering", JSON("rendering"), Current::same, true, "queued", "Studio restarted. Resuming from saved local files.", true},
        {"waiting, moved on", JSON("waiting"), Current::other, true, "needs_attention",
         "Composition changed. Prepare a new print to use the latest layout.", false},
        {"no current, key", JSON("preparing"), Current::fails, true, "needs_attention",
         "Composition changed. Prepare a new print to use the latest layout.", false},
        {"no current, no key", JSON("preparing"), Current::fails, false, "queued",
         "Studio restarted. Resuming from saved local files.", true},
    };
    script("a", {Step::block});
    for (const auto& c : cases) {
        const auto where = project(c.name);
        JSON job = saveJob(where, "queued", manifestOf({"a"}), layout,
                           {{"status", c.savedStatus}, {"current", JSON::object({{"id", JSON("a")}})}});
        if (!c.recordHasKey) {
            job.remove("composition_key");
            job.writePythonFile(where.data / "print-job.json");
        }
        setCurrent(c.current == Current::same ? std::optional(layout) : c.current == Current::other ? std::optional(other) : std::nullopt);
        const auto before = testing::readText(where.data / "print-job.json");
        forgetStates();
        const auto worker = makeWorker(where);
        worker->recover();

        EXPECT_EQ(worker->isRunning(), c.runs) << c.name;
        if (c.status == nullptr) {
            EXPECT_TRUE(states().empty()) << c.name;
            EXPECT_EQ(testing::readText(where.data / "print-job.json"), before) << c.name;
            continue;
        }
        // The first state is recover's own change; a worker it started goes on from there.
        ASSERT_FALSE(states().empty()) << c.name;
        const JSON first = states().front();
        EXPECT_EQ(first["status"], JSON(c.status)) << c.name;
        EXPECT_EQ(eventTexts(first), Texts{c.event}) << c.name;
        if (c.status != std::string("needs_attention")) {
            EXPECT_EQ(first["current"], JSON()) << c.name;
        }
        worker->stop();
        EXPECT_FALSE(worker->isRunning()) << c.name;
    }
}

TEST_F(PrintJob, RecoverLeavesARunningWorkerAlone)
{
    const auto worker = makeWorker();
    script("a", {Step::hang});
    const JSON layout = layoutOf({"a"});
    setCurrent(layout);
    worker->start(manifestOf({"a"}), layout);
    ASSERT_TRUE(callsReach(1));
    const JSON before = *worker->publicState();
    worker->recover();
    EXPECT_EQ(*worker->publicState(), before);
    release();
    EXPECT_EQ(status(settle(*worker)), "complete");
    EXPECT_EQ(callIDs(), Texts{"a"});
}

TEST_F(PrintJob, RecoverOfAWaitingJobWaitsOutItsSavedRetryTime)
{
    const auto where = project();
    const JSON layout = layoutOf({"a"});
    const double retryAt = testing::secondsNow() + 0.4;
    saveJob(where, "waiting", manifestOf({"a"}), layout, {{"next_retry_at", JSON(retryAt)}});
    setCurrent(layout);
    const auto worker = makeWorker(where);
    worker->recover();
    EXPECT_EQ(status(settle(*worker)), "complete");
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_GE(calls().front().time, retryAt - 0.01);
}

TEST_F(PrintJob, ControlWithoutARunningWorker)
{
    const JSON layout = layoutOf({"a"});
    enum class Current { same, other, fails };
    const struct {
        const char* name;
        const char* savedStatus;
        const char* command;
        Current current;
        const char* error;   // or nullptr
        const char* status;  // after control; nullptr: unchanged
        const char* event;
    } cases[] = {
        {"pause paused", "paused", "pause", Current::same, nullptr, nullptr, nullptr},
        {"pause complete", "complete", "pause", Current::same, nullptr, nullptr, nullptr},
        {"pause needs attention", "needs_attention", "pause", Current::same, nullptr, nullptr, nullptr},
        {"unknown command", "queued", "restart", Current::same, nullptr, nullptr, nullptr},
        {"resume moved on", "paused", "resume", Current::other, "The composition changed. Use Prepare print for this version; saved originals will be reused.", nullptr, nullptr},
        {"retry without current", "needs_attention", "retry", Current::fails, "The composition changed. Use Prepare print for this version; saved originals will be reused.", nullptr, nullptr},
        {"resume complete", "complete", "resume", Current::same, nullptr, "queued", "Resuming from saved local files."},
        {"retry needs attention", "needs_attention", "retry", Current::same, nullptr, "queued", "Resuming from saved local files."},
        {"resume pausing after a crash", "pausing", "resume", Current::same, nullptr, "queued", "Resuming from saved local files."},
    };
    script("a", {Step::block});
    for (const auto& c : cases) {
        const auto where = project(c.name);
        saveJob(where, c.savedStatus, manifestOf({"a"}), layout,
                {{"last_error", JSON("earlier")}, {"next_retry_at", JSON(1.5)}});
        setCurrent(c.current == Current::same ? std::optional(layout)
                   : c.current == Current::other ? std::optional(layoutOf({"b"}))
                                                 : std::nullopt);
        const auto worker = makeWorker(where);
        const JSON before = *worker->publicState();
        forgetStates();
        std::optional<JSON> returned;
        EXPECT_EQ(errorOf([&] { returned = worker->control(c.command); }), c.error ? c.error : "(no error)") << c.name;
        if (c.status == nullptr) {
            EXPECT_EQ(*worker->publicState(), before) << c.name;
            EXPECT_TRUE(states().empty()) << c.name;
            EXPECT_FALSE(worker->isRunning()) << c.name;
            if (returned) {
                EXPECT_EQ(*returned, before) << c.name;
            }
            continue;
        }
        ASSERT_TRUE(returned) << c.name;
        EXPECT_EQ((*returned)["status"], JSON(c.status)) << c.name;
        EXPECT_EQ(eventTexts(*returned).back(), c.event) << c.name;
        EXPECT_EQ((*returned)["last_error"], JSON()) << c.name;
        EXPECT_EQ((*returned)["next_retry_at"], JSON()) << c.name;
        EXPECT_TRUE(worker->isRunning()) << c.name;
        worker->stop();
    }
}

TEST_F(PrintJob, ControlOfARunningWorker)
{
    const auto worker = makeWorker();
    script("a", {Step::hang});
    const JSON layout = layoutOf({"a"});
    setCurrent(layout);
    worker->start(manifestOf({"a"}), layout);
    ASSERT_TRUE(callsReach(1));
    ASSERT_TRUE(statusReaches(*worker, "preparing"));

    // Preparing: resume and retry change nothing.
    const auto preparing = worker->publicState();
    EXPECT_EQ(worker->control("resume"), *preparing);
    EXPECT_EQ(worker->control("retry"), *preparing);

    // The photo does not reach a tick, so the worker stays pausing until it does.
    const JSON pausing = worker->control("pause");
    EXPECT_EQ(pausing["status"], JSON("pausing"));
    EXPECT_EQ(pausing["message"], JSON("Pausing the worker…"));
    EXPECT_EQ(eventTexts(pausing).back(), "Pause requested. Saved files will be kept.");
    EXPECT_EQ(errorOf([&] { (void)worker->control("resume"); }), "Wait for the worker to finish pausing.");
    EXPECT_EQ(errorOf([&] { (void)worker->control("retry"); }), "Wait for the worker to finish pausing.");
    EXPECT_EQ(status(worker->publicState()), "pausing");

    // The photo finishes, and the next tick pauses the worker.
    release();
    const auto paused = settle(*worker);
    EXPECT_EQ(status(paused), "paused");
    EXPECT_EQ((*paused)["message"], JSON("Paused — resume whenever you are ready."));
    EXPECT_EQ(eventTexts(*paused).back(), "Worker paused. All saved originals and progress are kept.");
    EXPECT_EQ((*paused)["current"], JSON());
    EXPECT_EQ((*paused)["completed"], JSON(1));
    EXPECT_TRUE(renders().empty());

    EXPECT_EQ(worker->control("resume")["status"], JSON("queued"));
    EXPECT_EQ(status(settle(*worker)), "complete");
}

TEST_F(PrintJob, StopReturnsAtOnceWithoutAWorker)
{
    const auto worker = makeWorker();
    const auto started = std::chrono::steady_clock::now();
    worker->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
}

TEST_F(PrintJob, StopWaitsThreeSecondsAtMostThenTheWorkerSavesForTheNextStart)
{
    const auto worker = makeWorker();
    script("a", {Step::hang});
    worker->start(manifestOf({"a"}), layoutOf({"a"}));
    ASSERT_TRUE(callsReach(1));

    const auto started = std::chrono::steady_clock::now();
    worker->stop();
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(2990));
    EXPECT_LT(waited, std::chrono::milliseconds(3500));
    EXPECT_TRUE(worker->isRunning());

    release();
    const auto state = settle(*worker);
    EXPECT_EQ(status(state), "queued");
    EXPECT_EQ((*state)["message"], JSON("Resume on studio start."));
    EXPECT_EQ(eventTexts(*state).back(), "Progress saved for the next studio start.");
    EXPECT_EQ((*state)["current"], JSON());
    EXPECT_EQ((*state)["next_retry_at"], JSON());
}

TEST_F(PrintJob, AStopWinsOverAPause)
{
    const auto worker = makeWorker();
    script("a", {Step::hang});
    worker->start(manifestOf({"a"}), layoutOf({"a"}));
    ASSERT_TRUE(callsReach(1));
    worker->control("pause");
    // The photo goes on only once the stop has been asked for.
    std::atomic<bool> stopAsked{false};
    std::thread releasing([&] {
        (void)testing::waitUntil([&] { return stopAsked.load(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release();
    });
    stopAsked = true;
    worker->stop();
    releasing.join();
    const auto state = settle(*worker);
    EXPECT_EQ(status(state), "queued");
    EXPECT_EQ(eventTexts(*state).back(), "Progress saved for the next studio start.");
}

}  // namespace
}  // namespace rirazovar
