#pragma once
// The status line shown while the photo cache is built: a title, the current step, a percentage, a
// progress bar and the counts found so far. It follows the application's CacheStatus, and redraws
// twice a second between reports, so that the percentage and the bar keep moving.
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/base/cache_status.h"

class QLabel;

namespace rirazovar {

class CacheProgressLine : public QWidget {
    Q_OBJECT
public:
    using Progress = PhotoCache::Progress;
    using Clock = PhotoCache::Clock;
    static constexpr int redrawMilliseconds = 500;
    static constexpr int widest = 520;  // points

    // Hidden while the status has no progress: a line inside a screen takes no room then.
    explicit CacheProgressLine(CacheStatus& status, QWidget* parent = nullptr);

    // "Step 2 of 5 · Trips and days".
    [[nodiscard]] static QString stepText(Progress::Step step);
    // "12,000 photos · 40 trips · …", each count only when known; "saved 3,000 of 12,000" last while saving.
    [[nodiscard]] static QString countsText(const Progress& progress);
    // The nearest whole percent (halves away from zero), then " %".
    [[nodiscard]] static QString percentText(double fraction);

    // The moment each redraw shows; the clock by default.
    void setClock(std::function<Clock::time_point()> now);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString step() const;
    [[nodiscard]] QString percent() const;
    [[nodiscard]] QString counts() const;
    [[nodiscard]] double fraction() const { return fraction_; }

private:
    void follow();
    void redraw();

    CacheStatus& status_;
    std::function<Clock::time_point()> now_;
    QTimer timer_;
    QLabel* title_;
    QLabel* step_;
    QLabel* percent_;
    QWidget* bar_;
    QLabel* counts_;
    QString fullCounts_;
    double fraction_ = 0;
};

}  // namespace rirazovar
