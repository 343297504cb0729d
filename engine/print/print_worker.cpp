#include "engine/print/print_worker.h"

#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <fstream>
#include <limits>
#include <set>
#include <utility>

#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/project_lock.h"
#include "engine/core/python_float.h"
#include "engine/core/random_key.h"
#include "engine/core/utf8.h"
#include "engine/print/composition_key.h"
#include "engine/print/print_error.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view jobPrefix = "print-";
// Layouts name their files inside the project's output folder by this prefix.
constexpr std::string_view outputPrefix = "/output/";
constexpr std::size_t jobDigits = 16;
constexpr std::size_t eventLimit = 12;
constexpr double workerPrintPPI = 300.0;
constexpr auto stopPatience = std::chrono::milliseconds(3000);
constexpr auto stopPoll = std::chrono::milliseconds(10);
// The longest a retry wait sleeps before it looks at the clock and the flags again.
constexpr double waitSlice = 1.0;

// A job in one of these is meant to be moving.
constexpr std::array<std::string_view, 5> activeStatuses{"queued", "preparing", "waiting", "rendering", "pausing"};

bool isActive(std::string_view status)
{
    return std::find(activeStatuses.begin(), activeStatuses.end(), status) != activeStatuses.end();
}

double secondsSince1970()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

JSON memberOrEmptyObject(const JSON& value, std::string_view key)
{
    const JSON* member = value.find(key);
    return member != nullptr ? *member : JSON::object();
}

// The paper a job is printed on: the document's paper text, "A2" without one.
std::string paperOf(const JSON& document)
{
    return stringMember(document, "paper").value_or("A2");
}

// Only the engine's own papers name a print file, so that no outside text becomes part of a path.
std::optional<fs::path> printFile(const fs::path& output, const std::string& id, const std::string& paper)
{
    if (!Engine::paper(paper) || !PrintWorker::isJobID(id))
        return std::nullopt;
    return output / id / ("print-" + UTF8::asciiLowercased(paper) + ".png");
}

// A layout's "print" names a file inside the output folder that is there.
bool namesPresentFile(const JSON& layout, const fs::path& output)
{
    const auto print = stringMember(layout, "print");
    if (!print || !print->starts_with(outputPrefix))
        return false;
    const auto file = confinedRelativePath(output, std::string_view(*print).substr(outputPrefix.size()));
    std::error_code unknown;
    return file && fs::is_regular_file(*file, unknown);
}

// The manifest's photos by their "id" text (the empty text for a photo without one); of photos that
// share an id the first is kept.
PrintWorker::Photos indexPhotos(const JSON& manifest)
{
    PrintWorker::Photos photos;
    for (const JSON& photo : arrayMember(manifest, "photos"))
        photos.try_emplace(stringMember(photo, "id").value_or(""), photo);
    return photos;
}

void nameThisThread(const std::string& name)
{
    // Linux keeps 15 bytes of a thread's name.
    (void)pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

// The width and height a PNG file's header states, read without decoding a pixel: the signature and
// the first chunk, which must be an intact IHDR. None for anything else.
std::optional<Engine::Size> pngSize(const fs::path& file)
{
    static constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::array<unsigned char, 33> header{};  // signature, length, "IHDR", 13 bytes of data, CRC
    std::ifstream input(file, std::ios::binary);
    if (!input.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size())))
        return std::nullopt;
    if (!std::equal(signature.begin(), signature.end(), header.begin()) || bigEndian32(&header[8]) != 13 ||
        std::memcmp(&header[12], "IHDR", 4) != 0 || crc32(0, &header[12], 17) != bigEndian32(&header[29]))
        return std::nullopt;
    const std::uint32_t width = bigEndian32(&header[16]), height = bigEndian32(&header[20]);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return std::nullopt;
    return Engine::Size{width, height};
}

}  // namespace

// One round of parallel preparation, shared by the round's threads; every field under lock.
class PrintWorker::Round {
public:
    explicit Round(const std::vector<std::string>& ids) : queue(ids.begin(), ids.end()) {}

