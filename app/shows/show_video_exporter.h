#pragma once
// The recording of a project's show into a video file. The show page is loaded into a web view that is
// never put on the screen, told to advance by exactly one frame interval at a time through its
// `plenRender` object, captured after each step and handed to the engine's video writer; each scene
// fades in from black and out to black. Once every scene is recorded the user's music is laid under the
// movie, or the silent movie is moved into place, and everything made on the way is removed.
//
// The exporter lives on the GUI thread. The writer converts and encodes each frame in the thread pool
// while the page draws the next one, a frame at a time; finishing the movie and the music run there too
// and are awaited. Every wait for the page ends: a page load after `Limits::pageLoad`, a script after
// `Limits::script`, and cancelling ends either at once. An append or finish under way is awaited before
// the movie is abandoned; once the movie is finished, cancelling no longer stops the export. The
// destination is only ever replaced by a whole new file.
#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "engine/shows/show_video_options.h"

class QUrl;
class QWidget;

namespace rirazovar {

class ShowServer;

class ShowVideoExporter : public QObject {
    Q_OBJECT
public:
    // Told of the recording's progress, on the GUI thread: at each scene's start, every fifth frame
    // written, and, with music, "Adding the music…" and "Done" at the planned total.
    using Progress = std::function<void(const ShowVideo::Progress& progress)>;
    // Told once, on the GUI thread, how the export ended: no failure when the video is at its
    // destination, a CancellationError when it was cancelled, else the failure (EngineError for the
    // show's and the engine's own, std::system_error for the file system's).
    using Done = std::function<void(std::exception_ptr failure)>;
    // How long the page may keep the recording waiting.
    struct Limits {
        std::chrono::milliseconds pageLoad{60'000};
        std::chrono::milliseconds script{60'000};
    };
    // Whether the recording view may go to an address: its main frame (isMainFrame) or one of its
    // frames. Navigations it refuses are dropped, with no other effect.
    using Policy = std::function<bool(const QUrl& url, bool isMainFrame)>;

    // Records the show of the project folder: its show server draws on the project, the show web
    // application among the program's resources and the Photos library in use.
    ShowVideoExporter(const std::filesystem::path& project, ShowVideo::Options options, QObject* parent = nullptr);
    // Records the show the server serves.
    ShowVideoExporter(std::shared_ptr<const ShowServer> server, ShowVideo::Options options, Limits limits,
                      QObject* parent = nullptr);
    // An export still going is cancelled; work under way in the pool is awaited and everything made is
    // removed. `done` is not told.
    ~ShowVideoExporter() override;

    // Starts recording into `to` and returns at once; `done` is told how it ended. Called once.
    void exportVideo(const std::filesystem::path& to, Progress progress, Done done);
    // Asks the recording to stop: a page load or script being waited for ends at once, an append or
    // finish under way is completed first. Never undone.
    void cancel();
    [[nodiscard]] bool cancelled() const { return cancelled_; }

    // The navigation rule of the recording view: the show window's, as if nothing were clicked; what
    // that rule does not let load is dropped, so nothing opens in the browser and nothing closes.
    [[nodiscard]] static bool showWindowAllows(const QUrl& url, bool isMainFrame);
    Policy policy = &showWindowAllows;

    // The export's working folder ("show-export-<UUID>" in the user's private temporary folder), while
    // it exists.
    [[nodiscard]] std::optional<std::filesystem::path> workingFolder() const;
    // The recording view, while it exists.
    [[nodiscard]] QWidget* view() const;

private:
    class Recording;

    std::shared_ptr<const ShowServer> server_;
    ShowVideo::Options options_;
    Limits limits_;
    bool cancelled_ = false;
    bool started_ = false;
    std::unique_ptr<Recording> recording_;
};

}  // namespace rirazovar
