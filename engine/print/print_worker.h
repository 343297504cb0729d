#pragma once
// The resumable print job of one project: it prepares the original of every photo of a composition in
// parallel rounds, waits and retries what cannot be delivered yet, renders and checks the 300 ppi
// print, and survives pauses, failures and restarts. The whole job is one JSON record, saved beside
// the project after every change, which the studio reads as the job's public state.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/json.h"
#include "engine/print/original_exporter.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

// Files of a job, below the project's data folder: "print-job.json" (the record without its manifest
// and layout), "print-jobs/<id>/snapshot.json" (the manifest and layout the job was started with) and
// "print-jobs/<id>/job.json" (a whole record archived when a job for another composition replaced it).
// The print run is "<output>/<id>/" with "print-<paper>.png" and "layout.json". The output folder is
// the project's "output", and the worker replaces its "current.json" under the project's lock.
//
// Made only as a std::shared_ptr (create): the worker's thread holds it weakly and keeps it alive while
// it runs, so the worker's memory outlives every thread that uses it.
class PrintWorker : public std::enable_shared_from_this<PrintWorker> {
    struct Key {
        explicit Key() = default;
    };

public:
    // Prepares one photo's original for the layout; calls tick between its steps and while it waits,
    // and the tick's PrintError (interrupted) ends it. Called from several threads at once. Its result
    // is kept in the record; "source_kind" and "warning" are read from it.
    using Prepare = std::function<JSON(const JSON& photo, const JSON& layout, const OriginalExporter::Tick& tick)>;
    // Renders the job's print, leaving "<output>/<job id>/print-<paper in lower case>.png"; gives the
    // print run's layout, whose "print" member names the image.
    using Render = std::function<JSON(const JSON& manifest, const JSON& layout, const std::string& jobID)>;
    // The project's current layout; an error means there is none to compare with. Called also while
    // the worker holds the project's lock: it must take none.
    using Current = std::function<JSON()>;
    // Receives the public state after every change, on the thread that made it, sometimes while
    // start, recover or control hold the worker's lock: it must hand the state on without waiting.
    using OnStatus = std::function<void(const JSON& state)>;
    // Seconds to wait before the next round, for a photo that failed this many times.
    using RetryDelay = std::function<double(std::int64_t attempts)>;
    // The print's pixel size on a paper, landscape (long side first).
    using PaperPixels = std::function<Engine::Size(const std::string& paper)>;
    // Photo records by id.
    using Photos = std::map<std::string, JSON, std::less<>>;

    // A worker on the project's data and output folders that has loaded the saved job, if any. A saved
    // record whose id is not "print-" and 16 lowercase hexadecimal digits is no job. Never fails.
    [[nodiscard]] static std::shared_ptr<PrintWorker> create(std::filesystem::path data, std::filesystem::path output,
                                                             Prepare prepare, Render render, Current current);
    PrintWorker(Key, std::filesystem::path data, std::filesystem::path output, Prepare prepare, Render render,
                Current current);
    ~PrintWorker();
    PrintWorker(const PrintWorker&) = delete;
    PrintWorker& operator=(const PrintWorker&) = delete;

    // Defaults: onStatus does nothing, retryDelay is defaultRetryDelay, paperPixels is the paper at
    // 300 ppi (an unknown paper fails with "Choose a supported paper size."), parallelism 3.
    void setOnStatus(OnStatus onStatus);
    void setRetryDelay(RetryDelay retryDelay);
    void setPaperPixels(PaperPixels paperPixels);
    void setParallelism(std::int64_t parallelism);

