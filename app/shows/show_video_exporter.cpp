#include "app/shows/show_video_exporter.h"

#include <QFutureWatcher>
#include <QImage>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <system_error>
#include <utility>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/shows/show_window.h"
#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/core/private_temporary.h"
#include "engine/core/random_key.h"
#include "engine/project/project_store.h"
#include "engine/shows/show_music.h"
#include "engine/shows/show_server.h"
#include "engine/shows/show_video_writer.h"
#include "show-support/icu_locale_kept.h"
#include "show-support/show_scheme_handler.h"
#include "show-support/show_web_engine.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// The page lays out 1920 × 1080 CSS pixels whatever the movie's size.
constexpr int pageWidth = 1920;
constexpr int pageHeight = 1080;
constexpr std::int64_t progressEvery = 5;
// The longest the capture waits for the page's frame to reach the view. A page that drew nothing sends
// none; a busy computer may take a good part of a second to bring a large one.
constexpr std::chrono::milliseconds drawLimit{2'000};
// A scene's first frames have all come once the view has drawn none for this long (at most drawLimit
// more).
constexpr std::chrono::milliseconds settledAfter{500};

EngineError notCaptured() { return EngineError(localized("The show could not be captured.")); }

std::exception_ptr failureOf(const std::string& message) { return std::make_exception_ptr(EngineError(message)); }

// Moves the file into place with rename(2): whatever stood at `to` is replaced only by the whole new
// file. A folder at `to` stays, and the move fails with the file system's error.
void replaceWith(const fs::path& file, const fs::path& to)
{
    if (std::rename(file.c_str(), to.c_str()) != 0)
        throw std::system_error(errno, std::generic_category());
}

// A hidden file beside the destination, for the new video before it replaces the destination.
fs::path hiddenSibling(const fs::path& to)
{
    return to.parent_path() / ("." + to.filename().string() + "." + randomUUID() + ".partial");
}

}  // namespace

// One export under way: the working folder, the writer, the recording view and what is being waited for.
class ShowVideoExporter::Recording : public QObject {
public:
    // The answer of a script: its settled value (none for undefined), or the text of its failure.
    struct Answer {
        std::optional<JSON> value;
        std::optional<std::string> error;
    };

    Recording(ShowVideoExporter& exporter, fs::path to, Progress progress, Done done)
        : exporter_(exporter), to_(std::move(to)), progress_(std::move(progress)), done_(std::move(done)),
          token_("@" + randomUUID() + " ")
    {
    }

    ~Recording() override
    {
        task_.waitForFinished();
        if (writer_)
            writer_->cancel();
        removeView();
        removeFolder();
    }

    void start()
    {
        // Starting the web engine where it cannot start would end the whole application.
        if (!showWebEngineCanStart()) {
            end(failureOf(localized("The show can’t start: its web view does not run as the root user. Start the "
                                    "program as another user.")));
            return;
        }
        try {
            folder_ = privateTemporaryFolder() / ("show-export-" + randomUUID());
            fs::create_directories(folder_);
        } catch (...) {
            folder_.clear();
            end(std::current_exception());
            return;
        }
        try {
            writer_ = std::make_unique<ShowVideo::Writer>(folder_ / "video.mp4", options());
        } catch (...) {
            end(std::current_exception());
            return;
        }
        scenes_ = options().scenes();
        makeView([this] { nextScene(); });
    }

    // Ends a wait for the page at once with the cancellation.
    void cancelWait()
    {
        if (waiting_)
            answerWait(std::make_exception_ptr(CancellationError()));
    }

    [[nodiscard]] const fs::path& folder() const { return folder_; }
    [[nodiscard]] QWidget* view() const { return view_; }

private:
    class Page;

    [[nodiscard]] const ShowVideo::Options& options() const { return exporter_.options_; }
    [[nodiscard]] bool cancelled() const { return exporter_.cancelled_; }
    [[nodiscard]] std::int64_t total() const { return options().totalFrames(); }

    void report(std::string scene, std::string stage)
    {
        if (progress_)
            progress_(ShowVideo::Progress(writer_ ? written_ : total(), total(), std::move(scene), std::move(stage)));
    }

    void makeView(std::function<void()> then);
    void removeView();
    void removeFolder()
    {
        if (folder_.empty())
            return;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        folder_.clear();
    }

    // --- waits for the page: one at a time, each ended by its answer, its time limit or cancelling.

