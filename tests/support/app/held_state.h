#pragma once
// The state a test's held work shares with the threads that run it: guarded by its `mutex`, and its
// `changed` condition woken after every change.
#include <mutex>

namespace rirazovar::testing {

// Applies the change to the state under its mutex, then wakes every thread waiting on `changed`.
template <typename State, typename Change>
void changeHeldState(State& state, Change&& apply)
{
    {
        const std::lock_guard lock(state.mutex);
        apply(state);
    }
    state.changed.notify_all();
}

}  // namespace rirazovar::testing