    // What the print panel shows; none without a job.
    [[nodiscard]] std::optional<JSON> publicState() const;
    // Creates a job for the layout's composition (archiving a job of another one, or one of the same
    // composition that lost its manifest), or resumes the saved job of the same composition unless it
    // is complete with its print present, and starts the worker. Throws EngineError when the worker
    // runs, and the file system's error when the archive or the new job's snapshot cannot be written;
    // the old job then stays.
    JSON start(const JSON& manifest, const JSON& layout);
    // Resumes, once the project is open, a job that was moving when the studio last closed; a job left
    // pausing becomes paused, and one whose composition is no longer the project's needs attention.
    void recover();
    // "pause", "resume" or "retry"; any other command changes nothing. Throws EngineError without a
    // job, for a resume of another composition, and while the worker is pausing.
    JSON control(std::string_view command);
    // Asks the worker to stop and save its progress for the next start; waits at most 3 seconds.
    void stop();
    // Names the finished print in the project's current layout when that layout is of the print's
    // composition but names no print file that is there (an undo back to the printed poster, a saved
    // composition of it brought back): the job is complete and its print file present. Only "print"
    // changes, under the project's lock, so the layout keeps its run, its preview and its place in the
    // chain of undo, and an edit published meanwhile is never written over. Nothing is written unless the
    // layout then reads as naming a print file inside the output folder. True when the layout was given
    // the print. Throws the project lock's and the write's errors.
    bool attachPrint();
    [[nodiscard]] bool isRunning() const;

    // min(15 × 2^min(n − 1, 5), 300): 15, 30, 60, 120, 240, then 300 seconds.
    [[nodiscard]] static double defaultRetryDelay(std::int64_t attempts);
    // "30" for a whole number of seconds, else the shortest text of the number ("7.5").
    [[nodiscard]] static std::string secondsText(double seconds);
    [[nodiscard]] static bool isJobID(std::string_view id);

private:
    class Round;

    // The one writer of the record: sets the fields in order, stamps the change, appends the event
    // (keeping the last 12), saves the job and hands the public state to onStatus outside the lock.
    void update(std::optional<std::string> event, JSON::Object fields);
    // Called with lock_ held.
    void launch();
    void load();
    void saveJob() const;
    [[nodiscard]] std::optional<JSON> publicStateLocked() const;
    // Whether the project's current layout is still the record's composition (also when neither has a key).
    [[nodiscard]] bool currentMatches() const;
    [[nodiscard]] std::optional<std::string> currentKey() const;
    void wake();

    // The body of the thread "print-worker".
    void run();
    // The tick: stamps the heartbeat; throws PrintError (interrupted) when the job must stop.
    void checkpoint();
    // Waits until the record's next_retry_at; throws PrintError (interrupted) when the job must stop.
    void waitForRetry();
    // Prepares the ids on up to parallelism threads; gives the ids deferred, in the order given.
    std::vector<std::string> runRound(const std::vector<std::string>& ids, const Photos& photos, const JSON& layout);
    // The loop of one round thread.
    void work(Round& round, const Photos& photos, const JSON& layout);
    // Ends the round: the first such failure is the round's, and its threads stop at their next tick.
    void failRound(Round& round, std::exception_ptr failure);
    void renderPrint(const JSON& job, const JSON& manifest, const JSON& layout);
    void endRun(const std::exception_ptr& failure);

    const std::filesystem::path data_;
    const std::filesystem::path output_;
    const Prepare prepare_;
    const Render render_;
    const Current current_;
    OnStatus onStatus_;
    RetryDelay retryDelay_;
    PaperPixels paperPixels_;
    std::int64_t parallelism_ = 3;

    // Guards everything below but woken_. Taken before wakeMutex_, never the other way round.
    mutable std::recursive_mutex lock_;
    std::mutex wakeMutex_;
    std::condition_variable wakeCondition_;
    bool woken_ = false;  // under wakeMutex_
    bool pauseRequested_ = false;
    bool stopping_ = false;    // the stop is the studio's end, not a user's pause
    bool abortRound_ = false;  // a photo failed for good; the round's other threads stop at their tick
    std::thread thread_;
    bool running_ = false;
    std::optional<JSON> record_;
    std::optional<double> heartbeat_;  // seconds since 1970; never saved
};

}  // namespace rirazovar
