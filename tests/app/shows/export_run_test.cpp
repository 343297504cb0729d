// The export run with an exporter the test drives and a clock it sets: the states a run ends in, with
// the panel's title and buttons; cancelling, which waits for the exporter; the status line; the
// notification; and the computer kept awake exactly while the run runs.
#include "app/shows/export_run.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <system_error>

#include "app/base/interface_language.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/shows/export_run_panel.h"
#include "engine/core/engine_error.h"
#include "tests/app/shows/fake_exporter.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/recording_inhibitor.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

const std::filesystem::path project = "/home/ann/Projects/Anna";
const std::filesystem::path destination = "/home/ann/Videos/Anna show.mp4";

ShowVideo::Options recording()
{
    ShowVideo::Options options;
    options.wholePass = true;
    options.passEstimates = {100};  // 3000 frames planned
    return options;
}

// A run with its panel, its exporter, a clock and a notifier of the test's own, and the computer's sleep
// held by a recording inhibitor.
struct Run {
    Run() : savedInhibitor(SleepInhibitor::shared())
    {
        SleepInhibitor::shared() = inhibitor;
        run = std::make_unique<ExportRun>(exporters.maker());
        run->clock = [this] { return now; };
        run->notify = [this](const MacNotifications::Notice& notice) { notices.push_back(notice); };
        panel = std::make_unique<ExportRunPanel>(*run, [this] { ++closed; });
        panel->reveal = [this](const std::filesystem::path& file) { revealed.push_back(file); };
    }
    ~Run()
    {
        panel.reset();
        run.reset();
        SleepInhibitor::shared() = savedInhibitor;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void start(const QString& title = u"Anna"_s) { run->start(project, recording(), destination, title); }
    void wait(double seconds)
    {
        now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }
    // The panel's buttons that show, by their text.
    [[nodiscard]] QStringList buttons() const
    {
        QStringList texts;
        for (QPushButton* button : {&panel->cancelButton(), &panel->revealButton(), &panel->doneButton(), &panel->closeButton()})
            if (button->isVisibleTo(panel.get()))
                texts.push_back(button->text());
        return texts;
    }

    std::shared_ptr<testing::RecordingInhibitor> inhibitor = std::make_shared<testing::RecordingInhibitor>();
    std::shared_ptr<SleepInhibitor> savedInhibitor;
    testing::FakeExporters exporters;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
    std::vector<MacNotifications::Notice> notices;
    std::vector<std::filesystem::path> revealed;
    int closed = 0;
    std::unique_ptr<ExportRun> run;
    std::unique_ptr<ExportRunPanel> panel;
};

}  // namespace

class ExportRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void init() { installInterfaceLanguage("en"); }

    void startsRunningAwakeWithThePlannedTotal();
    void endsFinishedOrFailedAndLetsTheComputerSleep();
    void cancellingWaitsForTheExporter();
    void aCancelDuringTheMusicEndsFinished();
    void theStatusLineAddsPercentAndTimeLeftFromFrame31();
    void theReadyNotificationNamesTheFile();
    void aRunLetGoStopsItsExporterAndHearsNoMore();
};

void ExportRunTest::startsRunningAwakeWithThePlannedTotal()
{
    Run r;
    QVERIFY(!r.run->active());
    QCOMPARE(r.inhibitor->begun(), std::size_t{0});
    r.start();

    QVERIFY(r.exporters.made());
    QCOMPARE(r.exporters.last().project, project);
    QCOMPARE(r.exporters.last().to, std::optional(destination));
    QVERIFY(r.run->active());
    QVERIFY(!r.run->finished());
    QVERIFY(!r.run->error());
    QCOMPARE(r.run->progress().frame, 0);
    QCOMPARE(r.run->progress().total, 3000);
    QCOMPARE(r.run->progress().scene, std::string());
    QCOMPARE(QString::fromStdString(r.run->progress().stage), u"Preparing the show…"_s);
    QVERIFY(r.run->keepsAwake());
    QCOMPARE(r.inhibitor->reasons(), std::vector<QString>{u"Exporting the show video"_s});
    QCOMPARE(r.inhibitor->held(), std::size_t{1});

    QCOMPARE(r.panel->title().plainText(), u"Exporting the show"_s);
    QCOMPARE(r.buttons(), QStringList{u"Cancel"_s});
    QCOMPARE(r.panel->progressBar().maximum(), 3000);
    QCOMPARE(r.panel->progressBar().value(), 0);
    QCOMPARE(r.panel->statusLabel().text(), u"Preparing the show…"_s);
    QCOMPARE(r.panel->noteLabel().text(), u"Keep this window open. The computer stays awake while it renders."_s);
    QVERIFY(!r.panel->errorLabel().isVisibleTo(r.panel.get()));
    QVERIFY(!r.panel->fileLabel().isVisibleTo(r.panel.get()));
}

