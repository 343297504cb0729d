#pragma once
// Calls made once after a wait, on the GUI thread: the status toast's dismissal and the window's width
// correction. Views take their source as a replaceable member, so that tests move time by hand.
#include <chrono>
#include <functional>
#include <memory>

namespace rirazovar {

// A call waiting for its time. Destroying it before then cancels the call.
class PendingCall {
public:
    virtual ~PendingCall() = default;
};

// Calls `call` once, on the GUI thread, when `delay` has passed, unless the handle is destroyed first.
using TimerSource = std::function<std::unique_ptr<PendingCall>(std::chrono::milliseconds delay, std::function<void()> call)>;

// Single-shot QTimers of the GUI thread's event loop.
[[nodiscard]] TimerSource singleShotTimers();

}  // namespace rirazovar
