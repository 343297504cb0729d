// The worker thread of a print job: rounds of preparation, retry waits, the render step and the
// worker's lifetime, with scripted fakes; and one job end to end on a real project.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/composition/renderer.h"
#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/core/project_lock.h"
#include "engine/imaging/image_header.h"
#include "engine/print/original_exporter.h"
#include "engine/print/print_preparation.h"
#include "engine/print/print_worker.h"
#include "engine/project/poster_tables.h"
#include "tests/engine/print/print_worker_fixture.h"
#include "tests/support/assets.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_fixture.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::eventTexts;
using testing::layoutOf;
using testing::manifestOf;
using testing::Step;
using testing::status;
using Texts = std::vector<std::string>;

class PrintWorkerRun : public testing::PrintJobTest {};

// A member of a member, null where either is missing.
JSON inner(const JSON& value, std::string_view key, std::string_view member)
{
    const auto outer = value[key];
    return outer ? (*outer)[member].value_or(JSON()) : JSON();
}

std::string lastEvent(const std::optional<JSON>& state)
{
    const auto texts = state ? eventTexts(*state) : Texts{};
    return texts.empty() ? "(no event)" : texts.back();
}

TEST_F(PrintWorkerRun, PreparesEveryPhotoOnRoundThreadsThenRendersTheCheckedPrint)
{
    const auto where = project();
    const auto worker = makeWorker(where);
    Texts apple;
    for (int i = 0; i < 12; ++i)
        apple.push_back("a" + std::to_string(i));
    Texts tiles{"u0", "u1"};
    tiles.insert(tiles.end(), apple.begin(), apple.end());
    const JSON layout = layoutOf(tiles);
    setCurrent(layout);
    testing::writeFile(where.output / "current.json", "{}");

    // Each round thread waits in its first photo until all three have one, so the first three calls
    // are the first three photos.
    beforeEveryPreparation([this](const std::string&) { ASSERT_TRUE(callsReach(3)); });
    const std::string id = *worker->start(manifestOf(apple, {"u0", "u1"}), layout)["id"]->asString();
    const auto state = settle(*worker);

    ASSERT_EQ(status(state), "complete") << (*state)["last_error"]->pythonFileText();
    EXPECT_EQ((*state)["completed"], JSON(14));
    EXPECT_EQ((*state)["uploads_completed"], JSON(2));
    EXPECT_EQ((*state)["retry_count"], JSON(0));
    EXPECT_EQ((*state)["message"], JSON("A2 print is ready."));
    EXPECT_EQ((*state)["result_url"], JSON("/output/" + id + "/print-a2.png"));
    EXPECT_EQ((*state)["current"], JSON());
    EXPECT_EQ((*state)["worker_alive"], JSON(false));
    EXPECT_TRUE((*state)["heartbeat_at"]->asDouble());

    // Seventeen events, of which the last twelve are kept.
    const Texts events = eventTexts(*state);
    ASSERT_EQ(events.size(), 12u);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.starts_with("Saved locally: "); }), 10);
    EXPECT_EQ(events[10], "Every selected original is saved. Rendering the print.");
    EXPECT_EQ(events[11], "Print saved locally and ready to download.");

    // Uploads go first; preparation runs on the round threads, the render on the worker thread.
    const auto prepared = calls();
    ASSERT_EQ(prepared.size(), 14u);
    std::set<std::string> first{prepared[0].id, prepared[1].id, prepared[2].id};
    EXPECT_TRUE(first.contains("u0") && first.contains("u1"));
    const std::set<std::string> roundThreads{"print-worker-0", "print-worker-1", "print-worker-2"};
    std::set<std::string> threads;
    for (const auto& call : prepared)
        threads.insert(call.thread);
    EXPECT_EQ(threads, roundThreads);
    ASSERT_EQ(renders().size(), 1u);
    EXPECT_EQ(renders()[0].id, id);
    EXPECT_EQ(renders()[0].thread, "print-worker");

    // The run's layout, also the project's current one: the composition did not change meanwhile.
    const JSON run = JSON::parseFile(where.output / id / "layout.json");
    EXPECT_EQ(run.keys(), (Texts{"id", "paper", "print", "parent", "density", "print_warnings"}));
    EXPECT_EQ(run["parent"], JSON("layout-1"));
    EXPECT_EQ(run["density"], JSON("balanced"));
    EXPECT_EQ(run["print_warnings"], JSON::array());
    EXPECT_EQ(JSON::parseFile(where.output / "current.json"), run);
}

