// How long the show page takes to draw a frame on the software renderer that computers without a
// working graphics driver have (Mesa's, on the X server in memory): a real project's galaxy pass,
// recorded with the video sheet's own choices, frame by frame through the moments where the camera
// leaves a memory for the overview and the Earth's edge lies along the bottom of the picture. Each frame
// is stepped and captured as the video export captures it; a frame that does not reach the capture
// within its limit ends the program, since the drawing it waits for blocks the GUI thread.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "app/shows/export_show_sheet.h"
#include "app/shows/show_window.h"
#include "engine/core/json.h"
#include "show-support/show_scheme_handler.h"
#include "tests/app/shows/show_web_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

// The project whose video export stood still at "photo 24 of 29": 62 photos of a "30" poster on 50 × 70.
constexpr const char* stalledProject = "galaxy-stall";

// Ends the program with a message when the frame under way takes longer than its limit: the GUI thread
// that waits for the drawing cannot fail the test itself.
class FrameWatch {
public:
    explicit FrameWatch(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
    ~FrameWatch()
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    // A frame at this moment of the pass starts; its limit runs from now.
    void begin(double seconds)
    {
        const std::lock_guard lock(mutex_);
        moment_ = seconds;
        deadline_ = std::chrono::steady_clock::now() + limit_;
        changed_.notify_one();
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!stopped_) {
            if (deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
                std::fprintf(stderr, "FAIL: the frame at %.3f s of the pass was not drawn within %lld s\n", moment_,
                             static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
            if (deadline_)
                changed_.wait_until(lock, *deadline_);
            else
                changed_.wait(lock);
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    double moment_ = 0;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace

class ShowPageDrawingTimeWebTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!testing::hasBrowserDisplay())
            QSKIP("Runs in the browser under Xvfb (the app_shows_show_page_drawing_time test).");
    }

    void drawsEveryFrameOfTheOverviewInBoundedTime();
};

void ShowPageDrawingTimeWebTest::drawsEveryFrameOfTheOverviewInBoundedTime()
{
    if (const auto missing = testing::missingSharedFixture(stalledProject)) {
        if (testing::sharedFixturesRequired())
            QFAIL(missing->c_str());
        QSKIP(missing->c_str());
    }
    const testing::TemporaryHome home;
    const fs::path project = home.path() / stalledProject;
    fs::copy(testing::sharedFixtures() / stalledProject, project, fs::copy_options::recursive);

    // The sheet's own choices: a short whole pass of 29 of the 62 photos, five seconds each, in Full HD.
    ExportShowSheet::Form form;
    ExportShowSheet::refreshPlan(form, JSON::parseFile(project / "data/manifest.json"),
                                 JSON::parseFile(project / "output/current.json"));
    const ShowVideo::Options options = ExportShowSheet::options(form);
    QCOMPARE(options.featured.size(), std::size_t{29});

    // The page laid out at 1920 × 1080 and drawn at one device pixel to the CSS pixel, as it is recorded.
    // The window is out of sight while the recording's page comes: the show it opened with would draw
    // its frames back to back, and the web engine would put the loading after them.
    ShowWindow& window = ShowWindow::open(project);
    const QScopeGuard closing([] { ShowWindow::closeAll(); });  // before the copied project goes
    window.window().resize(1920, 1080);
    window.window().hide();
    const QUrl url = ShowSchemeHandler::renderURL(u"classic"_s, options);
    QSignalSpy loaded(&window.page(), &QWebEnginePage::loadFinished);
    window.page().load(url);
    QVERIFY(QTest::qWaitFor([&] { return !loaded.isEmpty() && window.page().url() == url; }, 90000));
    window.window().show();
    QCOMPARE(testing::settle(window.page(), u"plenRender.ready()"_s), JSON(true));
    QCOMPARE(testing::settle(window.page(), u"plenRender.start()"_s), JSON(true));
    auto* surface = qobject_cast<QQuickWidget*>(window.webView().focusProxy());
    QVERIFY(surface != nullptr);

    // The camera's way back from photo 24 to the whole poster, at 30 frames a second.
    constexpr double from = 138;
    constexpr double to = 141;
    constexpr int fps = 30;
    QCOMPARE(testing::settle(window.page(), u"plenRender.step(%1)"_s.arg(from)), JSON(true));
    FrameWatch watch(std::chrono::seconds(30));
    QImage overview;
    qint64 slowest = 0;
    for (int frame = 1; frame <= static_cast<int>((to - from) * fps); ++frame) {
        const double moment = from + static_cast<double>(frame) / fps;
        watch.begin(moment);
        QElapsedTimer drawn;
        drawn.start();
        QCOMPARE(testing::settle(window.page(), u"plenRender.step(1 / %1)"_s.arg(fps)), JSON(true));
        const QImage picture = surface->grabFramebuffer();
        slowest = std::max(slowest, drawn.elapsed());
        QVERIFY2(picture.width() == 1920 && picture.height() == 1080, qPrintable(u"at %1 s"_s.arg(moment)));
        if (frame == 2 * fps)
            overview = picture;
    }
    qInfo("The slowest frame was stepped and captured in %lld ms", static_cast<long long>(slowest));
    // The picture is the scene, not an empty canvas: the Earth lights its lower part.
    const QImage small = overview.scaled(48, 27, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int lit = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            lit += qGray(small.pixel(x, y)) > 40 ? 1 : 0;
    QVERIFY2(lit > 48, qPrintable(u"%1 lit cells"_s.arg(lit)));
    testing::saveScreenshot(window.window(), u"show-window-overview-software"_s);
}

RIRAZOVAR_QT_TEST(ShowPageDrawingTimeWebTest)

}  // namespace rirazovar

#include "show_page_drawing_time_test.moc"
