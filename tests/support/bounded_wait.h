#pragma once
// Waits that a fault cannot turn into a hang: every wait of a test for another thread, a process or an
// event gives up after a limit. The test then fails on what it finds; where nothing could go on safely
// (work still running would use what the test lets go), the program stops with a message instead.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace rirazovar::testing {

// The longest a test waits for any one thing.
inline constexpr std::chrono::seconds longestWait{60};

// Polls the condition every millisecond until it holds or the limit passes; whether it held.
template <typename Condition>
[[nodiscard]] bool waitUntil(Condition&& condition, std::chrono::milliseconds limit = longestWait)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether the future (std::future, std::shared_future) is ready within the limit.
template <typename Future>
[[nodiscard]] bool readyWithin(const Future& future, std::chrono::milliseconds limit = longestWait)
{
    return future.wait_for(limit) == std::future_status::ready;
}

// Stops the program, naming what never came: for a wait that nothing can safely outlast.
[[noreturn]] inline void stopWaiting(const char* what)
{
    std::fprintf(stderr, "%s did not happen within %lld seconds\n", what, static_cast<long long>(longestWait.count()));
    std::fflush(stderr);
    std::abort();
}

// Waits for the future, stopping the program when it is not ready within the longest wait.
template <typename Future>
void requireReady(const Future& future, const char* what)
{
    if (!readyWithin(future))
        stopWaiting(what);
}

}  // namespace rirazovar::testing
