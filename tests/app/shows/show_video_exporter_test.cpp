#include "app/shows/show_video_exporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_error.h"
#include "engine/core/private_temporary.h"
#include "engine/shows/show_server.h"
#include "engine/shows/show_video_writer.h"
#include "show-support/show_scheme_handler.h"
#include "show-support/show_web_engine.h"
#include "tests/support/app/shown_windows.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/show_video_files.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// How one export ended, what it reported on the way, and the windows the display showed meanwhile.
struct Outcome {
    bool ended = false;
    std::exception_ptr failure;
    std::vector<ShowVideo::Progress> reports;
    qint64 milliseconds = 0;
    std::vector<testing::ShownWindow> shown;

    [[nodiscard]] QString shownWindows() const
    {
        QStringList windows;
        for (const auto& window : shown)
            windows << QString::fromStdString(testing::describe(window));
        return windows.join(QStringLiteral(", "));
    }

    [[nodiscard]] bool cancelled() const
    {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const CancellationError&) {
            return true;
        } catch (...) {
        }
        return false;
    }
    [[nodiscard]] std::string error() const
    {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no error)";
    }
};

// The exports' working folders in the user's private temporary folder.
std::vector<fs::path> workingFolders()
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(privateTemporaryFolder()))
        if (entry.path().filename().string().starts_with("show-export-"))
            found.push_back(entry.path());
    return found;
}

// The frame number a picture of the test page shows in its twelve blocks, the level of its white
// square (255 undarkened), and the colour of the background its WebGL canvas fills.
struct Shown {
    int number = -1;
    double white = 0;
    std::array<double, 3> background{};
};
// The test page's background of frame n, undarkened.
std::array<double, 3> backgroundOf(std::int64_t n)
{
    return {static_cast<double>((40 + n * 37) % 200 + 30), static_cast<double>((90 + n * 71) % 200 + 30),
            static_cast<double>((150 + n * 113) % 200 + 30)};
}
Shown shown(const testing::DecodedPicture& picture)
{
    const double sx = picture.width / 1920.0, sy = picture.height / 1080.0;
    const auto level = [&](int x, int y, int w, int h) {
        const auto mean = picture.mean(static_cast<int>(x * sx), static_cast<int>(y * sy), static_cast<int>(w * sx),
                                       static_cast<int>(h * sy));
        return (mean[0] + mean[1] + mean[2]) / 3;
    };
    Shown result;
    result.white = level(70, 70, 100, 100);
    int bits = 0;
    for (int bit = 0; bit < 12; ++bit)
        bits = bits * 2 + (level(150 + bit * 140, 900, 60, 80) > result.white / 2 ? 1 : 0);
    result.number = bits;
    result.background = picture.mean(static_cast<int>(300 * sx), static_cast<int>(400 * sy), static_cast<int>(100 * sx),
                                     static_cast<int>(100 * sy));
    return result;
}

}  // namespace

class ShowVideoExporterTest : public QObject {
    Q_OBJECT
private:
    testing::TemporaryFolder folder_;
    std::unique_ptr<testing::ShowPackageFixture> package_;
    std::shared_ptr<const ShowServer> server_;

    // Options for short scenes of the test page at 10 frames a second; `page` are its switches.
    static ShowVideo::Options options(std::vector<std::string> page = {}, std::int64_t seconds = 2)
    {
        ShowVideo::Options options;
        options.fps = 10;
        options.secondsPerScene = seconds;
        options.featured = std::move(page);
        return options;
    }