    // The next id to prepare, counted in flight; none once the queue is empty or the round ends.
    std::optional<std::string> next()
    {
        const std::lock_guard guard(lock);
        if (failure || interrupted || queue.empty())
            return std::nullopt;
        std::string id = std::move(queue.front());
        queue.pop_front();
        ++inFlight;
        return id;
    }

    // Keeps the round's first failure that is not retryable; next() gives nothing from then on.
    void fail(std::exception_ptr error)
    {
        const std::lock_guard guard(lock);
        if (!failure)
            failure = std::move(error);
    }

    std::mutex lock;
    std::deque<std::string> queue;
    std::vector<std::string> deferred;
    std::exception_ptr failure;  // the first failure that is not retryable
    bool interrupted = false;
    std::int64_t inFlight = 0;
};

// ---- The record and the studio's operations ------------------------------------------------------

std::shared_ptr<PrintWorker> PrintWorker::create(fs::path data, fs::path output, Prepare prepare, Render render,
                                                 Current current)
{
    return std::make_shared<PrintWorker>(Key(), std::move(data), std::move(output), std::move(prepare),
                                         std::move(render), std::move(current));
}

PrintWorker::PrintWorker(Key, fs::path data, fs::path output, Prepare prepare, Render render, Current current)
    : data_(std::move(data)),
      output_(std::move(output)),
      prepare_(std::move(prepare)),
      render_(std::move(render)),
      current_(std::move(current)),
      retryDelay_(defaultRetryDelay),
      paperPixels_([](const std::string& paper) { return Engine::paperPixels(paper, workerPrintPPI, false); })
{
    load();
}

