#pragma once
// A print worker on a scratch project with fake preparation, render and current layout that a test
// scripts photo by photo: succeed, fail in a retryable way, fail for good, block until the tick stops
// them, or hang without ticking until the test lets them go.
#include <pthread.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/imaging/image_files.h"
#include "engine/print/composition_key.h"
#include "engine/print/print_error.h"
#include "engine/print/print_worker.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/json_printing.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace testing {

namespace fs = std::filesystem;

// What the fake preparation does with one call for a photo.
enum class Step {
    succeed,  // returns a result at once
    retry,    // fails with a retryable PrintError
    fail,     // fails with a PrintError that is not retryable
    block,    // calls the tick until it stops the call
    hang,     // ignores the tick until the test releases it, then succeeds
};

inline const std::string retryText =
    "Reading this photo from the Photos library takes too long. The worker will retry automatically.";

inline std::string failText(const std::string& id) { return "Photo " + id + " has no exportable image."; }

inline std::string threadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

inline double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

inline JSON photoRecord(const std::string& id, bool upload = false)
{
    return JSON::object({{"id", JSON(id)}, {"filename", JSON(id + ".jpg")}, {"source_kind", JSON(upload ? "upload" : "apple")}});
}

// A manifest of these photos; the ids in uploads are uploads.
inline JSON manifestOf(const std::vector<std::string>& ids, const std::vector<std::string>& uploads = {})
{
    JSON::Array photos;
    for (const auto& id : uploads)
        photos.push_back(photoRecord(id, true));
    for (const auto& id : ids)
        photos.push_back(photoRecord(id));
    return JSON::object({{"person", JSON("Anna")}, {"photos", JSON(std::move(photos))}});
}

// A layout "layout-1" on A2 with one tile per id, in order.
inline JSON layoutOf(const std::vector<std::string>& ids, const JSON::Object& more = {})
{
    JSON::Array tiles;
    for (const auto& id : ids)
        tiles.push_back(JSON::object({{"id", JSON(id)}, {"w", JSON(100)}}));
    JSON layout = JSON::object({{"id", JSON("layout-1")}, {"paper", JSON("A2")}, {"tiles", JSON(std::move(tiles))}});
    for (const auto& [key, value] : more)
        layout.set(key, value);
    return layout;
}

// Writes the text to the file, making its folder first.
inline void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    writeBytes(path, text);
}

inline std::vector<std::string> eventTexts(const JSON& state)
{
    std::vector<std::string> texts;
    for (const JSON& event : arrayMember(state, "events"))
        texts.push_back(stringMember(event, "message").value_or("?"));
    return texts;
}

inline std::string status(const std::optional<JSON>& state)
{
    return state ? stringMember(*state, "status").value_or("(no status)") : "(no job)";
}

// The EngineError message of a call, "(no error)" when it returns.
template <typename Call>
std::string errorOf(Call call)
{
    try {
        call();
    } catch (const EngineError& error) {
        return error.message;
    }
    return "(no error)";
}

class PrintJobTest : public ::testing::Test {
protected:
    // The folders of one project: a test may make several.
    struct Project {
        fs::path data;
        fs::path output;
    };

    struct Call {
        std::string id;
        std::string thread;
        double time = 0;
    };

    ~PrintJobTest() override
    {
        release();
        for (const auto& worker : workers_) {
            worker->stop();
            waitUntilStopped(*worker);
        }
    }

    [[nodiscard]] Project project(const std::string& name = "project") const
    {
        return {folder / name / "data", folder / name / "output"};
    }

    // A worker on the project with the fakes, millisecond retry waits and a 60 × 40 print. The fixture
    // keeps it, and stops it at the end of the test, unless told not to.
    std::shared_ptr<PrintWorker> makeWorker(const Project& where, bool keep = true)
    {
        auto worker = PrintWorker::create(
            where.data, where.output,
            [this](const JSON& photo, const JSON& layout, const OriginalExporter::Tick& tick) {
                return prepare(photo, layout, tick);
            },
            [this, where](const JSON& manifest, const JSON& layout, const std::string& id) {
                return render(where, manifest, layout, id);
            },
            [this] { return current(); });
        worker->setRetryDelay([](std::int64_t) { return 0.02; });
        worker->setPaperPixels([](const std::string&) { return Engine::Size{60, 40}; });
        worker->setOnStatus([this](const JSON& state) {
            const std::lock_guard guard(lock_);
            states_.push_back(state);
        });
        if (keep)
            workers_.push_back(worker);
        return worker;
    }
    std::shared_ptr<PrintWorker> makeWorker() { return makeWorker(project()); }