    Outcome record(ShowVideoExporter& exporter, const fs::path& to,
                   const std::function<void(const ShowVideo::Progress&)>& onProgress = {})
    {
        Outcome outcome;
        // The recording is never put on the screen: the display shows no window of this program (which
        // opens none of its own) at any moment of the export.
        QTimer watch;
        connect(&watch, &QTimer::timeout, &exporter, [&] {
            for (const auto& window : testing::shownWindows())
                if (std::none_of(outcome.shown.begin(), outcome.shown.end(), [&](const auto& seen) { return seen.id == window.id; }))
                    outcome.shown.push_back(window);
        });
        watch.start(20);
        QElapsedTimer timer;
        timer.start();
        exporter.exportVideo(
            to,
            [&](const ShowVideo::Progress& progress) {
                outcome.reports.push_back(progress);
                if (onProgress)
                    onProgress(progress);
            },
            [&](std::exception_ptr failure) {
                outcome.failure = failure;
                outcome.ended = true;
            });
        if (!QTest::qWaitFor([&] { return outcome.ended; }, 180'000))
            qWarning("The export did not end");
        outcome.milliseconds = timer.elapsed();
        return outcome;
    }

    ShowVideoExporter::Limits shortLimits() const { return {std::chrono::milliseconds(20'000), std::chrono::milliseconds(1'500)}; }

private slots:
    void initTestCase()
    {
        package_ = std::make_unique<testing::ShowPackageFixture>(folder_.path());
        fs::create_directories(folder_ / "app");
        fs::copy(testing::sourceData("support/show_video_web"), folder_ / "app/web", fs::copy_options::recursive);
        server_ = std::make_shared<const ShowServer>(package_->package, folder_ / "app/web");
        // What an earlier run that crashed may have left.
        for (const fs::path& left : workingFolders())
            fs::remove_all(left);
    }

    // The recording view keeps to the show window's rule, with nothing of it but loading or not: the
    // recording's own address and the page's frames load; another page of the show, or a web site in
    // the main frame, is dropped.
    void followsTheShowWindowsRule()
    {
        struct Case {
            QUrl url;
            bool main;
            bool allowed;
        };
        const std::vector<Case> cases{
            {ShowSchemeHandler::renderURL(QStringLiteral("scene"), options(), 1920, 1.0), true, true},
            {QUrl(QStringLiteral("studio://show/show")), true, true},
            {QUrl(QStringLiteral("studio://show/web/show.js")), false, true},
            {QUrl(QStringLiteral("studio://show/start")), true, false},
            {QUrl(QStringLiteral("about:blank")), true, true},
            {QUrl(QStringLiteral("blob:studio://show/0c5e")), false, true},
            {QUrl(QStringLiteral("https://www.google.com/maps/embed?pb=1")), false, true},
            {QUrl(QStringLiteral("https://www.google.com/maps/embed?pb=1")), true, false},
            {QUrl(QStringLiteral("file:///etc/passwd")), false, false},
        };
        for (const Case& c : cases)
            QVERIFY2(ShowVideoExporter::showWindowAllows(c.url, c.main) == c.allowed,
                     qPrintable(c.url.toString() + (c.main ? QStringLiteral(" (main frame)") : QStringLiteral(" (frame)"))));
        QVERIFY(ShowVideoExporter(server_, options(), ShowVideoExporter::Limits{}).policy);
    }

    // Twenty frames of one scene at 10 frames a second: every frame shows the page's own frame, faded in
    // and out over 0.7 s; progress at the start and every fifth frame; nothing left behind.
    void recordsEveryFrameOfAScene()
    {
        const fs::path to = folder_ / "scene.mp4";
        ShowVideoExporter exporter(server_, options(), ShowVideoExporter::Limits{});
        const Outcome outcome = record(exporter, to);
        QCOMPARE(outcome.error(), std::string("(no error)"));
        QVERIFY2(outcome.shown.empty(), qPrintable(outcome.shownWindows()));
        QVERIFY(workingFolders().empty());
        QCOMPARE(exporter.view(), nullptr);
        qInfo("20 frames recorded in %lld ms", static_cast<long long>(outcome.milliseconds));

        std::vector<std::int64_t> frames;
        for (const auto& report : outcome.reports) {
            frames.push_back(report.frame);
            QCOMPARE(report.total, std::int64_t{20});
            QCOMPARE(report.scene, std::string("classic"));
        }
        QCOMPARE(frames, (std::vector<std::int64_t>{0, 5, 10, 15, 20}));
        QCOMPARE(outcome.reports.front().stage, std::string("Preparing the galaxy…"));
        QCOMPARE(outcome.reports.back().stage, std::string("Rendering the galaxy"));

        const JSON video = testing::probedStream(to, "video");
        QCOMPARE(video["nb_read_frames"]->asString(), std::optional<std::string>("20"));
        QCOMPARE(video["width"]->asDouble(), std::optional<double>(1920));
        QVERIFY(testing::probedStream(to, "audio").isNull());
        int seen = 0;
        testing::eachPicture(to, [&](const testing::DecodedPicture& picture) {
            const double darkness = ShowVideo::darkness(picture.index, 20, 10);
            const Shown mark = shown(picture);
            QVERIFY2(std::abs(mark.white - 255 * (1 - darkness)) < 10,
                     qPrintable(QString("frame %1: white %2, darkness %3").arg(picture.index).arg(mark.white).arg(darkness)));
            if (darkness < 0.8) {
                QCOMPARE(mark.number, static_cast<int>(picture.index));
                const auto expected = backgroundOf(picture.index);
                for (std::size_t c = 0; c < 3; ++c)
                    QVERIFY2(std::abs(mark.background[c] - expected[c] * (1 - darkness)) < 10,
                             qPrintable(QString("frame %1: background %2 %3 %4").arg(picture.index).arg(mark.background[0])
                                            .arg(mark.background[1]).arg(mark.background[2])));
            }
            ++seen;
        });
        QCOMPARE(seen, 20);
    }

    // For 2160 lines the page is laid out as for 1080 and captured at twice the size.
    void capturesTheLargeSize()
    {
        const fs::path to = folder_ / "large.mp4";
        ShowVideo::Options large = options({}, 2);
        large.fps = 5;
        large.lines = 2160;
        ShowVideoExporter exporter(server_, large, ShowVideoExporter::Limits{});
        const Outcome outcome = record(exporter, to);
        QCOMPARE(outcome.error(), std::string("(no error)"));
        QVERIFY2(outcome.shown.empty(), qPrintable(outcome.shownWindows()));
        const JSON video = testing::probedStream(to, "video");
        QCOMPARE(video["width"]->asDouble(), std::optional<double>(3840));
        QCOMPARE(video["nb_read_frames"]->asString(), std::optional<std::string>("10"));
        testing::eachPicture(to, [&](const testing::DecodedPicture& picture) {
            if (picture.index > 0 && picture.index < 9) {
                QCOMPARE(shown(picture).number, static_cast<int>(picture.index));
                QVERIFY(std::abs(shown(picture).background[0] - backgroundOf(picture.index)[0] *
                                                                    (1 - ShowVideo::darkness(picture.index, 10, 5))) < 10);
            }
            if (picture.index == 5)
                QVERIFY(shown(picture).white > 245);
        });
    }

    // A whole pass that the page ends at its twentieth step: nineteen frames, faded in over the first
    // 0.7 s and out by the time the page says is left, and the stage naming the page's photo.
    void recordsAWholePass()
    {
        const fs::path to = folder_ / "pass.mp4";
        ShowVideo::Options pass = options({"pass:20", "index:4"});
        pass.wholePass = true;
        pass.passEstimates = {1};
        ShowVideoExporter exporter(server_, pass, ShowVideoExporter::Limits{});
        const Outcome outcome = record(exporter, to);
        QCOMPARE(outcome.error(), std::string("(no error)"));
        QCOMPARE(testing::probedStream(to, "video")["nb_read_frames"]->asString(), std::optional<std::string>("19"));
        std::vector<std::string> stages;
        for (const auto& report : outcome.reports)
            stages.push_back(report.stage);
        QCOMPARE(stages, (std::vector<std::string>{"Preparing the galaxy…", "Rendering the galaxy · photo 2 of 5",
                                                   "Rendering the galaxy · photo 3 of 5", "Rendering the galaxy · photo 4 of 5"}));
        std::vector<double> whites;
        testing::eachPicture(to, [&](const testing::DecodedPicture& picture) {
            whites.push_back(shown(picture).white);
            if (picture.index >= 3 && picture.index <= 16)
                QCOMPARE(shown(picture).number, static_cast<int>(picture.index));
        });
        QCOMPARE(whites.size(), std::size_t{19});
        // Frames 7 to 12 are undarkened; frame 13 has 0.6 s left (darkness 1/7), frame 18 0.1 s (6/7).
        for (std::size_t i = 0; i < whites.size(); ++i) {
            const double darkness = i <= 12 ? ShowVideo::darkness(static_cast<std::int64_t>(i), 1'000'000, 10)
                                            : 1 - (19.0 - static_cast<double>(i)) / 7;
            QVERIFY2(std::abs(whites[i] - 255 * (1 - darkness)) < 10,
                     qPrintable(QString("frame %1: white %2, darkness %3").arg(i).arg(whites[i]).arg(darkness)));
        }
    }

    void refusesAPageThatIsNotReady()
    {
        const struct {
            std::vector<std::string> page;
            std::string error;
        } cases[] = {
            {{"ready:false"}, "The show could not be prepared for this mosaic (false)."},
            {{"ready:none"}, "The show could not be prepared for this mosaic (no answer)."},
            {{"ready:hang"}, "The show could not be prepared for this mosaic (no answer)."},
            {{"ready:throw"}, "the scene cannot be built"},
            {{"step:hang:3"}, "The show could not be captured."},
        };
        for (const auto& c : cases) {
            const fs::path to = folder_ / "refused.mp4";
            ShowVideoExporter exporter(server_, options(c.page), shortLimits());
            const Outcome outcome = record(exporter, to);
            QCOMPARE(outcome.error(), c.error);
            QVERIFY(!fs::exists(to));
            QVERIFY(workingFolders().empty());
        }
    }

    // A page without plenRender fails once the ready script has waited for it (200 × 100 ms), even a
    // page that has loaded.
    void namesWhatIsMissing()
    {
        ShowVideoExporter exporter(server_, options({"plen:missing"}), ShowVideoExporter::Limits{});
        QElapsedTimer waited;
        waited.start();
        const Outcome outcome = record(exporter, folder_ / "missing.mp4");
        QVERIFY2(waited.elapsed() >= 20000, qPrintable(QString("answered after %1 ms").arg(waited.elapsed())));
        QVERIFY2(outcome.error().starts_with("The show could not be prepared for this mosaic (missing: ?render=1"),
                 outcome.error().c_str());
        QVERIFY(outcome.error().find("recording classic") != std::string::npos);
    }

    // Cancelling: during a scene, during a step that never settles (at once, not after its limit), and
    // while the movie is being finished (of a one-second scene). The destination stays as it was and
    // nothing is left behind.
    void cancels()
    {
        const fs::path to = folder_ / "kept.mp4";
        std::ofstream(to) << "the user's own file";
        {
            ShowVideoExporter exporter(server_, options(), ShowVideoExporter::Limits{});
            const Outcome outcome = record(exporter, to, [&](const ShowVideo::Progress& progress) {
                if (progress.frame == 5)
                    exporter.cancel();
            });
            QVERIFY(outcome.cancelled());
            QCOMPARE(outcome.reports.back().frame, std::int64_t{5});
        }
        {
            ShowVideoExporter exporter(server_, options({"step:hang:3"}), ShowVideoExporter::Limits{});
            QTimer::singleShot(3'000, &exporter, [&] { exporter.cancel(); });
            const Outcome outcome = record(exporter, to);
            QVERIFY(outcome.cancelled());
            QVERIFY2(outcome.milliseconds < 20'000, qPrintable(QString::number(outcome.milliseconds)));
        }
        {
            // The view goes when the last frame is written and the movie is being finished.
            ShowVideoExporter exporter(server_, options({}, 1), ShowVideoExporter::Limits{});
            QTimer watch;
            bool sawView = false;
            connect(&watch, &QTimer::timeout, &exporter, [&] {
                sawView = sawView || exporter.view() != nullptr;
                if (sawView && exporter.view() == nullptr && !exporter.cancelled())
                    exporter.cancel();
            });
            watch.start(1);
            const Outcome outcome = record(exporter, to);
            QVERIFY(outcome.cancelled());
            QCOMPARE(outcome.reports.back().frame, std::int64_t{10});
        }
        QCOMPARE(testing::readText(to), std::string("the user's own file"));
        QVERIFY(workingFolders().empty());
    }

    // With music: the last two reports, a sound track, cancelling during the mix ignored; an existing
    // file at the destination replaced, a folder there kept.
    void addsTheMusicAndReplacesTheDestination()
    {
        const fs::path music = folder_ / "tone.wav";
        testing::writeTone(music, 1.0);
        const fs::path to = folder_ / "with music.mp4";
        std::ofstream(to) << "an older export";
        ShowVideo::Options withMusic = options();
        withMusic.music = music;
        ShowVideoExporter exporter(server_, withMusic, ShowVideoExporter::Limits{});
        const Outcome outcome = record(exporter, to, [&](const ShowVideo::Progress& progress) {
            if (progress.stage == "Adding the music…")
                exporter.cancel();
        });
        QCOMPARE(outcome.error(), std::string("(no error)"));
        QVERIFY(outcome.reports.size() >= 2);
        const auto& adding = outcome.reports[outcome.reports.size() - 2];
        const auto& done = outcome.reports.back();
        QCOMPARE(adding.stage, std::string("Adding the music…"));
        QCOMPARE(done.stage, std::string("Done"));
        QCOMPARE(adding.frame, std::int64_t{20});
        QCOMPARE(done.total, std::int64_t{20});
        QCOMPARE(done.scene, std::string());
        QCOMPARE(testing::probedStream(to, "audio")["codec_name"]->asString(), std::optional<std::string>("aac"));
        QCOMPARE(testing::probedStream(to, "video")["nb_read_frames"]->asString(), std::optional<std::string>("20"));
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            QVERIFY2(!entry.path().filename().string().starts_with("."), entry.path().c_str());

        const fs::path folderThere = folder_ / "a folder.mp4";
        fs::create_directories(folderThere / "inside");
        ShowVideoExporter second(server_, options({}, 1), ShowVideoExporter::Limits{});
        const Outcome refused = record(second, folderThere);
        QCOMPARE(refused.error(), std::string("Is a directory"));
        QVERIFY(fs::is_directory(folderThere / "inside"));
        QVERIFY(workingFolders().empty());
    }
};

}  // namespace rirazovar

int main(int argc, char** argv)
{
    // As the application prepares it: the show's scheme, and WebGL on the software renderer.
    rirazovar::prepareShowWebEngine();
    QApplication application(argc, argv);
    rirazovar::ShowVideoExporterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "show_video_exporter_test.moc"