TEST_F(PrintWorkerRun, ARetryableFailureWaitsForTheNextRound)
{
    const auto worker = makeWorker();
    script("a", {Step::retry, Step::succeed});
    worker->start(manifestOf({"a", "b"}), layoutOf({"a", "b"}));
    const auto state = settle(*worker);
    ASSERT_EQ(status(state), "complete");
    EXPECT_EQ((*state)["retry_count"], JSON(1));
    EXPECT_EQ((*state)["last_error"], JSON());
    EXPECT_EQ(callIDs().back(), "a");

    // The failure was shown, then the wait, then the photo was tried again.
    const auto all = states();
    const auto failed = std::find_if(all.begin(), all.end(), [](const JSON& s) { return s["last_error"] == JSON(testing::retryText); });
    ASSERT_NE(failed, all.end());
    const auto waiting = std::find_if(failed, all.end(), [](const JSON& s) { return s["status"] == JSON("waiting"); });
    ASSERT_NE(waiting, all.end());
    EXPECT_EQ(lastEvent(*waiting), "Photos unavailable. Retrying in 0.02 seconds.");
    EXPECT_EQ((*waiting)["message"], JSON("Waiting for the Photos library. Saved originals are safe."));
    EXPECT_EQ((*waiting)["deferred"], JSON(1));
    EXPECT_EQ((*waiting)["in_flight"], JSON(0));
    EXPECT_EQ((*waiting)["current"], JSON());
    EXPECT_EQ((*waiting)["completed"], JSON(1));
    EXPECT_EQ((*waiting)["retry_count"], JSON(1));
    const auto again = std::find_if(waiting, all.end(), [](const JSON& s) { return s["status"] == JSON("preparing"); });
    ASSERT_NE(again, all.end());
    EXPECT_EQ(inner(*again, "current", "id"), JSON("a"));
    EXPECT_EQ(inner(*again, "current", "attempt"), JSON(2));
    EXPECT_EQ((*again)["next_retry_at"], JSON());
}

TEST_F(PrintWorkerRun, TheWaitIsTheSmallestDelayOfTheDeferredPhotosAndARetryEndsIt)
{
    const auto where = project();
    const JSON layout = layoutOf({"a", "b"});
    saveJob(where, "preparing", manifestOf({"a", "b"}), layout, {{"attempts", JSON::parse(R"({"a": 3, "b": 1})")}});
    setCurrent(layout);
    script("a", {Step::retry, Step::succeed});
    script("b", {Step::retry});
    const auto worker = makeWorker(where);
    std::mutex lock;
    std::vector<std::int64_t> asked;
    worker->setRetryDelay([&](std::int64_t attempts) {
        const std::lock_guard guard(lock);
        asked.push_back(attempts);
        return attempts >= 4 ? 7.5 : 30.0;
    });
    worker->recover();

    // a failed for the fourth time (7.5 s), b for the second (30 s).
    ASSERT_TRUE(eventually([&] { return lastEvent(worker->publicState()).starts_with("Photos unavailable"); }));
    const JSON waiting = *worker->publicState();
    EXPECT_EQ(lastEvent(waiting), "Photos unavailable. Retrying in 7.5 seconds.");
    EXPECT_NEAR(*waiting["next_retry_at"]->asDouble() - *waiting["updated_at"]->asDouble(), 7.5, 0.5);
    EXPECT_EQ(waiting["deferred"], JSON(2));
    {
        const std::lock_guard guard(lock);
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, (std::vector<std::int64_t>{2, 4}));
    }

    const JSON retried = worker->control("retry");
    EXPECT_EQ(lastEvent(retried), "Retry requested.");
    EXPECT_NEAR(*retried["next_retry_at"]->asDouble(), testing::secondsNow(), 0.5);
    EXPECT_TRUE(eventually([&] { return calls().size() == 4; }, std::chrono::milliseconds(1500)));

    // Only b is left, after its third failure: 30 s.
    ASSERT_TRUE(eventually([&] { return lastEvent(worker->publicState()) == "Photos unavailable. Retrying in 30 seconds."; }));
    EXPECT_EQ((*worker->publicState())["deferred"], JSON(1));
    worker->control("pause");
    const auto paused = settle(*worker);
    EXPECT_EQ(status(paused), "paused");
    EXPECT_EQ((*paused)["retry_count"], JSON(7));
    EXPECT_EQ((*paused)["completed"], JSON(1));
}

