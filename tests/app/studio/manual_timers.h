#pragma once
// Time that a test moves by hand: the waits a view starts through this source run only when advance()
// passes their moment, in the order they fall due.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/studio/studio_timers.h"

namespace rirazovar::testing {

class ManualTimers {
public:
    [[nodiscard]] TimerSource source()
    {
        return [state = state_](std::chrono::milliseconds delay, std::function<void()> call) -> std::unique_ptr<PendingCall> {
            auto entry = std::make_shared<Entry>(Entry{state->now + delay, std::move(call)});
            state->entries.push_back(entry);
            return std::make_unique<Handle>(entry);
        };
    }

    // Moves time on, running every wait that falls due on the way (calls may start or cancel others).
    void advance(std::chrono::milliseconds by)
    {
        const auto target = state_->now + by;
        while (true) {
            std::shared_ptr<Entry> next;
            for (const auto& entry : state_->entries)
                if (entry->live() && entry->due <= target && (!next || entry->due < next->due))
                    next = entry;
            if (!next)
                break;
            state_->now = next->due;
            next->fired = true;
            next->call();
        }
        state_->now = target;
        std::erase_if(state_->entries, [](const auto& entry) { return !entry->live(); });
    }

    // Waits started and neither run nor cancelled.
    [[nodiscard]] int pending() const
    {
        return static_cast<int>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                              [](const auto& entry) { return entry->live(); }));
    }

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::function<void()> call;
        bool cancelled = false;
        bool fired = false;
        [[nodiscard]] bool live() const { return !cancelled && !fired; }
    };
    struct Handle : PendingCall {
        explicit Handle(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
        ~Handle() override { entry->cancelled = true; }
        std::shared_ptr<Entry> entry;
    };
    struct State {
        std::chrono::milliseconds now{0};
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace rirazovar::testing