void ExportRunTest::endsFinishedOrFailedAndLetsTheComputerSleep()
{
    const std::exception_ptr prepared = std::make_exception_ptr(
        EngineError("The show could not be prepared for this mosaic (missing: ?render=1 loading )."));
    const std::exception_ptr disk = std::make_exception_ptr(std::filesystem::filesystem_error(
        "rename", "/tmp/video.mp4", destination, std::make_error_code(std::errc::no_space_on_device)));
    const struct {
        const char* name;
        std::optional<std::exception_ptr> failure;  // none: cancelled
        bool finished;
        std::optional<QString> error;
        QString title;
        QStringList buttons;
    } cases[] = {
        {"finished", nullptr, true, std::nullopt, u"Your video of the show is ready"_s, {u"Show in Folder"_s, u"Done"_s}},
        {"failed", prepared, false, u"The show could not be prepared for this mosaic (missing: ?render=1 loading )."_s,
         u"The video could not be finished"_s, {u"Close"_s}},
        {"cancelled", std::nullopt, false, u"Export cancelled."_s, u"The video could not be finished"_s, {u"Close"_s}},
        {"disk full", disk, false, std::nullopt, u"The video could not be finished"_s, {u"Close"_s}},
    };
    for (const auto& c : cases) {
        Run r;
        r.start();
        if (!c.failure)
            r.exporters.stop();
        else
            r.exporters.last().done(*c.failure);

        QVERIFY2(!r.run->active(), c.name);
        QCOMPARE(r.run->finished().has_value(), c.finished);
        QCOMPARE(r.run->error().has_value(), !c.finished);
        if (c.error)
            QCOMPARE(r.run->error(), c.error);
        // The computer sleeps again at every end.
        QVERIFY2(!r.run->keepsAwake(), c.name);
        QCOMPARE(r.inhibitor->begun(), std::size_t{1});
        QCOMPARE(r.inhibitor->held(), std::size_t{0});

        QCOMPARE(r.panel->title().plainText(), c.title);
        QCOMPARE(r.buttons(), c.buttons);
        QVERIFY(!r.panel->progressBar().isVisibleTo(r.panel.get()));
        QCOMPARE(r.panel->errorLabel().isVisibleTo(r.panel.get()), !c.finished);
        QCOMPARE(r.panel->errorLabel().text(), r.run->error().value_or(QString()));
        QCOMPARE(r.panel->fileLabel().isVisibleTo(r.panel.get()), c.finished);
        QCOMPARE(r.notices.size(), std::size_t(c.finished ? 1 : 0));

        // The last buttons close the sheet, and "Show in Folder" shows the video in its folder.
        if (c.finished) {
            QCOMPARE(r.panel->fileLabel().text(), u"Anna show.mp4"_s);
            r.panel->revealButton().click();
            QCOMPARE(r.revealed, std::vector<std::filesystem::path>{destination});
            r.panel->doneButton().click();
        } else {
            r.panel->closeButton().click();
        }
        QCOMPARE(r.closed, 1);
    }
    // A failure that names a file says which and why.
    Run r;
    r.start();
    r.exporters.fail(disk);
    QVERIFY2(r.run->error()->contains(u"video.mp4"_s), qPrintable(*r.run->error()));
}

void ExportRunTest::cancellingWaitsForTheExporter()
{
    Run r;
    r.start();
    r.exporters.report({120, 3000, "classic", "Rendering the galaxy"});
    r.panel->cancelButton().click();

    // Asked to stop, the exporter still runs: so does the run, awake, with its Cancel.
    QVERIFY(r.exporters.last().cancelled);
    QVERIFY(r.run->active());
    QVERIFY(r.run->keepsAwake());
    QCOMPARE(r.buttons(), QStringList{u"Cancel"_s});

    r.exporters.stop();
    QVERIFY(!r.run->active());
    QCOMPARE(r.run->error(), std::optional(u"Export cancelled."_s));
    QCOMPARE(r.panel->title().plainText(), u"The video could not be finished"_s);
    QCOMPARE(r.buttons(), QStringList{u"Close"_s});
    QCOMPARE(r.inhibitor->held(), std::size_t{0});
    QVERIFY(r.notices.empty());

    // An ended run has nothing left to cancel.
    r.exporters.last().cancelled = false;
    r.run->cancel();
    QVERIFY(!r.exporters.last().cancelled);
}

