#pragma once
// How the photo cache's warm-up goes, for every screen that shows it: the last progress a running
// warm-up reported and when the last rebuild finished. One object for the process, on the GUI thread;
// the warm-up calls its two callbacks on the cache's own thread, and they only hand the values over.
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

#include "engine/photos/photo_cache.h"

namespace rirazovar {

class CacheStatus : public QObject {
    Q_OBJECT
public:
    using Progress = PhotoCache::Progress;
    using Clock = std::chrono::system_clock;

    // The application's one status, made on first use (on the GUI thread).
    [[nodiscard]] static CacheStatus& shared();

    explicit CacheStatus(QObject* parent = nullptr);

    // The last value reported by a running warm-up; none when no warm-up reports.
    [[nodiscard]] const std::optional<Progress>& progress() const { return progress_; }
    // When the last warm-up finished with a rebuild.
    [[nodiscard]] std::optional<Clock::time_point> lastRebuilt() const { return lastRebuilt_; }

    // The warm-up's progress, from any thread: the value becomes progress() on the GUI thread, in the
    // order the reports were made. A none removes the line.
    void warmProgress(const std::optional<Progress>& progress);
    // The warm-up's completion, from any thread: on the GUI thread, a rebuild (ok) becomes lastRebuilt(),
    // then `then` is called with ok. progress() stays as it is.
    void warmFinished(bool ok, std::function<void(bool)> then = {});

    // The two callbacks for PhotoCache::warm, bound to this status.
    [[nodiscard]] PhotoCache::WarmProgress progressCallback();
    [[nodiscard]] PhotoCache::Completion completion(std::function<void(bool)> then = {});

signals:
    void progressChanged();
    void lastRebuiltChanged();

private:
    std::optional<Progress> progress_;
    std::optional<Clock::time_point> lastRebuilt_;
};

}  // namespace rirazovar
