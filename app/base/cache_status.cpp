#include "app/base/cache_status.h"

#include <QPointer>

namespace rirazovar {

CacheStatus& CacheStatus::shared()
{
    static auto* status = new CacheStatus;  // lives as long as the process, like the warm-ups
    return *status;
}

CacheStatus::CacheStatus(QObject* parent) : QObject(parent) {}

void CacheStatus::warmProgress(const std::optional<Progress>& progress)
{
    // Always queued, also from the GUI thread itself: a report never changes the state under a caller.
    QMetaObject::invokeMethod(
        this,
        [this, progress] {
            progress_ = progress;
            emit progressChanged();
        },
        Qt::QueuedConnection);
}

void CacheStatus::warmFinished(bool ok, std::function<void(bool)> then)
{
    QMetaObject::invokeMethod(
        this,
        [this, ok, then = std::move(then)] {
            if (ok) {
                lastRebuilt_ = Clock::now();
                emit lastRebuiltChanged();
            }
            if (then)
                then(ok);
        },
        Qt::QueuedConnection);
}

PhotoCache::WarmProgress CacheStatus::progressCallback()
{
    // The status may be gone when a report comes; a report for it then goes nowhere.
    return [status = QPointer<CacheStatus>(this)](const std::optional<Progress>& progress) {
        if (status)
            status->warmProgress(progress);
    };
}

PhotoCache::Completion CacheStatus::completion(std::function<void(bool)> then)
{
    return [status = QPointer<CacheStatus>(this), then = std::move(then)](bool ok) {
        if (status)
            status->warmFinished(ok, then);
    };
}

}  // namespace rirazovar