void ExportRunTest::aCancelDuringTheMusicEndsFinished()
{
    Run r;
    r.start();
    r.exporters.report({3000, 3000, "", "Adding the music…"});
    r.panel->cancelButton().click();
    QVERIFY(r.exporters.last().cancelled);
    // The video is written: the exporter finishes all the same.
    r.exporters.report({3000, 3000, "", "Done"});
    r.exporters.finish();
    QCOMPARE(r.run->finished(), std::optional(destination));
    QVERIFY(!r.run->error());
    QCOMPARE(r.buttons(), (QStringList{u"Show in Folder"_s, u"Done"_s}));
    QCOMPARE(r.notices.size(), std::size_t{1});
}

void ExportRunTest::theStatusLineAddsPercentAndTimeLeftFromFrame31()
{
    const struct {
        std::int64_t frame;
        std::int64_t total;
        double elapsed;
        const char* status;
    } cases[] = {
        {0, 3000, 0, "Rendering the galaxy"},
        {30, 3000, 10, "Rendering the galaxy"},
        // 90 frames in 151.5 s: 110 left at 0.594 frames a second take 185.2 s.
        {90, 200, 151.5, "Rendering the galaxy · 45 % · about 3:05 left"},
        {31, 100, 31, "Rendering the galaxy · 31 % · about 1:09 left"},
        // The planned total is an estimate: past it, one frame is left.
        {400, 300, 40, "Rendering the galaxy · 99 % · about 0:00 left"},
        {40, 0, 10, "Rendering the galaxy · 97 % · about 0:00 left"},
        // A start at a tenth of a frame a second or slower is counted at that tenth.
        {31, 100, 1000, "Rendering the galaxy · 31 % · about 11:30 left"},
        {40, 100, 400, "Rendering the galaxy · 40 % · about 10:00 left"},
        {35, 3035, 35, "Rendering the galaxy · 1 % · about 50:00 left"},
        {31, 100, 0, "Rendering the galaxy · 31 % · about 0:00 left"},
    };
    for (const auto& c : cases) {
        Run r;
        r.start();
        r.wait(c.elapsed);
        r.exporters.report({c.frame, c.total, "classic", "Rendering the galaxy"});
        QCOMPARE(r.run->statusText(), QString::fromUtf8(c.status));
        QCOMPARE(r.panel->statusLabel().text(), QString::fromUtf8(c.status));
        QCOMPARE(r.panel->progressBar().maximum(), static_cast<int>(std::max<std::int64_t>(c.total, 1)));
    }
}

void ExportRunTest::theReadyNotificationNamesTheFile()
{
    const struct {
        QString title;
        QString notification;
    } cases[] = {
        {u"Anna"_s, u"Anna’s video is ready"_s},
        {QString(), u"Your video is ready"_s},
    };
    for (const auto& c : cases) {
        Run r;
        r.start(c.title);
        r.exporters.finish();
        QCOMPARE(r.notices.size(), std::size_t{1});
        QCOMPARE(r.notices[0].title, c.notification);
        QCOMPARE(r.notices[0].body, u"Anna show.mp4"_s);
        QCOMPARE(r.notices[0].identifier, u"video-/home/ann/Videos/Anna show.mp4"_s);
    }
}

void ExportRunTest::aRunLetGoStopsItsExporterAndHearsNoMore()
{
    Run r;
    r.start();
    auto record = r.exporters.records.back();
    r.panel.reset();
    r.run.reset();
    QVERIFY(record->cancelled);
    QCOMPARE(r.inhibitor->held(), std::size_t{0});
    // What the exporter says as it stops reaches nobody.
    record->progress({10, 3000, "classic", "Rendering the galaxy"});
    record->done(nullptr);
    QVERIFY(r.notices.empty());
}

RIRAZOVAR_QT_TEST(ExportRunTest)

}  // namespace rirazovar

#include "export_run_test.moc"
