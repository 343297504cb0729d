#pragma once
// One export of the show into a video as the user follows it in the export sheet: it starts a recording
// of the show page (the exporter), keeps the computer from sleeping while it runs, publishes its
// progress with an estimate of the time left, and ends either with the finished video (and a desktop
// notification) or with the text of its failure. Lives on the GUI thread.
//
//   state      active  finished     error
//   idle       false   -            -          (made, not started)
//   running    true    -            -          cancel() asks the exporter to stop; the run waits for it
//   finished   false   destination  -          final
//   failed     false   -            the text   final; a cancelled export says "Export cancelled."
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/base/mac_notifications.h"
#include "app/base/sleep_inhibitor.h"
#include "engine/shows/show_video_options.h"

namespace rirazovar {

class ExportRun : public QObject {
    Q_OBJECT
    Q_PROPERTY(rirazovar::ShowVideo::Progress progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(std::optional<std::filesystem::path> finished READ finished NOTIFY finishedChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
public:
    // One recording of the show into a video file, driven from the GUI thread.
    class Exporter {
    public:
        // Told of the recording's progress, on the GUI thread.
        using Progress = std::function<void(const ShowVideo::Progress& progress)>;
        // Told once, on the GUI thread, how the recording ended: no failure when the video is at its
        // destination, a CancellationError when it stopped because it was cancelled, else the failure.
        using Done = std::function<void(std::exception_ptr failure)>;

        virtual ~Exporter() = default;
        // Starts recording into the destination file and returns at once (or ends at once, through
        // `done`). Called once.
        virtual void exportVideo(const std::filesystem::path& to, Progress progress, Done done) = 0;
        // Asks the recording to stop at its next step. Once the video is written and only the music or
        // the move into place is left, it finishes all the same.
        virtual void cancel() = 0;
    };
    // Makes the exporter of one export: the project folder and the recording's options.
    using MakeExporter =
        std::function<std::unique_ptr<Exporter>(const std::filesystem::path& project, const ShowVideo::Options& options)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Notify = std::function<void(const MacNotifications::Notice& notice)>;

    // The application's exporter: the show page recorded in a web view nobody sees.
    [[nodiscard]] static MakeExporter showVideoExporter();

    explicit ExportRun(MakeExporter makeExporter = showVideoExporter(), QObject* parent = nullptr);
    // A run still going is cancelled and its exporter let go with it.
    ~ExportRun() override;

    [[nodiscard]] const ShowVideo::Progress& progress() const { return progress_; }
    [[nodiscard]] bool active() const { return active_; }
    [[nodiscard]] const std::optional<std::filesystem::path>& finished() const { return finished_; }
    [[nodiscard]] const std::optional<QString>& error() const { return error_; }
    // The recording of the current run; none before it starts.
    [[nodiscard]] Exporter* exporter() const { return exporter_.get(); }
    // Whether the computer is kept from sleeping for the run.
    [[nodiscard]] bool keepsAwake() const { return activity_ != nullptr; }

    // Starts the export of the project's show into `to`; `title` is the poster's name for the
    // notification (may be empty). Called once; returns at once.
    void start(const std::filesystem::path& project, const ShowVideo::Options& options, const std::filesystem::path& to,
               const QString& title);
    // Asks the exporter to stop; the run changes state only once it has stopped.
    void cancel();

    // The line under the progress bar: the stage alone until 31 frames are written, then the stage, the
    // percentage and the time left at the rate so far ("Rendering the galaxy · 45 % · about 3:05 left").
    [[nodiscard]] QString statusText() const;

    // What the run tells the time by, and where its notification goes; tests set their own.
    Clock clock = [] { return std::chrono::steady_clock::now(); };
    Notify notify = [](const MacNotifications::Notice& notice) { MacNotifications::shared().post(notice); };

signals:
    void progressChanged();
    void activeChanged();
    void finishedChanged();
    void errorChanged();

private:
    void setProgress(ShowVideo::Progress progress);
    void complete(const std::filesystem::path& to, const QString& title, const std::exception_ptr& failure);
    void end();

    MakeExporter makeExporter_;
    ShowVideo::Progress progress_;
    bool active_ = false;
    std::optional<std::filesystem::path> finished_;
    std::optional<QString> error_;
    std::unique_ptr<Exporter> exporter_;
    std::chrono::steady_clock::time_point started_;
    std::unique_ptr<SleepInhibitor::Hold> activity_;
};

}  // namespace rirazovar