PrintWorker::~PrintWorker()
{
    // The worker thread holds the worker while it runs, so it is either done with it or never got it;
    // when its own last hold ends the worker, the thread is this one and finishes on its own.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

void PrintWorker::setOnStatus(OnStatus onStatus)
{
    const std::lock_guard guard(lock_);
    onStatus_ = std::move(onStatus);
}

void PrintWorker::setRetryDelay(RetryDelay retryDelay)
{
    const std::lock_guard guard(lock_);
    retryDelay_ = std::move(retryDelay);
}

void PrintWorker::setPaperPixels(PaperPixels paperPixels)
{
    const std::lock_guard guard(lock_);
    paperPixels_ = std::move(paperPixels);
}

void PrintWorker::setParallelism(std::int64_t parallelism)
{
    const std::lock_guard guard(lock_);
    parallelism_ = parallelism;
}

double PrintWorker::defaultRetryDelay(std::int64_t attempts)
{
    return std::min(std::ldexp(15.0, static_cast<int>(std::min<std::int64_t>(attempts - 1, 5))), 300.0);
}

std::string PrintWorker::secondsText(double seconds)
{
    if (std::isfinite(seconds) && seconds == std::trunc(seconds) && std::abs(seconds) < 1e15)
        return std::to_string(static_cast<std::int64_t>(seconds));
    return PythonFloat::repr(seconds);
}

bool PrintWorker::isJobID(std::string_view id)
{
    return id.size() == jobPrefix.size() + jobDigits && id.starts_with(jobPrefix) &&
           std::all_of(id.begin() + static_cast<std::ptrdiff_t>(jobPrefix.size()), id.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void PrintWorker::load()
{
    JSON saved;
    try {
        saved = JSON::parseFile(data_ / "print-job.json");
    } catch (const std::exception&) {
        return;  // a missing, unreadable or broken job file means there is no job
    }
    // The id names the job's folders: a record whose id could name another place is no job.
    const auto id = stringMember(saved, "id");
    if (!id || !isJobID(*id))
        return;
    JSON record = saved;
    if (saved.find("manifest") == nullptr) {
        try {
            record = saved.merging(JSON::parseFile(data_ / "print-jobs" / *id / "snapshot.json"));
        } catch (const std::exception&) {
            // without its snapshot the job has no manifest and layout; it can still be shown and replaced
        }
        if (stringMember(record, "id") != id)
            return;
    }
    // A recorded key is made again from the job's own layout, as keys are made now: a job saved while
    // they were made otherwise still matches its poster, and one of another poster still does not.
    const JSON* layout = record.find("layout");
    if (stringMember(record, "composition_key") && layout != nullptr && layout->kind() == JSON::Kind::object)
        record.set("composition_key", JSON(compositionKey(*layout)));
    record_ = std::move(record);
}

void PrintWorker::saveJob() const
{
    JSON job = *record_;
    job.remove("manifest");
    job.remove("layout");
    try {
        job.writePythonFile(data_ / "print-job.json");
    } catch (const std::exception&) {
        // Ignored: the record in memory stays right, and the next change writes the whole file again.
    }
}

std::optional<JSON> PrintWorker::publicState() const
{
    const std::lock_guard guard(lock_);
    return publicStateLocked();
}

std::optional<JSON> PrintWorker::publicStateLocked() const
{
    if (!record_)
        return std::nullopt;
    const JSON& record = *record_;
    JSON::Object state;
    for (const char* key : {"id", "status", "paper", "total", "upload_count", "apple_photos_count", "current",
                            "in_flight", "deferred", "last_error", "next_retry_at", "created_at", "updated_at",
                            "result_url", "events", "message"})
        state.emplace_back(key, memberOrNull(record, key));

    std::int64_t completed = 0, uploads = 0;
    if (const JSON* saved = record.find("completed")) {
        for (const auto& [id, result] : saved->asObject().value_or({})) {
            ++completed;
            if (stringMember(result, "source_kind") == "upload")
                ++uploads;
        }
    }
    std::int64_t retries = 0;
    if (const JSON* attempts = record.find("attempts")) {
        for (const auto& [id, count] : attempts->asObject().value_or({}))
            retries += count.asInt().value_or(0);
    }
    state.emplace_back("completed", JSON(completed));
    state.emplace_back("uploads_completed", JSON(uploads));
    state.emplace_back("retry_count", JSON(retries));
    state.emplace_back("worker_alive", JSON(running_));
    state.emplace_back("heartbeat_at", JSON::orNull(heartbeat_));
    const JSON* layout = record.find("layout");
    state.emplace_back("source_layout_id", layout != nullptr ? memberOrNull(*layout, "id") : JSON());
    // Which poster the job prints, for the window to tell a print of the poster on screen from one of
    // an earlier version.
    state.emplace_back("composition_key", memberOrNull(record, "composition_key"));
    return JSON(std::move(state));
}

bool PrintWorker::isRunning() const
{
    const std::lock_guard guard(lock_);
    return running_;
}

void PrintWorker::update(std::optional<std::string> event, JSON::Object fields)
{
    JSON state;
    OnStatus onStatus;
    {
        const std::lock_guard guard(lock_);
        if (!record_)
            return;
        for (auto& [key, value] : fields)
            record_->set(key, std::move(value));
        const double now = secondsSince1970();
        record_->set("updated_at", JSON(now));
        heartbeat_ = now;
        if (event) {
            JSON::Array events;
            if (const JSON* saved = record_->find("events"))
                for (const JSON& entry : saved->asArray().value_or({}))
                    events.push_back(entry);
            events.push_back(JSON::object({{"time", JSON(now)}, {"message", JSON(std::move(*event))}}));
            if (events.size() > eventLimit)
                events.erase(events.begin(), events.end() - static_cast<std::ptrdiff_t>(eventLimit));
            record_->set("events", JSON(std::move(events)));
        }
        saveJob();
        state = *publicStateLocked();
        onStatus = onStatus_;
    }
    // Outside this call's hold on the lock; start, recover and control may still hold theirs.
    if (onStatus)
        onStatus(state);
}

std::optional<std::string> PrintWorker::currentKey() const
{
    try {
        return compositionKey(current_());
    } catch (const std::exception&) {
        return std::nullopt;  // no current layout to compare with
    }
}

bool PrintWorker::currentMatches() const
{
    return currentKey() == stringMember(*record_, "composition_key");
}

void PrintWorker::wake()
{
    {
        const std::lock_guard guard(wakeMutex_);
        woken_ = true;
    }
    wakeCondition_.notify_all();
}

JSON PrintWorker::start(const JSON& manifest, const JSON& layout)
{
    const std::lock_guard guard(lock_);
    if (running_)
        throw EngineError(localized("The print worker is already running."));
    const std::string key = compositionKey(layout);

    // The saved job of this composition resumes on its own manifest and layout; one that lost them
    // (its snapshot gone) is replaced like a job of another composition.
    if (record_ && stringMember(*record_, "composition_key") == key && record_->find("manifest") != nullptr) {
        const auto print = printFile(output_, stringMember(*record_, "id").value_or(""), paperOf(layout));
        std::error_code unknown;
        const bool printed = stringMember(*record_, "status") == "complete" && print && fs::is_regular_file(*print, unknown);
        if (!printed) {
            update(localized("Resuming saved print preparation."),
                   {{"status", "queued"}, {"next_retry_at", nullptr}, {"last_error", nullptr}});
            launch();
        }
        return *publicStateLocked();
    }

    if (record_) {
        if (const auto oldID = stringMember(*record_, "id"))
            record_->writePythonFile(data_ / "print-jobs" / *oldID / "job.json");
    }

    const Photos photos = indexPhotos(manifest);
    std::vector<std::string> tileIDs;
    std::set<std::string, std::less<>> seen;
    for (const JSON& tile : arrayMember(layout, "tiles")) {
        if (auto id = stringMember(tile, "id"); id && seen.insert(*id).second)
            tileIDs.push_back(std::move(*id));
    }
    // Uploads first: they need no export and are ready at once.
    std::vector<std::string> selected, others;
    for (auto& id : tileIDs) {
        const auto photo = photos.find(id);
        if (photo != photos.end() && stringMember(photo->second, "source_kind") == "upload")
            selected.push_back(std::move(id));
        else
            others.push_back(std::move(id));
    }
    const auto uploads = static_cast<std::int64_t>(selected.size());
    selected.insert(selected.end(), others.begin(), others.end());
    JSON::Array kept;
    for (const auto& id : selected) {
        if (const auto photo = photos.find(id); photo != photos.end())
            kept.push_back(photo->second);
    }
    JSON reduced = manifest;
    reduced.set("photos", JSON(std::move(kept)));

    const std::string id = std::string(jobPrefix) + randomHexKey().substr(0, jobDigits);
    const auto total = static_cast<std::int64_t>(selected.size());
    const JSON* paper = layout.find("paper");
    JSON record = JSON::object({
        {"id", JSON(id)},
        {"status", JSON("queued")},
        {"paper", paper != nullptr ? *paper : JSON("A2")},
        {"composition_key", JSON(key)},
        {"layout", layout},
        {"manifest", reduced},
        {"selected", JSON::strings(selected)},
        {"total", JSON(total)},
        {"upload_count", JSON(uploads)},
        {"apple_photos_count", JSON(total - uploads)},
        {"completed", JSON::object()},
        {"attempts", JSON::object()},
        {"current", JSON()},
        {"events", JSON::array()},
        {"created_at", JSON(secondsSince1970())},
        {"next_retry_at", JSON()},
        {"last_error", JSON()},
        {"result_url", JSON()},
    });
    // The new job replaces the old one only once its snapshot is saved: a failure here keeps the old
    // job and starts nothing.
    JSON::object({{"manifest", reduced}, {"layout", layout}}).writePythonFile(data_ / "print-jobs" / id / "snapshot.json");
    record_ = std::move(record);
    update(localized("Print preparation saved. Originals will stay on this computer."),
           {{"message", localized("Starting print preparation…")}});
    launch();
    return *publicStateLocked();
}

void PrintWorker::recover()
{
    const std::lock_guard guard(lock_);
    // A worker that already runs (started before the recovery) is left alone: one job, one thread.
    if (!record_ || running_)
        return;
    const auto status = stringMember(*record_, "status");
    if (!status || !isActive(*status))
        return;
    if (*status == "pausing") {
        update(localized("Pause preserved after restart."),
               {{"status", "paused"}, {"current", nullptr}, {"next_retry_at", nullptr}});
        return;
    }
    if (currentMatches()) {
        update(localized("Studio restarted. Resuming from saved local files."), {{"status", "queued"}, {"current", nullptr}});
        launch();
    } else {
        update(localized("Composition changed. Prepare a new print to use the latest layout."),
               {{"status", "needs_attention"}});
    }
}

JSON PrintWorker::control(std::string_view command)
{
    const std::lock_guard guard(lock_);
    if (!record_)
        throw EngineError(localized("Prepare a print first."));
    const std::string status = stringMember(*record_, "status").value_or("");

    if (command == "pause") {
        if (isActive(status)) {
            pauseRequested_ = true;
            wake();
            update(localized("Pause requested. Saved files will be kept."),
                   {{"status", "pausing"}, {"message", localized("Pausing the worker…")}});
        }
    } else if (command == "resume" || command == "retry") {
        if (!running_) {
            if (!currentMatches())
                throw EngineError(
                    localized("The composition changed. Use Prepare print for this version; saved originals will be reused."));
            update(localized("Resuming from saved local files."),
                   {{"status", "queued"}, {"next_retry_at", nullptr}, {"last_error", nullptr}});
            launch();
        } else if (status == "waiting") {
            update(localized("Retry requested."), {{"next_retry_at", JSON(secondsSince1970())}});
            wake();
        } else if (status == "pausing") {
            throw EngineError(localized("Wait for the worker to finish pausing."));
        }
    }
    return *publicStateLocked();
}

void PrintWorker::stop()
{
    {
        const std::lock_guard guard(lock_);
        if (!running_)
            return;
        stopping_ = true;
        pauseRequested_ = true;
    }
    wake();
    const auto deadline = std::chrono::steady_clock::now() + stopPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!isRunning())
            return;
        std::this_thread::sleep_for(stopPoll);
    }
    // The thread is not killed: it stops at its next tick, keeping the worker alive until then.
}

bool PrintWorker::attachPrint()
{
    std::string id, key;
    {
        const std::lock_guard guard(lock_);
        if (!record_ || running_ || stringMember(*record_, "status") != "complete")
            return false;
        auto jobID = stringMember(*record_, "id");
        auto jobKey = stringMember(*record_, "composition_key");
        if (!jobID || !jobKey)
            return false;
        id = std::move(*jobID);
        key = std::move(*jobKey);
    }
    // Read, checked and written under the project's lock, as edits publish theirs.
    const ProjectLock projectLock = ProjectLock::acquire(output_.parent_path());
    JSON layout;
    try {
        layout = current_();
    } catch (const std::exception&) {
        return false;  // no current layout to give the print to
    }
    if (namesPresentFile(layout, output_) || compositionKey(layout) != key)
        return false;
    const auto print = printFile(output_, id, paperOf(layout));
    if (!print)
        return false;
    // The print is named only as the layout's readers will take it, or every call would write the layout
    // again and answer that it named the print: the file must be there inside the output folder with
    // every link resolved, and the layout must read as naming it (of a member written twice, reading
    // takes the last pair while setting changes the first).
    const std::string named = std::string(outputPrefix) + id + "/" + print->filename().string();
    layout.set("print", named);
    if (stringMember(layout, "print") != named || !namesPresentFile(layout, output_))
        return false;
    layout.writePythonFile(output_ / "current.json");
    return true;
}

void PrintWorker::launch()
{
    stopping_ = false;
    pauseRequested_ = false;
    {
        const std::lock_guard guard(wakeMutex_);
        woken_ = false;
    }
    // The last run has ended (running_ is clear), so its thread is at most returning.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    running_ = true;
    try {
        thread_ = std::thread([weak = weak_from_this()] {
            nameThisThread("print-worker");
            if (const auto worker = weak.lock())
                worker->run();
        });
    } catch (...) {
        running_ = false;
        throw;
    }
}

// ---- The worker thread ---------------------------------------------------------------------------

void PrintWorker::run()
{
    JSON job;
    {
        const std::lock_guard guard(lock_);
        if (record_)
            job = *record_;
    }
    std::exception_ptr failure;
    try {
        const JSON manifest = memberOrEmptyObject(job, "manifest");
        const JSON layout = memberOrEmptyObject(job, "layout");
        const Photos photos = indexPhotos(manifest);

        waitForRetry();  // a job saved during a retry wait waits for the rest of it first
        std::vector<std::string> pending;
        for (const JSON& id : arrayMember(job, "selected")) {
            if (auto text = id.asString())
                pending.push_back(std::move(*text));
        }
        while (!pending.empty()) {
            checkpoint();
            auto deferred = runRound(pending, photos, layout);
            if (deferred.empty())
                break;
            std::vector<std::int64_t> counts;
            RetryDelay retryDelay;
            {
                const std::lock_guard guard(lock_);
                const JSON attempts = memberOrEmptyObject(*record_, "attempts");
                for (const auto& id : deferred)
                    counts.push_back(integerMember(attempts, id).value_or(1));
                retryDelay = retryDelay_;
            }
            double wait = std::numeric_limits<double>::infinity();
            for (const auto count : counts)
                wait = std::min(wait, retryDelay(count));
            update(localizedCount("Photos unavailable. Retrying in %@ seconds.", wait, {secondsText(wait)}),
                   {{"status", "waiting"},
                    {"current", nullptr},
                    {"in_flight", JSON(0)},
                    {"deferred", JSON(static_cast<std::int64_t>(deferred.size()))},
                    {"next_retry_at", JSON(secondsSince1970() + wait)},
                    {"message", localized("Waiting for the Photos library. Saved originals are safe.")}});
            waitForRetry();
            pending = std::move(deferred);
        }
        checkpoint();
        renderPrint(job, manifest, layout);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        if (failure)
            endRun(failure);
    } catch (...) {
        // Only onStatus can fail here, and nothing above this thread could hear of it; the record,
        // saved before onStatus was called, already says how the run ended.
    }
    const std::lock_guard guard(lock_);
    running_ = false;
}

void PrintWorker::endRun(const std::exception_ptr& failure)
{
    const auto needsAttention = [this](const std::string& text) {
        update(localized("The worker needs attention. Saved originals are kept."),
               {{"status", "needs_attention"},
                {"last_error", JSON(text)},
                {"next_retry_at", nullptr},
                {"message", localized("Fix the issue below, then resume.")}});
    };
    try {
        std::rethrow_exception(failure);
    } catch (const PrintError& error) {
        if (error.kind() != PrintError::Kind::interrupted) {
            needsAttention(error.message());
            return;
        }
        bool stopping = false;
        {
            const std::lock_guard guard(lock_);
            stopping = stopping_;
        }
        // A stop wins over a pause: the job resumes at the next studio start.
        if (stopping)
            update(localized("Progress saved for the next studio start."),
                   {{"status", "queued"},
                    {"current", nullptr},
                    {"next_retry_at", nullptr},
                    {"message", localized("Resume on studio start.")}});
        else
            update(localized("Worker paused. All saved originals and progress are kept."),
                   {{"status", "paused"},
                    {"current", nullptr},
                    {"next_retry_at", nullptr},
                    {"message", localized("Paused — resume whenever you are ready.")}});
    } catch (const std::exception& error) {
        needsAttention(error.what());
    } catch (...) {
        needsAttention(localized("An unexpected error stopped the worker."));
    }
}

void PrintWorker::checkpoint()
{
    const std::lock_guard guard(lock_);
    heartbeat_ = secondsSince1970();
    if (pauseRequested_ || abortRound_)
        throw PrintError::interrupted();
}

void PrintWorker::waitForRetry()
{
    {
        // A wake-up left from before this wait (a retry that came just as the last wait ended) must not
        // cut this one short. A pause or stop that comes from now on is seen by the tick below.
        const std::lock_guard guard(wakeMutex_);
        woken_ = false;
    }
    for (;;) {
        std::optional<double> retryAt;
        {
            const std::lock_guard guard(lock_);
            if (record_)
                if (const JSON* member = record_->find("next_retry_at"))
                    retryAt = member->asDouble();
        }
        if (!retryAt || std::isnan(*retryAt))
            return;
        const double remaining = *retryAt - secondsSince1970();
        if (!(remaining > 0))
            return;
        checkpoint();
        std::unique_lock guard(wakeMutex_);
        if (std::exchange(woken_, false))
            return;
        wakeCondition_.wait_for(guard, std::chrono::duration<double>(std::min(remaining, waitSlice)));
        if (std::exchange(woken_, false))
            return;
    }
}

std::vector<std::string> PrintWorker::runRound(const std::vector<std::string>& ids, const Photos& photos,
                                               const JSON& layout)
{
    Round round(ids);
    std::int64_t parallelism = 1;
    {
        const std::lock_guard guard(lock_);
        parallelism = parallelism_;
        abortRound_ = false;
    }
    const auto count = std::max<std::int64_t>(std::min(static_cast<std::int64_t>(ids.size()), parallelism), 1);
    std::vector<std::thread> threads;
    for (std::int64_t index = 0; index < count; ++index) {
        try {
            threads.emplace_back([this, &round, &photos, &layout, index] {
                nameThisThread("print-worker-" + std::to_string(index));
                try {
                    work(round, photos, layout);
                } catch (...) {
                    // Only the record's writer can fail outside a preparation: that ends the round too.
                    failRound(round, std::current_exception());
                }
            });
        } catch (...) {
            // No thread could be made: the threads already started stop at their next tick.
            failRound(round, std::current_exception());
            break;
        }
    }
    for (auto& thread : threads)
        thread.join();
    {
        const std::lock_guard guard(lock_);
        abortRound_ = false;
    }

    const std::lock_guard guard(round.lock);
    if (round.failure)
        std::rethrow_exception(round.failure);
    if (round.interrupted)
        throw PrintError::interrupted();
    std::vector<std::string> deferred;
    for (const auto& id : ids) {
        if (std::find(round.deferred.begin(), round.deferred.end(), id) != round.deferred.end())
            deferred.push_back(id);
    }
    return deferred;
}

void PrintWorker::failRound(Round& round, std::exception_ptr failure)
{
    round.fail(std::move(failure));
    const std::lock_guard guard(lock_);
    abortRound_ = true;
}

void PrintWorker::work(Round& round, const Photos& photos, const JSON& layout)
{
    // Ends this thread's part of the round for good, and with it the round.
    const auto fail = [&](std::exception_ptr failure) {
        {
            const std::lock_guard guard(round.lock);
            --round.inFlight;
        }
        failRound(round, std::move(failure));
    };
    // A photo that failed is no longer saved until it succeeds again.
    const auto forget = [&](const std::string& id) {
        const std::lock_guard guard(lock_);
        JSON completed = memberOrEmptyObject(*record_, "completed");
        completed.remove(id);
        record_->set("completed", std::move(completed));
    };

    while (const auto id = round.next()) {
        const auto found = photos.find(*id);
        if (found == photos.end()) {
            // Skipping it could print whatever tile an older job left for this id.
            forget(*id);
            fail(std::make_exception_ptr(PrintError::failed(
                localized("The photo “%@” is missing from this print job. Replace this photo in the mosaic, then "
                          "prepare the print again.",
                          {*id}))));
            return;
        }
        const JSON& photo = found->second;
        std::int64_t prior = 0;
        bool saved = false;
        {
            const std::lock_guard guard(lock_);
            prior = integerMember(memberOrEmptyObject(*record_, "attempts"), *id).value_or(0);
            const JSON* completed = record_->find("completed");
            saved = completed != nullptr && completed->find(*id) != nullptr;
        }
        std::int64_t inFlight = 0;
        {
            const std::lock_guard guard(round.lock);
            inFlight = round.inFlight;
        }
        const bool upload = stringMember(photo, "source_kind") == "upload";
        std::string message;
        if (saved)
            message = localized("Checking saved original…");
        else if (upload)
            message = localized("Preparing a saved upload…");
        else if (inFlight > 1)
            message = localized("Preparing originals from the Photos library, %lld at a time…", {std::to_string(inFlight)});
        else
            message = localized("Preparing an original from the Photos library…");
        update(std::nullopt, {{"status", "preparing"},
                              {"current", JSON::object({{"id", JSON(*id)},
                                                        {"filename", memberOrNull(photo, "filename")},
                                                        {"source", JSON(upload ? "upload" : "apple")},
                                                        {"started_at", JSON(secondsSince1970())},
                                                        {"attempt", JSON(prior + 1)}})},
                              {"in_flight", JSON(inFlight)},
                              {"deferred", JSON(0)},
                              {"next_retry_at", nullptr},
                              {"message", JSON(std::move(message))}});

        std::optional<JSON> result;
        try {
            result = prepare_(photo, layout, [this] { checkpoint(); });
        } catch (const PrintError& error) {
            if (error.kind() == PrintError::Kind::interrupted) {
                const std::lock_guard guard(round.lock);
                round.interrupted = true;
                --round.inFlight;
                return;
            }
            forget(*id);
            if (!error.retryable()) {
                fail(std::current_exception());
                return;
            }
            {
                const std::lock_guard guard(lock_);
                JSON attempts = memberOrEmptyObject(*record_, "attempts");
                attempts.set(*id, JSON(integerMember(attempts, *id).value_or(0) + 1));
                record_->set("attempts", std::move(attempts));
            }
            update(std::nullopt, {{"last_error", JSON(std::string(error.what()))}});
            const std::lock_guard guard(round.lock);
            round.deferred.push_back(*id);
        } catch (...) {
            forget(*id);
            fail(std::current_exception());
            return;
        }
        if (result) {
            {
                const std::lock_guard guard(lock_);
                JSON completed = memberOrEmptyObject(*record_, "completed");
                completed.set(*id, std::move(*result));
                record_->set("completed", std::move(completed));
            }
            const auto name = stringMember(photo, "filename").value_or(*id);
            update(localized("Saved locally: %@", {name}), {{"last_error", nullptr}});
        }
        const std::lock_guard guard(round.lock);
        --round.inFlight;
    }
}

void PrintWorker::renderPrint(const JSON& job, const JSON& manifest, const JSON& layout)
{
    const std::string paper = paperOf(job);
    const std::string id = stringMember(job, "id").value_or("");
    const auto print = printFile(output_, id, paper);
    if (!print)
        throw EngineError(localized("Choose a supported paper size."));
    update(localized("Every selected original is saved. Rendering the print."),
           {{"status", "rendering"},
            {"current", nullptr},
            {"next_retry_at", nullptr},
            {"last_error", nullptr},
            {"message", localized("Rendering %@ at 300 ppi…", {paper})}});
    JSON result = render_(manifest, layout, id);

    const auto size = pngSize(*print);
    PaperPixels paperPixels;
    {
        const std::lock_guard guard(lock_);
        paperPixels = paperPixels_;
    }
    const Engine::Size pixels = paperPixels(paper);
    const Engine::Size expected = Engine::isPortrait(layout) ? Engine::Size{pixels.height, pixels.width} : pixels;
    if (!size || *size != expected)
        throw PrintError::failed(localized("Print dimensions did not match the selected paper."));

    JSON::Array warnings;
    {
        const std::lock_guard guard(lock_);
        if (const JSON* completed = record_->find("completed")) {
            for (const auto& [photo, outcome] : completed->asObject().value_or({})) {
                if (const JSON* warning = outcome.find("warning"); warning != nullptr && !warning->isNull())
                    warnings.push_back(*warning);
            }
        }
    }
    result.set("parent", memberOrNull(layout, "id"));
    const JSON* density = layout.find("density");
    result.set("density", density != nullptr ? *density : JSON("balanced"));
    result.set("print_warnings", JSON(std::move(warnings)));
    result.writePythonFile(output_ / id / "layout.json");

    // The project may have moved on to another composition while the print was made; its current
    // layout then stays as it is. Edits publish under the project's lock, so the check and the write
    // hold it too: an edit published after the check would otherwise be overwritten.
    {
        const ProjectLock projectLock = ProjectLock::acquire(output_.parent_path());
        if (currentKey() == stringMember(job, "composition_key"))
            result.writePythonFile(output_ / "current.json");
    }

    update(localized("Print saved locally and ready to download."),
           {{"status", "complete"},
            {"result_url", memberOrNull(result, "print")},
            {"message", localized("%@ print is ready.", {paper})}});
}

}  // namespace rirazovar
