#include "engine/feedback/hang_watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace rirazovar {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(HangWatchdog, ReportsAStandStillOfTheThresholdOrMoreOnceTheLoopTurnsAgain)
{
    // The loop's beats, each after the gap given since the one before, on the test's own clock.
    const struct {
        const char* name;
        std::vector<std::chrono::milliseconds> gaps;
        std::vector<std::chrono::milliseconds> hangs;
    } cases[] = {
        {"a steady loop", {250ms, 250ms, 250ms}, {}},
        {"blocked past the threshold", {250ms, 2600ms, 250ms}, {2600ms}},
        {"blocked a little less", {250ms, 1999ms, 250ms}, {}},
        {"exactly the threshold", {2000ms}, {2000ms}},
        {"two hangs", {3000ms, 250ms, 5000ms}, {3000ms, 5000ms}},
    };
    for (const auto& c : cases) {
        std::atomic<Clock::rep> now{0};
        std::mutex lock;
        std::vector<HangWatchdog::Hang> hangs;
        {
            HangWatchdog watchdog(
                [&](const HangWatchdog::Hang& hang) {
                    const std::scoped_lock guard(lock);
                    hangs.push_back(hang);
                },
                HangWatchdog::hangThreshold, [&] { return Clock::time_point(Clock::duration(now.load())); });
            watchdog.heartbeat();
            for (const auto gap : c.gaps) {
                now += std::chrono::duration_cast<Clock::duration>(gap).count();
                watchdog.heartbeat();
            }
        }
        std::vector<std::chrono::milliseconds> durations;
        for (const auto& hang : hangs)
            durations.push_back(hang.duration);
        EXPECT_EQ(durations, c.hangs) << c.name;
    }
}

TEST(HangWatchdog, BeatsAnEighthOfTheThreshold)
{
    const HangWatchdog watchdog([](const HangWatchdog::Hang&) {}, 400ms);
    EXPECT_EQ(watchdog.threshold(), 400ms);
    EXPECT_EQ(watchdog.beatInterval(), 50ms);
    EXPECT_EQ(HangWatchdog::hangThreshold, 2000ms);
}

TEST(HangWatchdog, RecordsAHangAsAPayloadOfItsPeriod)
{
    const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1712345678));
    const DiagnosticPayload payload = HangWatchdog::payload({start, 2500ms}, "1.4");
    EXPECT_EQ(payload.end, start + 2500ms);
    EXPECT_EQ(Diagnostics::fileName(payload.end), "diagnostic-1712345680.json");
    EXPECT_EQ(payload.document().pythonCanonicalText(), JSON::parse(R"({"app_version": "1.4", "crashes": [],
                                                  "hangs": [{"duration_ms": 2500, "start": "2024-04-05T19:34:38+00:00"}],
                                                  "time_stamp_begin": "2024-04-05T19:34:38+00:00",
                                                  "time_stamp_end": "2024-04-05T19:34:40.500000+00:00"})")
                                                      .pythonCanonicalText());
}

}  // namespace
}  // namespace rirazovar
