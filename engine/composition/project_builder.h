#pragma once
// A new project from a subject, in one run: the settings chosen for the poster saved, the subject's
// photos imported from the Photos library, and the first mosaic arranged and published as the run
// "trial". The build runs on a thread of its own from the moment it is started and reports through a
// stream of events that ends with "finished" or with the error that stopped it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "engine/core/subject.h"

namespace rirazovar::ProjectBuilder {

// The poster maker's choices for one build.
struct Request {
    Request(std::filesystem::path project, std::filesystem::path library, std::filesystem::path assets,
            std::string personUUID);

    std::filesystem::path project;  // the project folder; removed on cancellation when asked
    std::filesystem::path library;  // the Photos library folder
    std::filesystem::path assets;   // the application's assets, for the render
    std::string personUUID;         // imported when there is no subject or the subject is a person
    std::optional<Subject> subject;
    std::optional<std::string> displayName;
    std::optional<std::string> occasion;
    std::optional<std::string> caption;
    std::optional<std::string> footer;
    std::optional<std::string> typography;
    std::int64_t limit = 420;  // the most photos imported; raised to 30 when lower
    std::int64_t tiles = 240;  // the tile count the first mosaic aims for
    std::string paper = "50x70";
    std::optional<std::string> orientation;
    std::optional<std::int64_t> photoYear;
    std::optional<std::string> occasionKind;  // saved only when it is one of knownOccasionKinds
    bool groupMoments = true;
    bool removeProjectOnCancel = false;
};

// The occasion kinds a project may record, in the maker's order.
inline constexpr const char* knownOccasionKinds[] = {"birthday", "mother", "father",    "grandparent", "anniversary",
                                                     "year",     "christmas", "memory", "star",        "other"};

// One step of a build's progress.
struct Event {
    // A text to show, already localised.
    struct Stage {
        std::string text;
        friend bool operator==(const Stage&, const Stage&) = default;
    };
    // The importer has handled one more of its chosen photos; no id when the photo could not be prepared.
    struct Photo {
        std::optional<std::string> id;
        std::int64_t done = 0;
        std::int64_t total = 0;
        friend bool operator==(const Photo&, const Photo&) = default;
    };
    // The build succeeded; the preview of its first arrangement ("/output/trial/preview.jpg").
    struct Finished {
        std::string preview;
        friend bool operator==(const Finished&, const Finished&) = default;
    };
    std::variant<Stage, Photo, Finished> value;
    friend bool operator==(const Event&, const Event&) = default;
};

// Set once, when the reader stops or the stream ends; read by the build at its checks.
class CancelFlag {
public:
    void set();
    [[nodiscard]] bool isSet() const;

private:
    mutable std::mutex lock_;
    bool flag_ = false;
};

// The reading end of one build. Events wait in an unbounded buffer, so the build never waits for the
// reader. Reading from one thread at a time; cancel() may come from any thread.
class Stream {
public:
    struct State;

    explicit Stream(std::shared_ptr<State> state, std::thread thread);
    Stream(Stream&&) noexcept;
    Stream& operator=(Stream&&) = delete;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // Cancels the build and waits for its thread, which stops at its next check.
    ~Stream();

    // The next event, waiting for it; none once the stream has ended normally. When the build ended
    // with an error, that error is thrown once, after every event before it, and none follows. After
    // cancel() no further event is delivered: next() waits for the build to end and then reports how
    // it ended.
    [[nodiscard]] std::optional<Event> next();
    // Stops reading: the build is told to stop at its next check, and events it still produces are dropped.
    void cancel();

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Starts the build at once on its own thread. `now` is the clock recorded in the manifest; it may be
// called from any thread.
[[nodiscard]] Stream build(Request request, std::function<std::chrono::system_clock::time_point()> now);

// What the work behind a stream is handed: the way to report an event, and whether it should stop.
struct Channel {
    std::function<void(Event)> yield;
    std::function<bool()> cancelled;
};

// Runs `work` at once on a thread of its own behind a stream, as build() runs a build: the events it
// yields, then Finished with the preview it returns; what it throws ends the stream with that error.
// Once the reader has cancelled, whatever the work throws ends the stream with CancellationError, after
// `whenCancelled` (when given) has run on the work's thread. Other producers of builds (a replacement
// that plays back events) speak to their readers through it.
[[nodiscard]] Stream start(std::function<std::string(const Channel&)> work, std::function<void()> whenCancelled = {});

}  // namespace rirazovar::ProjectBuilder