TEST_F(PrintWorkerRun, APauseOrAStopEndsARetryWaitAtOnce)
{
    const struct {
        const char* name;
        bool stop;
        const char* status;
        const char* event;
    } cases[] = {
        {"pause", false, "paused", "Worker paused. All saved originals and progress are kept."},
        {"stop", true, "queued", "Progress saved for the next studio start."},
    };
    script("a", {Step::retry});
    for (const auto& c : cases) {
        const auto worker = makeWorker(project(c.name));
        worker->setRetryDelay([](std::int64_t) { return 30.0; });
        worker->start(manifestOf({"a"}), layoutOf({"a"}));
        ASSERT_TRUE(statusReaches(*worker, "waiting")) << c.name;
        const auto asked = std::chrono::steady_clock::now();
        if (c.stop)
            worker->stop();
        else
            worker->control("pause");
        const auto state = settle(*worker);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1500)) << c.name;
        EXPECT_EQ(status(state), c.status) << c.name;
        EXPECT_EQ(lastEvent(state), c.event) << c.name;
        EXPECT_EQ((*state)["next_retry_at"], JSON()) << c.name;
        EXPECT_EQ((*state)["retry_count"], JSON(1)) << c.name;
    }
}

TEST_F(PrintWorkerRun, APauseDuringARoundKeepsWhatWasSavedAndAResumeChecksIt)
{
    const auto worker = makeWorker();
    worker->setParallelism(1);
    script("b", {Step::block, Step::succeed});
    setCurrent(layoutOf({"a", "b"}));
    worker->start(manifestOf({"a", "b"}), layoutOf({"a", "b"}));
    ASSERT_TRUE(callsReach(2));
    worker->control("pause");
    const auto paused = settle(*worker);
    EXPECT_EQ(status(paused), "paused");
    EXPECT_EQ((*paused)["completed"], JSON(1));
    EXPECT_EQ((*paused)["retry_count"], JSON(0));
    EXPECT_EQ((*paused)["current"], JSON());
    EXPECT_EQ((*paused)["last_error"], JSON());

    forgetStates();
    worker->control("resume");
    EXPECT_EQ(status(settle(*worker)), "complete");
    const auto resumed = states();
    const auto checking = std::find_if(resumed.begin(), resumed.end(), [](const JSON& s) {
        return s["message"] == JSON("Checking saved original…");
    });
    ASSERT_NE(checking, resumed.end());
    EXPECT_EQ(inner(*checking, "current", "id"), JSON("a"));
    EXPECT_EQ(callIDs(), (Texts{"a", "b", "a", "b"}));
}

TEST_F(PrintWorkerRun, AHardFailureStopsTheOtherRoundThreadsWithoutDeferringThem)
{
    const auto worker = makeWorker();
    script("slow1", {Step::block});
    script("slow2", {Step::block});
    script("bad", {Step::fail});
    // Every photo starts only once all three are under way.
    beforeEveryPreparation([this](const std::string&) { ASSERT_TRUE(callsReach(3)); });
    worker->start(manifestOf({"slow1", "slow2", "bad", "later"}), layoutOf({"slow1", "slow2", "bad", "later"}));
    const auto state = settle(*worker);

    EXPECT_EQ(status(state), "needs_attention");
    EXPECT_EQ((*state)["last_error"], JSON(testing::failText("bad")));
    EXPECT_EQ((*state)["message"], JSON("Fix the issue below, then resume."));
    EXPECT_EQ((*state)["retry_count"], JSON(0));
    EXPECT_EQ((*state)["completed"], JSON(0));
    EXPECT_EQ((*state)["next_retry_at"], JSON());
    for (const auto& text : eventTexts(*state))
        EXPECT_FALSE(text.starts_with("Photos unavailable")) << text;
    const auto ids = callIDs();
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), (std::set<std::string>{"slow1", "slow2", "bad"}));
    EXPECT_TRUE(renders().empty());

    // With all three in flight, the last of them to begin said so.
    const auto all = states();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const JSON& s) {
        return s["message"] == JSON("Preparing originals from the Photos library, 3 at a time…");
    }));
}

