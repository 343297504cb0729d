#include "app/shows/export_run.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "app/base/failure_text.h"
#include "app/base/localized.h"
#include "app/shows/show_video_exporter.h"
#include "engine/core/engine_error.h"

namespace rirazovar {

ExportRun::MakeExporter ExportRun::showVideoExporter()
{
    // The run's exporter holds the recording and hands its two calls on to it.
    class Recording final : public Exporter {
    public:
        Recording(const std::filesystem::path& project, const ShowVideo::Options& options)
            : exporter_(project, options)
        {
        }
        void exportVideo(const std::filesystem::path& to, Progress progress, Done done) override
        {
            exporter_.exportVideo(to, std::move(progress), std::move(done));
        }
        void cancel() override { exporter_.cancel(); }

    private:
        ShowVideoExporter exporter_;
    };
    return [](const std::filesystem::path& project, const ShowVideo::Options& options) -> std::unique_ptr<Exporter> {
        return std::make_unique<Recording>(project, options);
    };
}

ExportRun::ExportRun(MakeExporter makeExporter, QObject* parent)
    : QObject(parent), makeExporter_(std::move(makeExporter)), started_(clock())
{
}

ExportRun::~ExportRun()
{
    // The window the run was followed in is going: the recording stops with it rather than write a video
    // nobody waits for.
    // Nobody is told any more of what the recording reports as it stops.
    blockSignals(true);
    if (active_ && exporter_)
        exporter_->cancel();
}

void ExportRun::start(const std::filesystem::path& project, const ShowVideo::Options& options,
                      const std::filesystem::path& to, const QString& title)
{
    exporter_ = makeExporter_ ? makeExporter_(project, options) : nullptr;
    active_ = true;
    started_ = clock();
    progress_ = ShowVideo::Progress(0, options.totalFrames(), {}, ui::localized("Preparing the show…").toStdString());
    // The computer stays awake while the show renders (the user can still suspend it). Without an
    // inhibitor on the desktop the export goes on all the same.
    if (const auto& inhibitor = SleepInhibitor::shared())
        activity_ = inhibitor->hold(ui::localized("Exporting the show video"));
    emit activeChanged();
    emit progressChanged();

    if (!exporter_) {
        complete(to, title, std::make_exception_ptr(std::logic_error("no show video exporter")));
        return;
    }
    QPointer<ExportRun> self(this);
    exporter_->exportVideo(
        to,
        [self](const ShowVideo::Progress& progress) {
            if (self)
                self->setProgress(progress);
        },
        [self, to, title](std::exception_ptr failure) {
            if (self)
                self->complete(to, title, failure);
        });
}

void ExportRun::cancel()
{
    if (active_ && exporter_)
        exporter_->cancel();
}

void ExportRun::complete(const std::filesystem::path& to, const QString& title, const std::exception_ptr& failure)
{
    if (!failure) {
        finished_ = to;
        emit finishedChanged();
        notify(MacNotifications::videoReady(title, QString::fromStdString(to.string())));
    } else {
        try {
            std::rethrow_exception(failure);
        } catch (const CancellationError&) {
            error_ = ui::localized("Export cancelled.");
        } catch (...) {
            error_ = failureText(std::current_exception(), ui::localized("Something went wrong."));
        }
        emit errorChanged();
    }
    end();
}

void ExportRun::end()
{
    active_ = false;
    activity_.reset();
    emit activeChanged();
}

void ExportRun::setProgress(ShowVideo::Progress progress)
{
    progress_ = std::move(progress);
    emit progressChanged();
}

QString ExportRun::statusText() const
{
    const std::int64_t done = progress_.frame;
    // In a whole-pass recording the planned total is an estimate that the frames may pass.
    const std::int64_t total = std::max(progress_.total, done + 1);
    const QString stage = QString::fromStdString(progress_.stage);
    if (done < 31)
        return stage;
    const double elapsed = std::chrono::duration<double>(clock() - started_).count();
    // A start so slow that it says little about the rest counts a tenth of a frame per second.
    double rate = static_cast<double>(done) / elapsed;
    if (!(rate > 0.1))
        rate = 0.1;
    const auto secondsLeft = static_cast<std::int64_t>(std::trunc(static_cast<double>(total - done) / rate));
    const QString left = QStringLiteral("%1:%2").arg(secondsLeft / 60).arg(secondsLeft % 60, 2, 10, QLatin1Char('0'));
    return ui::localized("%@ · %lld % · about %@ left", {stage, QString::number(done * 100 / total), left});
}

}  // namespace rirazovar
