#include "app/studio/studio_timers.h"

#include <QTimer>

namespace rirazovar {

namespace {

class TimerCall : public PendingCall {
public:
    TimerCall(std::chrono::milliseconds delay, std::function<void()> call)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [call = std::move(call)] { call(); });
        timer_.start(delay);
    }

private:
    QTimer timer_;
};

}  // namespace

TimerSource singleShotTimers()
{
    return [](std::chrono::milliseconds delay, std::function<void()> call) -> std::unique_ptr<PendingCall> {
        return std::make_unique<TimerCall>(delay, std::move(call));
    };
}

}  // namespace rirazovar