    // The steps of the calls for a photo, in order; the last repeats. A photo without steps succeeds.
    void script(const std::string& id, std::vector<Step> steps)
    {
        const std::lock_guard guard(lock_);
        steps_[id] = std::deque<Step>(steps.begin(), steps.end());
    }
    // The warning the successful preparation of the photo gives.
    void warn(const std::string& id, JSON warning)
    {
        const std::lock_guard guard(lock_);
        warnings_[id] = std::move(warning);
    }
    void setCurrent(std::optional<JSON> layout)
    {
        const std::lock_guard guard(lock_);
        currentLayout_ = std::move(layout);
    }
    // The size of the print the fake render writes; none writes no file.
    void setPrintSize(std::optional<Engine::Size> size)
    {
        const std::lock_guard guard(lock_);
        printSize_ = size;
    }
    // Runs at the start of every preparation, outside the fixture's lock.
    void beforeEveryPreparation(std::function<void(const std::string& id)> hook)
    {
        const std::lock_guard guard(lock_);
        before_ = std::move(hook);
    }
    // Runs whenever the worker reads the current layout, on the reading thread, outside the fixture's lock.
    void whenCurrentIsRead(std::function<void()> hook)
    {
        const std::lock_guard guard(lock_);
        onCurrent_ = std::move(hook);
    }
    // Lets every hanging preparation go on.
    void release()
    {
        {
            const std::lock_guard guard(lock_);
            released_ = true;
        }
        changed_.notify_all();
    }

    [[nodiscard]] std::vector<Call> calls() const
    {
        const std::lock_guard guard(lock_);
        return calls_;
    }
    [[nodiscard]] std::vector<std::string> callIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& call : calls())
            ids.push_back(call.id);
        return ids;
    }
    [[nodiscard]] std::vector<Call> renders() const
    {
        const std::lock_guard guard(lock_);
        return renders_;
    }
    [[nodiscard]] std::vector<JSON> states() const
    {
        const std::lock_guard guard(lock_);
        return states_;
    }
    void forgetStates()
    {
        const std::lock_guard guard(lock_);
        states_.clear();
    }

    // Waits (10 s at most) until the condition holds; false when it never did.
    template <typename Condition>
    bool eventually(Condition condition, std::chrono::milliseconds patience = std::chrono::milliseconds(10000))
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool callsReach(std::size_t count)
    {
        return eventually([&] { return calls().size() >= count; });
    }
    bool statusReaches(const PrintWorker& worker, const std::string& wanted)
    {
        return eventually([&] { return status(worker.publicState()) == wanted; });
    }
    // The state once the worker thread has ended.
    std::optional<JSON> settle(const PrintWorker& worker)
    {
        EXPECT_TRUE(waitUntilStopped(worker)) << "the worker is still running";
        return worker.publicState();
    }

    // A record as start makes it, saved with its snapshot, for the tests of a reopened project.
    JSON saveJob(const Project& where, const std::string& jobStatus, const JSON& manifest, const JSON& layout,
                 const JSON::Object& more = {}) const
    {
        JSON::Array selected;
        for (const JSON& photo : arrayMember(manifest, "photos"))
            selected.push_back(*photo["id"]);
        const auto total = static_cast<std::int64_t>(selected.size());
        JSON job = JSON::object({
            {"id", JSON(savedID)},
            {"status", JSON(jobStatus)},
            {"paper", layout["paper"].value_or(JSON("A2"))},
            {"composition_key", JSON(compositionKey(layout))},
            {"selected", JSON(std::move(selected))},
            {"total", JSON(total)},
            {"upload_count", JSON(0)},
            {"apple_photos_count", JSON(total)},
            {"completed", JSON::object()},
            {"attempts", JSON::object()},
            {"current", JSON()},
            {"events", JSON::array()},
            {"created_at", JSON(1700000000.5)},
            {"next_retry_at", JSON()},
            {"last_error", JSON()},
            {"result_url", JSON()},
        });
        for (const auto& [key, value] : more)
            job.set(key, value);
        job.writePythonFile(where.data / "print-job.json");
        JSON::object({{"manifest", manifest}, {"layout", layout}})
            .writePythonFile(where.data / "print-jobs" / savedID / "snapshot.json");
        return job;
    }

    inline static const std::string savedID = "print-0123456789abcdef";

    TemporaryFolder folder;