TEST_F(PrintWorkerRun, ThePrintMustHaveThePapersSizeTurnedLikeTheLayout)
{
    const struct {
        const char* name;
        const char* orientation;
        std::optional<Engine::Size> print;
        bool garbage;  // the file is no PNG
        const char* status;
    } cases[] = {
        {"landscape", "landscape", Engine::Size{60, 40}, false, "complete"},
        {"portrait", "portrait", Engine::Size{40, 60}, false, "complete"},
        {"portrait layout, landscape print", "portrait", Engine::Size{60, 40}, false, "needs_attention"},
        {"landscape layout, portrait print", "landscape", Engine::Size{40, 60}, false, "needs_attention"},
        {"other size", "landscape", Engine::Size{61, 40}, false, "needs_attention"},
        {"no print", "landscape", std::nullopt, false, "needs_attention"},
        {"no PNG", "landscape", std::nullopt, true, "needs_attention"},
    };
    for (const auto& c : cases) {
        const auto where = project(c.name);
        const JSON layout = layoutOf({"a"}, {{"orientation", JSON(c.orientation)}});
        saveJob(where, "paused", manifestOf({"a"}), layout);
        const std::string id = savedID;
        if (c.garbage) {
            fs::create_directories(where.output / id);
            testing::writeJpeg(where.output / id / "print-a2.png", testing::quadrantImage(60, 40));
        }
        setPrintSize(c.print);
        setCurrent(layout);
        const auto worker = makeWorker(where);
        (void)worker->control("resume");
        const auto state = settle(*worker);
        EXPECT_EQ(status(state), c.status) << c.name;
        if (std::string(c.status) == "needs_attention") {
            EXPECT_EQ((*state)["last_error"], JSON("Print dimensions did not match the selected paper.")) << c.name;
            EXPECT_FALSE(fs::exists(where.output / id / "layout.json")) << c.name;
        }
    }
}

TEST_F(PrintWorkerRun, TheMessagesNameThePaperAsStored)
{
    const struct {
        const char* paper;
        const char* rendering;
        const char* ready;
    } cases[] = {
        {"A2", "Rendering A2 at 300 ppi…", "A2 print is ready."},
        {"50x70", "Rendering 50x70 at 300 ppi…", "50x70 print is ready."},
        {"US18x24", "Rendering US18x24 at 300 ppi…", "US18x24 print is ready."},
    };
    for (const auto& c : cases) {
        const auto where = project(c.paper);
        const JSON layout = layoutOf({"a"}, {{"paper", JSON(c.paper)}});
        saveJob(where, "paused", manifestOf({"a"}), layout);
        setCurrent(layout);
        forgetStates();
        const auto worker = makeWorker(where);
        (void)worker->control("resume");
        const auto state = settle(*worker);
        ASSERT_EQ(status(state), "complete") << c.paper;
        EXPECT_EQ((*state)["message"], JSON(c.ready)) << c.paper;
        std::vector<JSON> rendering;
        for (const JSON& reported : states())
            if (status(reported) == "rendering")
                rendering.push_back(reported["message"].value_or(JSON()));
        EXPECT_EQ(rendering, std::vector<JSON>{JSON(c.rendering)}) << c.paper;
    }
}

