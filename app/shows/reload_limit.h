#pragma once
// How often a web view may reload a page whose renderer ended: at most `count` times within `window`.
// A page that crashes its renderer again and again would otherwise be reloaded for as long as its
// window is open, a core busy all that time.
#include <chrono>
#include <cstddef>
#include <deque>

namespace rirazovar {

class ReloadLimit {
public:
    using Clock = std::chrono::steady_clock;

    ReloadLimit(std::size_t count, Clock::duration window) : count_(count), window_(window) {}

    // Whether a reload may happen at `now`; one that may is counted.
    [[nodiscard]] bool allow(Clock::time_point now)
    {
        while (!reloads_.empty() && now - reloads_.front() >= window_)
            reloads_.pop_front();
        if (reloads_.size() >= count_)
            return false;
        reloads_.push_back(now);
        return true;
    }

private:
    std::size_t count_;
    Clock::duration window_;
    std::deque<Clock::time_point> reloads_;
};

}  // namespace rirazovar