private:
    bool waitUntilStopped(const PrintWorker& worker)
    {
        return eventually([&] { return !worker.isRunning(); });
    }

    JSON prepare(const JSON& photo, const JSON&, const OriginalExporter::Tick& tick)
    {
        const std::string id = stringMember(photo, "id").value_or("");
        tick();  // a call that a tick stops at once is not counted
        Step step = Step::succeed;
        std::function<void(const std::string&)> before;
        {
            const std::lock_guard guard(lock_);
            calls_.push_back({id, threadName(), secondsNow()});
            if (auto steps = steps_.find(id); steps != steps_.end() && !steps->second.empty()) {
                step = steps->second.front();
                if (steps->second.size() > 1)
                    steps->second.pop_front();
            }
            before = before_;
        }
        if (before)
            before(id);
        switch (step) {
        case Step::succeed: break;
        case Step::retry: throw PrintError::timeout(retryText);
        case Step::fail: throw PrintError::failed(failText(id));
        case Step::block:
            // Until a tick ends it (a stop or pause throws); past the longest wait the photo fails.
            (void)testing::waitUntil([&] {
                tick();
                return false;
            });
            throw PrintError::failed("blocked for longer than a test waits");
        case Step::hang: {
            std::unique_lock guard(lock_);
            (void)changed_.wait_for(guard, testing::longestWait, [this] { return released_; });
            break;
        }
        }
        const std::lock_guard guard(lock_);
        const auto warning = warnings_.find(id);
        return JSON::object({{"warning", warning != warnings_.end() ? warning->second : JSON()},
                             {"bytes", JSON(1000)},
                             {"source_kind", photo["source_kind"].value_or(JSON())}});
    }

    JSON render(const Project& where, const JSON&, const JSON& layout, const std::string& id)
    {
        std::optional<Engine::Size> size;
        {
            const std::lock_guard guard(lock_);
            renders_.push_back({id, threadName(), secondsNow()});
            size = printSize_;
        }
        std::string paper = stringMember(layout, "paper").value_or("A2");
        for (char& c : paper)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string name = "print-" + paper + ".png";
        if (size)
            ImageFiles::save(PillowImage(size->width, size->height, 3,
                                         std::vector<std::uint8_t>(static_cast<std::size_t>(size->width * size->height * 3), 200)),
                             where.output / id / name);
        return JSON::object({{"id", JSON(id)}, {"paper", layout["paper"].value_or(JSON())},
                             {"print", JSON("/output/" + id + "/" + name)}});
    }

    JSON current()
    {
        std::function<void()> hook;
        {
            const std::lock_guard guard(lock_);
            hook = onCurrent_;
        }
        if (hook)
            hook();
        const std::lock_guard guard(lock_);
        if (!currentLayout_)
            throw EngineError("no current layout");
        return *currentLayout_;
    }

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::string, std::deque<Step>> steps_;
    std::map<std::string, JSON> warnings_;
    std::optional<JSON> currentLayout_;
    std::optional<Engine::Size> printSize_ = Engine::Size{60, 40};
    std::function<void(const std::string&)> before_;
    std::function<void()> onCurrent_;
    bool released_ = false;
    std::vector<Call> calls_;
    std::vector<Call> renders_;
    std::vector<JSON> states_;
    std::vector<std::shared_ptr<PrintWorker>> workers_;
};

}  // namespace testing
}  // namespace rirazovar
