// The maker model's two operations of the occasion step: stepping the number, and counting a year's
// photos.
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <chrono>

#include "app/access/photos_access.h"
#include "app/base/task_cancellation.h"
#include "app/maker/maker_model.h"
#include "engine/photos/photos_library.h"

namespace rirazovar {

namespace {

// The pause before a year is counted, so that typing a year counts only the year typed last.
constexpr std::chrono::milliseconds yearCountPause{250};

// The years a year poster may name: from 1900 to the current one. A calendar that counts fewer years
// than that leaves the range at 1900 alone rather than empty.
struct NumberRange {
    std::int64_t lower = 1;
    std::int64_t upper = 120;
};

NumberRange numberRange(MakerKind kind)
{
    if (kind == MakerKind::anniversary)
        return {1, 99};
    if (kind == MakerKind::year)
        return {1900, std::max<std::int64_t>(1900, currentCalendarYear())};
    return {1, 120};
}

std::optional<YearFilter::Count> countPhotos(const std::filesystem::path& library, const Subject& subject,
                                             std::int64_t year)
{
    try {
        return PhotosLibrary::open(library).yearCount(subject, year);
    } catch (const std::exception&) {
        // A library that cannot be read only leaves the year without a count: the step shows the year
        // without a number, and the count is tried again with the next year or the next visit.
        return std::nullopt;
    }
}

}  // namespace

void MakerModel::stepOccasion(std::int64_t by)
{
    const NumberRange range = numberRange(choices_.kind);
    const std::int64_t current =
        wholeNumber(choices_.occasion).value_or(wholeNumber(choices_.defaultNumber()).value_or(range.lower));
    std::int64_t next = 0;
    if (__builtin_add_overflow(current, by, &next))
        next = by > 0 ? range.upper : range.lower;
    next = std::clamp(next, range.lower, range.upper);
    changeChoices([&](MakerChoices& choices) { choices.occasion = std::to_string(next); });
}

void MakerModel::setPhotosLibrary(std::function<std::filesystem::path()> location)
{
    photosLibrary_ = std::move(location);
}

void MakerModel::countYear(std::optional<std::int64_t> year, const std::shared_ptr<TaskCancellation>& cancellation)
{
    if (!year || (yearCount_ && yearCount_->year == *year))
        return;
    const std::int64_t counted = *year;
    const auto task = cancellation != nullptr ? cancellation : std::make_shared<TaskCancellation>();
    setCountingYear(counted);

    const auto finishCounting = [this, counted] {
        if (countingYear_ == counted)
            setCountingYear(std::nullopt);
    };
    const auto count = [this, counted, task, finishCounting] {
        if (task->isCancelled()) {
            finishCounting();
            return;
        }
        // The library is asked for here, when the count starts, so that a library chosen during the
        // pause is the one counted.
        const std::filesystem::path library = photosLibrary_ ? photosLibrary_() : PhotosAccess::shared().library();
        const Subject subject = subject_.subject;
        // The watcher is the model's: a model that goes away takes the count's answer with it.
        auto* watcher = new QFutureWatcher<std::optional<YearFilter::Count>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, task, finishCounting] {
            watcher->deleteLater();
            const std::optional<YearFilter::Count> result = watcher->result();
            if (!task->isCancelled() && result)
                setYearCount(result);
            finishCounting();
        });
        watcher->setFuture(
            QtConcurrent::run([library, subject, counted] { return countPhotos(library, subject, counted); }));
    };

    // The pause ends at its time or at the task's cancellation, whichever comes first, once.
    auto* pause = new QTimer(this);
    pause->setSingleShot(true);
    // Never early: a coarse timer may fire a twentieth before its time.
    pause->setTimerType(Qt::PreciseTimer);
    const auto endPause = [pause, count, ended = std::make_shared<bool>(false)] {
        if (*ended)
            return;
        *ended = true;
        pause->stop();
        pause->deleteLater();
        count();
    };
    connect(pause, &QTimer::timeout, pause, endPause);
    connect(task.get(), &TaskCancellation::cancelled, pause, endPause);
    pause->start(yearCountPause);
}

}  // namespace rirazovar