    void wait(std::chrono::milliseconds limit, std::exception_ptr onTimeOut, std::function<void(std::exception_ptr)> then)
    {
        ++wait_;
        waiting_ = std::move(then);
        const std::uint64_t id = wait_;
        QTimer::singleShot(limit, this, [this, id, onTimeOut] {
            if (id == wait_ && waiting_)
                answerWait(onTimeOut);
        });
    }
    void answerWait(std::exception_ptr failure)
    {
        auto then = std::exchange(waiting_, nullptr);
        ++wait_;
        // Never from inside the caller's own call: the answer comes from the event loop.
        QTimer::singleShot(0, this, [then = std::move(then), failure] { then(failure); });
    }

    void load(const QUrl& url, std::function<void()> then);
    void runScript(std::string_view body, std::exception_ptr onTimeOut, std::function<void(const Answer&)> then);
    void answered(const QString& message);

    // --- work in the pool, awaited on the GUI thread.

    void inPool(std::function<void()> work, std::function<void(std::exception_ptr)> then)
    {
        auto* watcher = new QFutureWatcher<std::exception_ptr>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [watcher, then = std::move(then)] {
            const std::exception_ptr failure = watcher->result();
            watcher->deleteLater();
            then(failure);
        });
        task_ = QtConcurrent::run([work = std::move(work)]() -> std::exception_ptr {
            try {
                work();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
        watcher->setFuture(task_);
    }

    // --- the recording.

    void nextScene();
    void prepareScene(const std::string& scene);
    void step();
    void watchSurface();
    void whenDrawn(int rendersAtAnswer, std::function<void()> then);
    void whenSettled(std::function<void()> then);
    void whenQuiet(const std::function<void()>& then, std::chrono::steady_clock::time_point deadline);
    struct Frame;
    void capture(double darkness);
    void write(Frame frame);
    void startWriting(Frame frame);
    void whenWritten(std::function<void()> then);
    void finishMovie();
    void deliver();
    void stop();
    void end(std::exception_ptr failure);
    void close(std::exception_ptr failure);

    ShowVideoExporter& exporter_;
    fs::path to_;
    Progress progress_;
    Done done_;
    std::string token_;  // begins the console lines that carry the scripts' answers

    fs::path folder_;
    std::unique_ptr<ShowVideo::Writer> writer_;
    std::unique_ptr<ShowSchemeHandler> handler_;
    QPointer<QWebEngineProfile> profile_;
    QPointer<QWebEngineView> view_;
    QFuture<std::exception_ptr> task_;

    std::vector<std::string> scenes_;
    std::size_t sceneIndex_ = 0;
    std::string stage_;
    std::int64_t frame_ = 0;  // the scene's frames captured
    std::int64_t lastIndex_ = 0;

    // The writer takes one frame at a time in the pool, while the page draws the next; a frame captured
    // before the writer is free waits for it, and the page waits with it.
    struct Frame {
        QImage image;
        double darkness = 0;
        std::string scene;  // and the stage, for the progress once it is written
        std::string stage;
    };
    bool writing_ = false;
    std::optional<Frame> waitingFrame_;
    std::function<void()> whenWritten_;  // once the writer has taken every frame
    std::int64_t written_ = 0;           // frames the writer has taken
    std::exception_ptr ending_;          // how the export ended, told once the writer has let go of its frame

    std::uint64_t wait_ = 0;
    std::function<void(std::exception_ptr)> waiting_;
    std::function<void(const Answer&)> answering_;
    std::uint64_t script_ = 0;
    std::function<void(bool ok, const QString& error)> loading_;
    QPointer<QQuickWidget> surface_;  // the view's current drawing surface (a page load may make another)
    int renders_ = 0;                 // pictures it has drawn of a new frame of the page
    bool grabbing_ = false;           // while the capture has it draw the frame it holds once more
    std::function<void()> drawn_;
    bool ended_ = false;
};

// The recording view's page: it hands the scripts' answers on, keeps to the navigation rule and opens
// no windows.
class ShowVideoExporter::Recording::Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, Recording& recording, QObject* parent)
        : QWebEnginePage(profile, parent), recording_(recording)
    {
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override
    {
        recording_.answered(message);
    }
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return recording_.exporter_.policy && recording_.exporter_.policy(url, isMainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    Recording& recording_;
};

void ShowVideoExporter::Recording::makeView(std::function<void()> then)
{
    handler_ = std::make_unique<ShowSchemeHandler>(exporter_.server_);
    // Off the record: nothing of the show stays on disk.
    profile_ = keepingIcuLocale([this] { return new QWebEngineProfile(this); });
    profile_->installUrlSchemeHandler(ShowSchemeHandler::scheme, handler_.get());
    view_ = new QWebEngineView();
    // Shown to Qt, so that the page renders and animates unthrottled, but never put on a screen.
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    auto* page = new Page(profile_, *this, view_);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    view_->setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (!loading_ || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        auto then = std::exchange(loading_, nullptr);
        then(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus, info.errorString());
    });
    // The page is laid out at 1920 × 1080 CSS pixels and captured at the movie's width in device pixels.
    const double ratio = view_->devicePixelRatioF() > 0 ? view_->devicePixelRatioF() : 1.0;
    const double scale = options().size().width / pageWidth / ratio;
    view_->resize(qRound(pageWidth * scale), qRound(pageHeight * scale));
    page->setZoomFactor(scale);
    // The view draws through a child surface that its first page brings. Were it shown before, Qt would
    // make its window anew for that surface and put it on the screen, over the user's windows, whatever
    // the view's attribute says; so it is shown only once that surface is there.
    load(QUrl(QStringLiteral("about:blank")), [this, then = std::move(then)] {
        view_->show();
        then();
    });
}

void ShowVideoExporter::Recording::removeView()
{
    loading_ = nullptr;
    if (view_) {
        view_->hide();
        delete view_;  // the page goes with it, before its profile
    }
    delete profile_;
    handler_.reset();
}

void ShowVideoExporter::Recording::load(const QUrl& url, std::function<void()> then)
{
    const std::exception_ptr timedOut = failureOf(localized("The request timed out."));
    wait(exporter_.limits_.pageLoad, timedOut, [this, then = std::move(then)](std::exception_ptr failure) {
        if (failure) {
            loading_ = nullptr;
            if (view_)
                view_->page()->triggerAction(QWebEnginePage::Stop);
            end(failure);
            return;
        }
        then();
    });
    loading_ = [this](bool ok, const QString& error) {
        if (!waiting_)
            return;
        answerWait(ok ? nullptr : failureOf(error.isEmpty() ? localized("The show could not be captured.") : error.toStdString()));
    };
    view_->page()->load(url);
}

void ShowVideoExporter::Recording::runScript(std::string_view body, std::exception_ptr onTimeOut,
                                             std::function<void(const Answer&)> then)
{
    const std::uint64_t id = ++script_;
    const std::string prefix = token_ + std::to_string(id) + " ";
    // The body runs as an async function in the page's main world; its settled value or failure comes
    // back as one console line.
    const std::string script =
        "(async () => {\n" + std::string(body) + "\n})().then(v => console.debug('" + prefix +
        "' + (v === undefined ? '{}' : JSON.stringify({value: v}))), e => console.debug('" + prefix +
        "' + JSON.stringify({error: String((e && e.message) || e)})));";
    auto answer = std::make_shared<Answer>();
    wait(exporter_.limits_.script, onTimeOut, [this, answer, then = std::move(then)](std::exception_ptr failure) {
        answering_ = nullptr;
        if (failure) {
            end(failure);
            return;
        }
        then(*answer);
    });
    answering_ = [this, answer, id](const Answer& given) {
        if (id != script_ || !waiting_)
            return;
        *answer = given;
        answerWait(nullptr);
    };
    view_->page()->runJavaScript(QString::fromStdString(script));
}

void ShowVideoExporter::Recording::answered(const QString& message)
{
    if (!message.startsWith(QString::fromStdString(token_)))
        return;
    const QString rest = message.mid(static_cast<qsizetype>(token_.size()));
    const qsizetype space = rest.indexOf(' ');
    if (space < 0 || rest.left(space).toULongLong() != script_ || !answering_)
        return;
    Answer answer;
    try {
        const JSON reply = JSON::parse(rest.mid(space + 1).toStdString());
        answer.value = reply["value"];
        if (const auto error = reply["error"])
            answer.error = error->asString().value_or("");
    } catch (const std::exception&) {
        answer.error = localized("The show could not be captured.");
    }
    // Taken out first: what it starts may set the next one.
    const auto answering = std::exchange(answering_, nullptr);
    answering(answer);
}

void ShowVideoExporter::Recording::nextScene()
{
    if (cancelled()) {
        stop();
        return;
    }
    if (sceneIndex_ >= scenes_.size()) {
        finishMovie();
        return;
    }
    const std::string scene = scenes_[sceneIndex_];
    const std::string name = ShowVideo::sceneName(scene);
    report(scene, localized("Preparing the %@…", {name}));
    const QUrl url = ShowSchemeHandler::renderURL(QString::fromStdString(scene), options());
    load(url, [this, scene] { prepareScene(scene); });
}

void ShowVideoExporter::Recording::prepareScene(const std::string& scene)
{
    const auto notPrepared = [](const std::string& detail) {
        return EngineError(localized("The show could not be prepared for this mosaic (%@).", {detail}));
    };
    runScript(ShowVideo::readyScript, std::make_exception_ptr(notPrepared(localized("no answer"))),
              [this, scene, notPrepared](const Answer& ready) {
                  if (ready.error) {
                      end(failureOf(*ready.error));
                      return;
                  }
                  if (!ready.value || ready.value->asBool() != true) {
                      const std::string detail = !ready.value                 ? localized("no answer")
                                                 : ready.value->asString()    ? *ready.value->asString()
                                                                              : ready.value->pythonCompactText();
                      end(std::make_exception_ptr(notPrepared(detail)));
                      return;
                  }
                  watchSurface();
                  runScript(ShowVideo::startScript, std::make_exception_ptr(notCaptured()), [this, scene](const Answer& started) {
                      if (started.error) {
                          end(failureOf(*started.error));
                          return;
                      }
                      stage_ = localized("Rendering the %@", {ShowVideo::sceneName(scene)});
                      frame_ = 0;
                      lastIndex_ = 0;
                      whenSettled([this] { step(); });
                  });
              });
}

void ShowVideoExporter::Recording::step()
{
    if (cancelled()) {
        stop();
        return;
    }
    const std::int64_t limit = options().wholePass ? options().maxSecondsPerScene * options().fps : options().framesPerScene();
    if (frame_ >= limit) {
        ++sceneIndex_;
        nextScene();
        return;
    }
    watchSurface();
    // In a whole pass the page is asked where its pass stands right after the step, in the same script:
    // one round trip to the page per frame.
    const std::string body = !options().wholePass ? ShowVideo::stepScript(options().fps)
                                                  : "await (async () => {\n" + ShowVideo::stepScript(options().fps) +
                                                        "\n})();\nreturn await (async () => {\n" +
                                                        std::string(ShowVideo::passScript) + "\n})();";
    runScript(body, std::make_exception_ptr(notCaptured()), [this](const Answer& stepped) {
        // The page answers once its frame is drawn; the frame reaches the view after that.
        const int rendersAtAnswer = renders_;
        if (stepped.error) {
            end(failureOf(*stepped.error));
            return;
        }
        const std::int64_t fadeLength = options().wholePass ? std::numeric_limits<std::int64_t>::max() : options().framesPerScene();
        const double darkness = ShowVideo::darkness(frame_, fadeLength, options().fps);
        if (!options().wholePass) {
            whenDrawn(rendersAtAnswer, [this, darkness] { capture(darkness); });
            return;
        }
        double dark = darkness;
        if (const std::optional<ShowVideo::Pass> pass = ShowVideo::Pass::fromAnswer(stepped.value)) {
            dark = std::max(dark, ShowVideo::fadeOut(pass->remaining));
            if (pass->index != lastIndex_ && pass->total > 0) {
                const std::string scene = scenes_[sceneIndex_];
                stage_ = localized(scene == "journey" ? "%@ · story %@ of %@" : "%@ · photo %@ of %@",
                                   {localized("Rendering the %@", {ShowVideo::sceneName(scene)}),
                                    std::to_string(pass->index), std::to_string(pass->total)});
            }
            if (pass->done) {
                ++sceneIndex_;
                nextScene();
                return;
            }
            lastIndex_ = pass->index;
        }
        whenDrawn(rendersAtAnswer, [this, dark] { capture(dark); });
    });
}

// The view draws the page's frames through a Qt Quick widget, which it makes anew for a new page. The
// widget draws by itself when a new frame of the page reaches it: those pictures are counted, not the
// ones a capture asks for.
void ShowVideoExporter::Recording::watchSurface()
{
    auto* surface = qobject_cast<QQuickWidget*>(view_->focusProxy());
    if (surface == surface_)
        return;
    if (surface_)
        disconnect(surface_->quickWindow(), nullptr, this, nullptr);
    surface_ = surface;
    if (surface_ != nullptr) {
        connect(surface_->quickWindow(), &QQuickWindow::afterRendering, this, [this] {
            if (grabbing_)
                return;
            ++renders_;
            if (drawn_)
                QTimer::singleShot(0, this, std::exchange(drawn_, nullptr));
        });
    }
}

// The page says it has drawn a frame before the frame reaches the view, by as much as the compositing of
// the picture takes (the larger the picture and the busier the computer, the longer): the capture waits
// until the view has drawn a new frame since that answer. A capture taken before would show the frame
// before.
void ShowVideoExporter::Recording::whenDrawn(int rendersAtAnswer, std::function<void()> then)
{
    if (renders_ > rendersAtAnswer || !surface_) {
        then();
        return;
    }
    drawn_ = then;
    const int renders = renders_;
    QTimer::singleShot(drawLimit, this, [this, renders] {
        if (drawn_ && renders_ == renders)
            std::exchange(drawn_, nullptr)();
    });
}

// A new page draws a few frames as it loads, gets ready and starts, and they reach the view one after
// the other, some of them after the start's answer: the first step waits until they have all come, so
// that none of them is taken for its own frame.
void ShowVideoExporter::Recording::whenSettled(std::function<void()> then)
{
    const auto deadline = std::chrono::steady_clock::now() + drawLimit + settledAfter;
    whenDrawn(renders_, [this, then = std::move(then), deadline] { whenQuiet(then, deadline); });
}

void ShowVideoExporter::Recording::whenQuiet(const std::function<void()>& then, std::chrono::steady_clock::time_point deadline)
{
    const int renders = renders_;
    QTimer::singleShot(settledAfter, this, [this, renders, deadline, then] {
        if (ended_)
            return;
        if (renders_ == renders || std::chrono::steady_clock::now() >= deadline)
            then();
        else
            whenQuiet(then, deadline);
    });
}

void ShowVideoExporter::Recording::capture(double darkness)
{
    // The picture is read back from the surface as it is (R, G, B, A), and the writer converts it in the
    // pool; the view's own grab would convert it once more here.
    grabbing_ = true;
    QImage image = surface_ ? surface_->grabFramebuffer() : view_->grab().toImage();
    grabbing_ = false;
    if (image.isNull()) {
        end(std::make_exception_ptr(notCaptured()));
        return;
    }
    ++frame_;
    write({std::move(image), darkness, scenes_[sceneIndex_], stage_});
}

// Hands the frame to the writer, and the page goes on to the next step while the writer converts and
// encodes it. When the writer is still busy with the frame before, this one waits, and so does the page.
void ShowVideoExporter::Recording::write(Frame frame)
{
    if (writing_) {
        waitingFrame_ = std::move(frame);
        return;
    }
    startWriting(std::move(frame));
    step();
}

void ShowVideoExporter::Recording::startWriting(Frame frame)
{
    writing_ = true;
    // The writer reads R, G, B, A bytes (Qt's RGBA8888) or B, G, R, A (Qt's 32-bit formats on this
    // little-endian machine).
    using Order = ShowVideo::Picture::Order;
    const QImage::Format format = frame.image.format();
    const bool rgba = format == QImage::Format_RGBA8888_Premultiplied || format == QImage::Format_RGBX8888;
    if (!rgba && format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        frame.image.convertTo(QImage::Format_ARGB32_Premultiplied);
    ShowVideo::Writer* writer = writer_.get();
    inPool(
        [writer, image = frame.image, darkness = frame.darkness, order = rgba ? Order::rgba : Order::bgra] {
            writer->append({image.constBits(), image.width(), image.height(), image.bytesPerLine(), order}, darkness);
        },
        [this, scene = std::move(frame.scene), stage = std::move(frame.stage)](std::exception_ptr failure) {
            writing_ = false;
            if (ended_) {
                close(ending_);
                return;
            }
            if (failure) {
                end(failure);
                return;
            }
            ++written_;
            if (written_ % progressEvery == 0)
                report(scene, stage);
            if (waitingFrame_) {
                Frame next = std::move(*waitingFrame_);
                waitingFrame_.reset();
                write(std::move(next));
            } else if (whenWritten_) {
                std::exchange(whenWritten_, nullptr)();
            }
        });
}

// Runs `then` once the writer has taken every frame captured.
void ShowVideoExporter::Recording::whenWritten(std::function<void()> then)
{
    if (!writing_ && !waitingFrame_)
        then();
    else
        whenWritten_ = std::move(then);
}

void ShowVideoExporter::Recording::finishMovie()
{
    whenWritten([this] {
        removeView();
        ShowVideo::Writer* writer = writer_.get();
        inPool([writer] { writer->finish(); },
               [this](std::exception_ptr failure) {
                   writer_.reset();  // finished, or abandoned by its failure
                   if (failure) {
                       end(failure);
                       return;
                   }
                   if (cancelled()) {
                       end(std::make_exception_ptr(CancellationError()));
                       return;
                   }
                   deliver();
               });
    });
}

// The finished movie goes to the destination, with the music when there is music; cancelling no longer
// stops it.
void ShowVideoExporter::Recording::deliver()
{
    const fs::path video = folder_ / "video.mp4";
    const fs::path hidden = hiddenSibling(to_);
    const std::optional<fs::path> music = options().music;
    if (music)
        report("", localized("Adding the music…"));
    inPool(
        [video, hidden, music, to = to_] {
            try {
                if (music) {
                    ShowVideo::addMusic(video, *music, hidden);
                } else {
                    // The working folder may lie on another file system than the destination: the movie
                    // is copied beside the destination first, so that the last step is a rename.
                    if (std::rename(video.c_str(), hidden.c_str()) != 0) {
                        if (errno != EXDEV)
                            throw std::system_error(errno, std::generic_category());
                        fs::copy_file(video, hidden);
                    }
                }
                replaceWith(hidden, to);
            } catch (...) {
                std::error_code ignored;
                fs::remove(hidden, ignored);
                throw;
            }
        },
        [this, music](std::exception_ptr failure) {
            if (!failure && music)
                report("", localized("Done"));
            end(failure);
        });
}

// Cancelled while recording: the movie is abandoned.
void ShowVideoExporter::Recording::stop()
{
    end(std::make_exception_ptr(CancellationError()));
}

void ShowVideoExporter::Recording::end(std::exception_ptr failure)
{
    if (ended_)
        return;
    ended_ = true;
    waiting_ = nullptr;
    answering_ = nullptr;
    loading_ = nullptr;
    drawn_ = nullptr;
    waitingFrame_.reset();
    whenWritten_ = nullptr;
    removeView();
    // A frame the writer is taking is let go of first.
    if (writing_) {
        ending_ = failure;
        return;
    }
    close(failure);
}

void ShowVideoExporter::Recording::close(std::exception_ptr failure)
{
    if (writer_) {
        writer_->cancel();
        writer_.reset();
    }
    removeFolder();
    // Told from the event loop, never from inside the exporter's own calls, so that the owner may let
    // the exporter go then; an exporter let go before tells nothing.
    if (done_)
        QTimer::singleShot(0, &exporter_, [done = std::move(done_), failure] { done(failure); });
}

ShowVideoExporter::ShowVideoExporter(const fs::path& project, ShowVideo::Options options, QObject* parent)
    : ShowVideoExporter(std::make_shared<const ShowServer>(ProjectStore(project), bundleContentsURL() / "Resources/app/web",
                                                           PhotosAccess::shared().library()),
                        std::move(options), Limits{}, parent)
{
}

ShowVideoExporter::ShowVideoExporter(std::shared_ptr<const ShowServer> server, ShowVideo::Options options, Limits limits,
                                     QObject* parent)
    : QObject(parent), server_(std::move(server)), options_(std::move(options)), limits_(limits)
{
}

ShowVideoExporter::~ShowVideoExporter()
{
    cancelled_ = true;
    recording_.reset();
}

void ShowVideoExporter::exportVideo(const fs::path& to, Progress progress, Done done)
{
    if (started_)
        throw std::logic_error("An exporter records once");
    started_ = true;
    recording_ = std::make_unique<Recording>(*this, to, std::move(progress), std::move(done));
    recording_->start();
}

void ShowVideoExporter::cancel()
{
    cancelled_ = true;
    if (recording_)
        recording_->cancelWait();
}

bool ShowVideoExporter::showWindowAllows(const QUrl& url, bool isMainFrame)
{
    return ShowWindow::policy(url, ShowWindow::Navigation::other, isMainFrame) == ShowWindow::Decision::allow;
}

std::optional<fs::path> ShowVideoExporter::workingFolder() const
{
    if (!recording_ || recording_->folder().empty())
        return std::nullopt;
    return recording_->folder();
}

QWidget* ShowVideoExporter::view() const { return recording_ ? recording_->view() : nullptr; }

}  // namespace rirazovar
