#include "engine/feedback/hang_watchdog.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/core/iso_timestamp.h"

namespace rirazovar {

HangWatchdog::HangWatchdog(Report report, std::chrono::milliseconds threshold, Clock clock)
    : report_(std::move(report)), threshold_(threshold), clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] { return std::chrono::steady_clock::now(); };
    // The thread starts last, when every member it reads is made.
    thread_ = std::thread([this] { watch(); });
}

HangWatchdog::~HangWatchdog()
{
    {
        const std::scoped_lock guard(lock_);
        stopping_ = true;
    }
    beaten_.notify_one();
    thread_.join();
}

DiagnosticPayload HangWatchdog::payload(const Hang& hang, std::string appVersion)
{
    DiagnosticPayload record;
    record.hangs.push_back(JSON::object({{"duration_ms", static_cast<std::int64_t>(hang.duration.count())},
                                         {"start", isoTimestamp(hang.start)}}));
    record.begin = hang.start;
    record.end = hang.start + hang.duration;
    record.appVersion = std::move(appVersion);
    return record;
}

void HangWatchdog::heartbeat()
{
    const Beat beat{clock_(), std::chrono::system_clock::now()};
    {
        const std::scoped_lock guard(lock_);
        beats_.push_back(beat);
    }
    beaten_.notify_one();
}

void HangWatchdog::watch()
{
    std::optional<Beat> previous;
    std::vector<Beat> beats;
    std::unique_lock guard(lock_);
    for (;;) {
        beaten_.wait(guard, [this] { return stopping_ || !beats_.empty(); });
        const bool stopping = stopping_;
        beats.clear();
        std::swap(beats, beats_);
        guard.unlock();
        // Reported without the lock, so that the watched loop never waits for a report being written.
        for (const Beat& beat : beats) {
            if (previous && beat.steady - previous->steady >= threshold_)
                report_(Hang{previous->wall,
                             std::chrono::duration_cast<std::chrono::milliseconds>(beat.steady - previous->steady)});
            previous = beat;
        }
        if (stopping)
            return;
        guard.lock();
    }
}

}  // namespace rirazovar