TEST_F(PrintWorkerRun, TheCurrentLayoutIsReplacedOnlyWhileTheCompositionIsTheSame)
{
    const JSON layout = layoutOf({"a"});
    const struct {
        const char* name;
        std::optional<JSON> current;
        bool replaced;
    } cases[] = {
        {"same composition", layout, true},
        {"moved on", layoutOf({"b"}), false},
        {"no current layout", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto where = project(c.name);
        testing::writeFile(where.output / "current.json", "{\"id\": \"the studio's own\"}");
        setCurrent(c.current);
        const auto worker = makeWorker(where);
        const std::string id = *worker->start(manifestOf({"a"}), layout)["id"]->asString();
        ASSERT_EQ(status(settle(*worker)), "complete") << c.name;
        const JSON current = JSON::parseFile(where.output / "current.json");
        if (c.replaced)
            EXPECT_EQ(current, JSON::parseFile(where.output / id / "layout.json")) << c.name;
        else
            EXPECT_EQ(current, JSON::parse("{\"id\": \"the studio's own\"}")) << c.name;
    }
}

TEST_F(PrintWorkerRun, AnEditPublishedWhileThePrintIsCheckedStaysCurrent)
{
    const auto where = project();
    const fs::path root = where.output.parent_path();
    const JSON layout = layoutOf({"a"});
    const JSON edit = JSON::object({{"id", JSON("the user's last edit")}});
    setCurrent(layout);
    std::mutex guard;
    std::vector<bool> lockHeld;
    std::atomic<bool> published = false;
    std::jthread editor;
    whenCurrentIsRead([&] {
        {
            const std::lock_guard hold(guard);
            lockHeld.push_back(!ProjectLock::tryAcquire(root));
            if (editor.joinable())
                return;
            // An edit publishes its layout under the project's lock, as the studio's actions do.
            editor = std::jthread([&] {
                const ProjectLock lock = ProjectLock::acquire(root);
                edit.writePythonFile(where.output / "current.json");
                published = true;
            });
        }
        // Time for the edit to land between the worker's check and its write, were it not held off.
        (void)eventually([&] { return published.load(); }, std::chrono::milliseconds(300));
    });
    const auto worker = makeWorker(where);
    (void)worker->start(manifestOf({"a"}), layout);
    ASSERT_EQ(status(settle(*worker)), "complete");
    ASSERT_TRUE(eventually([&] { return published.load(); }));

    const std::lock_guard hold(guard);
    EXPECT_EQ(lockHeld, std::vector<bool>{true});
    EXPECT_EQ(JSON::parseFile(where.output / "current.json"), edit);
}

TEST_F(PrintWorkerRun, TheRunLayoutCarriesTheWarningsOfTheSavedPhotosInOrder)
{
    const auto worker = makeWorker();
    worker->setParallelism(1);
    const JSON small = JSON::parse(R"({"id": "a", "effective_ppi": 180, "reason": "Source photo has limited resolution."})");
    const JSON smaller = JSON::parse(R"({"id": "c", "effective_ppi": 90, "reason": "Source photo has limited resolution."})");
    warn("a", small);
    warn("c", smaller);
    const JSON layout = layoutOf({"a", "b", "c"}, {{"density", JSON("detailed")}, {"id", JSON("trial-7")}});
    const std::string id = *worker->start(manifestOf({"a", "b", "c"}), layout)["id"]->asString();
    ASSERT_EQ(status(settle(*worker)), "complete");
    const JSON run = JSON::parseFile(project().output / id / "layout.json");
    EXPECT_EQ(run["print_warnings"], JSON::array({small, smaller}));
    EXPECT_EQ(run["density"], JSON("detailed"));
    EXPECT_EQ(run["parent"], JSON("trial-7"));
}

TEST_F(PrintWorkerRun, ARetryJustBeforeAWaitDoesNotShortenTheNextOne)
{
    const auto worker = makeWorker();
    script("a", {Step::retry});
    worker->setRetryDelay([](std::int64_t) { return 1.0; });
    // The first time the worker starts to wait, the user asks for a retry.
    std::atomic<int> waits{0};
    worker->setOnStatus([&waits, weak = std::weak_ptr<PrintWorker>(worker)](const JSON& state) {
        if (lastEvent(state).starts_with("Photos unavailable") && waits++ == 0)
            if (const auto self = weak.lock())
                (void)self->control("retry");
    });
    worker->start(manifestOf({"a"}), layoutOf({"a"}));
    ASSERT_TRUE(callsReach(3));
    worker->control("pause");
    settle(*worker);

    const auto made = calls();
    EXPECT_LT(made[1].time - made[0].time, 0.7) << "the retry ended the first wait";
    EXPECT_GE(made[2].time - made[1].time, 0.95) << "the second wait was cut short";
}

TEST_F(PrintWorkerRun, TheThreadKeepsTheWorkerAliveUntilItsRunEnds)
{
    const auto where = project();
    auto worker = makeWorker(where, false);
    script("a", {Step::hang});
    worker->start(manifestOf({"a"}), layoutOf({"a"}));
    ASSERT_TRUE(callsReach(1));

    const std::weak_ptr<PrintWorker> weak = worker;
    worker.reset();
    EXPECT_FALSE(weak.expired());
    release();
    EXPECT_TRUE(eventually([&] { return weak.expired(); }));
    EXPECT_EQ(JSON::parseFile(where.data / "print-job.json")["status"], JSON("complete"));
}

// Pause, resume and stop in quick succession, with workers made again from the saved job: no deadlock,
// no thread left behind, and the job always ends in a state it can resume from.
TEST_F(PrintWorkerRun, PauseResumeAndStopOverAndOver)
{
    const auto where = project();
    const Texts ids{"a", "b", "c", "d", "e"};
    const JSON layout = layoutOf(ids);
    setCurrent(layout);
    script("b", {Step::retry, Step::succeed, Step::retry});
    script("d", {Step::block});
    for (int round = 0; round < 4; ++round) {
        const auto worker = makeWorker(where, false);
        worker->setRetryDelay([](std::int64_t) { return 0.005; });
        if (round == 0)
            worker->start(manifestOf(ids), layout);
        else
            worker->recover();
        for (int turn = 0; turn < 12; ++turn) {
            if (turn % 3 == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(turn));
            (void)worker->control("pause");
            if (turn % 2 == 0) {
                ASSERT_TRUE(eventually([&] { return !worker->isRunning(); })) << round << "/" << turn;
            }
            try {
                (void)worker->control(turn % 4 == 3 ? "retry" : "resume");
            } catch (const EngineError& error) {
                EXPECT_EQ(error.message, "Wait for the worker to finish pausing.") << round << "/" << turn;
            }
            if (turn % 5 == 4) {
                worker->stop();
                ASSERT_FALSE(worker->isRunning()) << round << "/" << turn;
                // Queued when the stop found the worker running, paused when a pause had ended it.
                const auto stopped = status(worker->publicState());
                EXPECT_TRUE(stopped == "queued" || stopped == "paused") << round << "/" << turn << ": " << stopped;
                (void)worker->control("resume");
            }
        }
        worker->stop();
        ASSERT_FALSE(worker->isRunning()) << round;
        const auto saved = JSON::parseFile(where.data / "print-job.json");
        EXPECT_TRUE(saved["status"] == JSON("queued") || saved["status"] == JSON("paused")) << saved.pythonFileText();
    }
}

// An exporter that gives every photo a square original of the photo's own colour.
class SquareOriginals : public OriginalExporter {
public:
    std::vector<fs::path> exportOriginal(const std::string& uuid, const fs::path& into, const Tick& tick) const override
    {
        tick();
        const auto file = into / (uuid + ".jpg");
        testing::writeJpeg(file, testing::ProjectFixture::tileImage(static_cast<std::int64_t>(uuid.back()), 240));
        return {file};
    }
};

TEST(PrintWorkerEndToEnd, PreparesTheProjectsOriginalsAndRendersItsA3Print)
{
    const testing::ProjectFixture project;
    const auto data = project.root() / "data";
    const auto output = project.root() / "output";
    Renderer::Options preview;
    preview.paper = "A3";
    const JSON layout = Renderer::render(project.store(), testing::assetsFolder(), project.manifest(), preview);

    const PrintPreparation preparation(data, std::make_shared<SquareOriginals>());
    const auto worker = PrintWorker::create(
        data, output,
        [&](const JSON& photo, const JSON& onLayout, const OriginalExporter::Tick& tick) {
            return preparation.prepare(photo, onLayout, tick);
        },
        [&](const JSON& manifest, const JSON& jobLayout, const std::string& id) {
            auto options = Renderer::Options::reproducing(jobLayout, id, true);
            options.publish = false;  // the worker decides whether the print becomes the current layout
            return Renderer::render(project.store(), testing::assetsFolder(), manifest, options);
        },
        [&] { return JSON::parseFile(output / "current.json"); });

    const std::string id = *worker->start(project.manifest(), layout)["id"]->asString();
    ASSERT_TRUE([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (worker->isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !worker->isRunning();
    }());
    const JSON state = *worker->publicState();
    ASSERT_EQ(state["status"], JSON("complete")) << state.pythonFileText();

    std::set<std::string> placed;
    for (const JSON& tile : *layout["tiles"]->asArray())
        placed.insert(*tile["id"]->asString());
    EXPECT_EQ(state["completed"], JSON(static_cast<std::int64_t>(placed.size())));
    for (const auto& photo : placed)
        EXPECT_TRUE(fs::exists(data / "print_tiles" / (photo + ".json"))) << photo;
    EXPECT_EQ(state["result_url"], JSON("/output/" + id + "/print-a3.png"));

    const auto facts = ImageHeader::probe(fileContents(output / id / "print-a3.png"));
    ASSERT_TRUE(facts);
    EXPECT_EQ((Engine::Size{facts->width, facts->height}), Engine::paperPixels("A3", 300, false));
    const JSON run = JSON::parseFile(output / id / "layout.json");
    EXPECT_EQ(run["parent"], layout["id"]);
    EXPECT_EQ(JSON::parseFile(output / "current.json"), run);
}

}  // namespace
}  // namespace rirazovar
