#pragma once
// Notices the GUI thread's event loop standing still. The loop beats: a timer of its own calls
// heartbeat() every beatInterval(). A watchdog thread takes each beat and compares it with the one before;
// a gap of the threshold or more is a hang, reported from the watchdog's thread as soon as the loop turns
// again, with when it began (the last beat before it) and how long the loop stood still.
//
// The gap is measured on a steady clock, which stands still while the computer sleeps: a night of
// suspension is no hang.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/feedback/diagnostics.h"

namespace rirazovar {

class HangWatchdog {
public:
    struct Hang {
        std::chrono::system_clock::time_point start;
        std::chrono::milliseconds duration;
    };
    using Report = std::function<void(const Hang& hang)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The shortest stand-still that counts as a hang.
    static constexpr std::chrono::milliseconds hangThreshold{2000};
    // The loop beats this often within the threshold, so that a hang's length is measured to an eighth of
    // it and a stand-still well short of it is never taken for one.
    static constexpr int beatsPerThreshold = 8;

    // Starts the watchdog's thread; `report` is called there, one hang at a time. Without a clock, the
    // system's steady clock.
    explicit HangWatchdog(Report report, std::chrono::milliseconds threshold = hangThreshold, Clock clock = {});
    // Takes the beats given so far (reporting their hangs), then ends the thread.
    ~HangWatchdog();
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

    [[nodiscard]] std::chrono::milliseconds threshold() const { return threshold_; }
    [[nodiscard]] std::chrono::milliseconds beatInterval() const { return threshold_ / beatsPerThreshold; }

    // The record of one hang: {"duration_ms", "start"} in "hangs", the period from its start to its end.
    [[nodiscard]] static DiagnosticPayload payload(const Hang& hang, std::string appVersion);

    // One turn of the watched loop. Called on the watched thread; takes a lock only for a moment.
    void heartbeat();

private:
    struct Beat {
        std::chrono::steady_clock::time_point steady;
        std::chrono::system_clock::time_point wall;
    };

    void watch();

    Report report_;
    std::chrono::milliseconds threshold_;
    Clock clock_;
    std::mutex lock_;
    std::condition_variable beaten_;
    std::vector<Beat> beats_;  // guarded by lock_, not yet looked at
    bool stopping_ = false;    // guarded by lock_
    std::thread thread_;
};

}  // namespace rirazovar
