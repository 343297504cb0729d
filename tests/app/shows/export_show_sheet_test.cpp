// The video export sheet on a project of the session fixture: its texts as tables, the length column
// with and without a short cut, the plan that only the pace and the scenes change, the music, the
// options and the length an export hands on, the choosers' cancels, the keys, and pictures of the form
// and of the run's panel. In the browser under Xvfb, a real export from the sheet: the display shows
// only the studio window and its sheet, whose panel follows the recording and cancels it. As root with
// the web view's sandbox on, the export says why it cannot record.
#include "app/shows/export_show_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <set>
#include <unistd.h>

#include "app/base/interface_language.h"
#include "app/design/collection_controls.h"
#include "app/look/appearance.h"
#include "app/look/middle_elided_label.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/shows/export_run_panel.h"
#include "app/studio/studio_sheet.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "show-support/show_web_engine.h"
#include "tests/app/ordering/web_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/app/shows/fake_exporter.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/recording_inhibitor.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/shown_windows.h"
#include "tests/support/app/studio_test_case.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
using ShowVideo::Length;

namespace {

const QString musicSentence = u"Music plays from your own file; make sure you may use it."_s;

// The ids "photo-00" … of the fixture's photos, and as many more records as asked.
std::vector<std::string> photoIDs(int count)
{
    std::vector<std::string> ids;
    for (int n = 0; n < count; ++n)
        ids.push_back((n < 10 ? "photo-0" : "photo-") + std::to_string(n));
    return ids;
}

// A project whose mosaic shows `photos` distinct photos (each record only an id), every one of them in a
// tile and the first twice.
struct ExportProject {
    explicit ExportProject(int photos = 24, std::optional<JSON> show = std::nullopt)
    {
        if (photos != 24) {
            JSON::Array records;
            for (const std::string& id : photoIDs(photos))
                records.push_back(testing::photoRecord(id));
            project.setPhotos(std::move(records));
        }
        std::vector<std::string> tiles = photoIDs(photos);
        tiles.push_back(tiles.front());
        project.setTiles(tiles);
        if (show) {
            JSON settings = project.store().loadSettings();
            settings.set("show", *show);
            project.writeSettings(settings);
        }
        session = std::make_unique<StudioSession>(project.root(), engine.call());
        testing::waitUntilIdle(*session);
    }
    ~ExportProject()
    {
        session.reset();
        testing::settle();
    }
    ExportProject(const ExportProject&) = delete;
    ExportProject& operator=(const ExportProject&) = delete;

    [[nodiscard]] JSON savedShow() const
    {
        return memberOrNull(JSON::parseFile(project.store().data() / "project.json"), "show");
    }

    testing::TemporaryHome home;
    testing::SessionProject project;
    testing::FakeActions engine;
    std::unique_ptr<StudioSession> session;
};

// The sheet as the studio window presents it (not dismissible), with choosers, an exporter, a notifier
// and an inhibitor of the test's own; or with the application's own exporter.
struct OpenSheet {
    explicit OpenSheet(StudioSession& session, std::optional<ExportRun::MakeExporter> makeExporter = std::nullopt)
        : sheet(window, false), view(new ExportShowSheet(session, sheet, makeExporter.value_or(exporters.maker()))),
          savedInhibitor(SleepInhibitor::shared())
    {
        SleepInhibitor::shared() = inhibitor;
        sheet.setContent(view);
        QObject::connect(&sheet, &QDialog::finished, [this] { ++closed; });
        view->chooseDestination = [this](const QString& name, std::function<void(std::optional<std::filesystem::path>)> answer) {
            suggested.push_back(name);
            answer(destination);
        };
        view->chooseMusicFile = [this](std::function<void(std::optional<std::filesystem::path>)> answer) { answer(music); };
        view->run().notify = [this](const MacNotifications::Notice& notice) { notices.push_back(notice); };
        view->runPanel().reveal = [](const std::filesystem::path&) {};
    }
    ~OpenSheet() { SleepInhibitor::shared() = savedInhibitor; }
    OpenSheet(const OpenSheet&) = delete;
    OpenSheet& operator=(const OpenSheet&) = delete;

    void show()
    {
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    }
    [[nodiscard]] bool shows(const QWidget& widget) const { return widget.isVisibleTo(view); }
    [[nodiscard]] const ExportShowSheet::Form& form() const { return view->form(); }
    [[nodiscard]] const ShowVideo::Options& options() const { return exporters.last().options; }

    QWidget window;
    testing::FakeExporters exporters;
    StudioSheet sheet;
    ExportShowSheet* view;
    std::shared_ptr<testing::RecordingInhibitor> inhibitor = std::make_shared<testing::RecordingInhibitor>();
    std::shared_ptr<SleepInhibitor> savedInhibitor;
    std::optional<std::filesystem::path> destination = std::filesystem::path("/home/ann/Videos/Anna show.mp4");
    std::optional<std::filesystem::path> music;
    std::vector<QString> suggested;
    std::vector<MacNotifications::Notice> notices;
    int closed = 0;
};

}  // namespace

class ExportShowSheetTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void durationsAreWholeMinutesHalvesUp();
    void thePlanCountsTheMosaicsPhotosOnce();
    void onlyTheGalaxyIsOffered();
    void withoutAShortCutEveryPhotoComesForward();
    void withAShortCutBothLengthsAreOffered();
    void aSavedFullOpensFull();
    void theRenderingTakesTwiceOrFourTimesTheVideo();
    void onlyThePaceChangesTheDurations();
    void musicIsChosenAndRemoved();
    void theOptionsFollowTheForm();
    void aCancelledSaveChooserChangesNothing();
    void escapeCancelsTheFormOrTheRun();
    void screenshots();
};

void ExportShowSheetTest::durationsAreWholeMinutesHalvesUp()
{
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "1 min"}, {29, "1 min"}, {89, "1 min"}, {90, "2 min"}, {3569, "59 min"}, {3570, "1 h 0 min"}, {5430, "1 h 31 min"},
        {-40, "1 min"},
    };
    for (const auto& c : cases)
        QCOMPARE(ExportShowSheet::minutesText(c.seconds), QString::fromUtf8(c.text));
    installInterfaceLanguage("de");
    QCOMPARE(ExportShowSheet::minutesText(5430), u"1\u00A0Std. 31\u00A0Min."_s);
    QCOMPARE(ExportShowSheet::minutesText(600), u"10\u00A0Min."_s);
}

void ExportShowSheetTest::thePlanCountsTheMosaicsPhotosOnce()
{
    const JSON manifest = JSON::parse(R"({"photos": [
        {"id": "a", "date": "2001-05-01"}, {"id": "b"}, {"id": "a", "date": "1999-01-01"}, {"name": "no id"}, {"id": "c"}
    ]})");
    const JSON layout = JSON::parse(R"({"tiles": [
        {"id": "b"}, {"id": "a"}, {"id": 3}, {"id": "gone"}, {"slot": 4}, {"id": "a"}, {"id": ""}
    ]})");
    // Once per tile that has a record, the first record of an id; the tile with the empty id finds the
    // record without one.
    const std::vector<JSON> photos = ExportShowSheet::planPhotos(manifest, layout);
    QCOMPARE(photos.size(), std::size_t{4});
    QCOMPARE(photos[0], JSON::parse(R"({"id": "b"})"));
    QCOMPARE(photos[1], JSON::parse(R"({"id": "a", "date": "2001-05-01"})"));
    QCOMPARE(photos[2], photos[1]);
    QCOMPARE(photos[3], JSON::parse(R"({"name": "no id"})"));

    ExportShowSheet::Form form;
    ExportShowSheet::refreshPlan(form, manifest, layout);
    QCOMPARE(form.plan.total, std::int64_t{2});
    QCOMPARE(form.plan.full.ids, (std::vector<std::string>{"b", "a"}));
    // Without photos or tiles: nothing to show, and the texts say 0 photos.
    ExportShowSheet::refreshPlan(form, JSON::parse(R"({"photos": {}})"), JSON::parse("[]"));
    QCOMPARE(form.plan.total, std::int64_t{0});
    QCOMPARE(ExportShowSheet::everyPhotoText(form.plan, form.length), u"Every photo comes forward: 0 photos · about 1 min"_s);
}

void ExportShowSheetTest::onlyTheGalaxyIsOffered()
{
    const std::vector<ExportShowSheet::SceneChoice> choices = ExportShowSheet::sceneChoices();
    QCOMPARE(choices.size(), std::size_t{1});
    QCOMPARE(choices[0].id, std::string("classic"));
    QCOMPARE(ExportShowSheet::Form().scenes, std::set<std::string>{"classic"});
    QCOMPARE(ExportShowSheet::chosenScenes({}), std::vector<std::string>{"classic"});
    QCOMPARE(ExportShowSheet::chosenScenes({"city", "journey", "classic"}), std::vector<std::string>{"classic"});
    QCOMPARE(ExportShowSheet::sceneLine("classic", 95), u"Galaxy 2 min"_s);
    QCOMPARE(ExportShowSheet::sceneLine("journey", 3600), u"Cinematic journey 1 h 0 min"_s);
    QCOMPARE(ExportShowSheet::sceneLine("sunset", 30), u"sunset 1 min"_s);

    ExportProject project;
    OpenSheet open(*project.session);
    open.show();
    QCOMPARE(open.view->scenesBox(), nullptr);
    QVERIFY(!open.shows(open.view->breakdownLabel()));
    QVERIFY(open.view->summaryLabel().text().startsWith(u"Galaxy · about "_s));
}

void ExportShowSheetTest::withoutAShortCutEveryPhotoComesForward()
{
    ExportProject project;
    OpenSheet open(*project.session);
    open.show();
    // 24 photos at the pace of 5 s: 120 + 20 + 2 overviews of 5 s.
    QCOMPARE(open.form().plan.total, std::int64_t{24});
    QCOMPARE(open.form().plan.full.sceneSeconds, std::vector<std::int64_t>{150});
    QVERIFY(open.shows(open.view->everyPhotoLabel()));
    QCOMPARE(open.view->everyPhotoLabel().text(), u"Every photo comes forward: 24 photos · about 3 min"_s);
    QVERIFY(!open.shows(open.view->lengthButton(Length::shortCut)));
    QVERIFY(!open.shows(open.view->lengthButton(Length::full)));
    QCOMPARE(open.view->explanationLabel().text(), u"The pace is how long each photo stays, and sets the length."_s);
    QCOMPARE(open.view->summaryLabel().text(), u"Galaxy · about 3 min · rendering takes about 5 min. "_s + musicSentence);

    // One length on offer: nothing is written at the export, and the short length falls back to the full.
    const JSON before = project.savedShow();
    open.view->exportButton().click();
    QCOMPARE(open.suggested, std::vector<QString>{project.session->posterSlug() + u" show.mp4"_s});
    QVERIFY(open.exporters.made());
    QCOMPARE(project.savedShow(), before);
    QCOMPARE(open.options().featured, std::vector<std::string>{});
    QCOMPARE(open.options().passEstimates, std::vector<std::int64_t>{150});
    QCOMPARE(open.exporters.last().project, project.project.root());
    QCOMPARE(open.exporters.last().to, open.destination);
    // The run's panel takes the form's place, and the sheet stays.
    QVERIFY(!open.shows(open.view->formView()));
    QVERIFY(open.shows(open.view->runPanel()));
    QCOMPARE(open.closed, 0);
    open.exporters.finish();
    QCOMPARE(open.notices.size(), std::size_t{1});
    QCOMPARE(open.notices[0].title, u"Anna’s video is ready"_s);
    QVERIFY(open.shows(open.view->runPanel()));
    open.view->runPanel().doneButton().click();
    QCOMPARE(open.closed, 1);
}

void ExportShowSheetTest::withAShortCutBothLengthsAreOffered()
{
    ExportProject project(100);
    OpenSheet open(*project.session);
    open.show();
    // 100 photos at 5 s: 565 s; the short cut fits 180 s with 29 photos.
    const auto& plan = open.form().plan;
    QCOMPARE(plan.total, std::int64_t{100});
    QVERIFY(plan.shortCut);
    QCOMPARE(plan.shortCut->count(), std::int64_t{29});
    QCOMPARE(open.form().length, Length::shortCut);
    QVERIFY(!open.shows(open.view->everyPhotoLabel()));
    QRadioButton& shortButton = open.view->lengthButton(Length::shortCut);
    QRadioButton& fullButton = open.view->lengthButton(Length::full);
    QVERIFY(open.shows(shortButton) && open.shows(fullButton));
    QCOMPARE(shortButton.text(), u"Short · about 3 min · 29 of 100 photos"_s);
    QCOMPARE(fullButton.text(), u"Full · every photo · about 9 min"_s);
    QVERIFY(shortButton.isChecked());
    QCOMPARE(open.view->explanationLabel().text(),
             u"Short brings the best photos forward, from across the years. The pace is how long each photo stays."_s);
    QCOMPARE(open.view->summaryLabel().text(), u"Galaxy · about 3 min · rendering takes about 6 min. "_s + musicSentence);

    fullButton.click();
    QCOMPARE(open.form().length, Length::full);
    QCOMPARE(open.view->summaryLabel().text(), u"Galaxy · about 9 min · rendering takes about 19 min. "_s + musicSentence);
    shortButton.click();

    // Short: written into the settings, its photos brought forward, its seconds the estimate.
    open.view->exportButton().click();
    QCOMPARE(project.savedShow(), JSON::parse(R"({"video_length": "short"})"));
    QCOMPARE(open.options().featured, plan.shortCut->ids);
    QCOMPARE(open.options().passEstimates, std::vector<std::int64_t>{180});
    QCOMPARE(open.options().secondsPerScene, std::int64_t{180});
}

void ExportShowSheetTest::aSavedFullOpensFull()
{
    ExportProject project(100, JSON::parse(R"({"title": "Sommer", "video_length": "full"})"));
    OpenSheet open(*project.session);
    // Read when the sheet is shown.
    QCOMPARE(open.form().length, Length::shortCut);
    open.show();
    QCOMPARE(open.form().length, Length::full);
    QVERIFY(open.view->lengthButton(Length::full).isChecked());
    QVERIFY(!open.view->lengthButton(Length::shortCut).isChecked());

    open.view->exportButton().click();
    QCOMPARE(project.savedShow(), JSON::parse(R"({"title": "Sommer", "video_length": "full"})"));
    QCOMPARE(open.options().featured, std::vector<std::string>{});
    QCOMPARE(open.options().passEstimates, std::vector<std::int64_t>{565});
    QCOMPARE(open.options().secondsPerScene, std::int64_t{565});
}

void ExportShowSheetTest::theRenderingTakesTwiceOrFourTimesTheVideo()
{
    ExportShowSheet::Form form;
    form.plan.full = {{"a"}, {565}};
    const struct {
        std::int64_t lines;
        const char* rendering;
    } cases[] = {{1080, "19 min"}, {2159, "19 min"}, {2160, "38 min"}};
    for (const auto& c : cases) {
        form.lines = c.lines;
        QCOMPARE(ExportShowSheet::summary(form),
                 u"Galaxy · about 9 min · rendering takes about %1. "_s.arg(QString::fromUtf8(c.rendering)) + musicSentence);
    }

    ExportProject project;
    OpenSheet open(*project.session);
    open.show();
    open.view->qualitySegments().segment(1).click();
    QCOMPARE(open.form().lines, std::int64_t{2160});
    // 150 s: 3 minutes of video, 10 of rendering.
    QCOMPARE(open.view->summaryLabel().text(), u"Galaxy · about 3 min · rendering takes about 10 min. "_s + musicSentence);
    open.view->exportButton().click();
    QCOMPARE(open.options().lines, std::int64_t{2160});
}

void ExportShowSheetTest::onlyThePaceChangesTheDurations()
{
    ExportProject project;
    OpenSheet open(*project.session);
    open.show();
    const ShowVideo::LengthPlan plan = open.form().plan;
    const QString summary = open.view->summaryLabel().text();
    for (StudioCheckbox* box : {&open.view->placesSwitch(), &open.view->datesSwitch(), &open.view->gentleSwitch()})
        box->click();
    QVERIFY(!open.form().places && !open.form().dates && open.form().gentle);
    QCOMPARE(open.form().plan, plan);
    QCOMPARE(open.view->summaryLabel().text(), summary);
    open.view->placesSwitch().click();
    QCOMPARE(open.form().plan, plan);

    // The unhurried pace: 8 s a photo, 7 s an overview.
    open.view->paceSegments().segment(0).click();
    QCOMPARE(open.form().pace, std::int64_t{8});
    QCOMPARE(open.form().plan.full.sceneSeconds, std::vector<std::int64_t>{8 * 24 + 20 + 7 * 2});
    QCOMPARE(open.view->everyPhotoLabel().text(), u"Every photo comes forward: 24 photos · about 4 min"_s);
    // The menu that stands in for the segments where they do not fit chooses alike.
    open.view->paceMenu().activated(2);
    QCOMPARE(open.form().pace, std::int64_t{3});
    QCOMPARE(open.view->paceSegments().chosen(), 2);

    open.view->exportButton().click();
    QCOMPARE(open.options().pace, std::int64_t{3});
    QVERIFY(open.options().places);
    QVERIFY(!open.options().dates);
    QVERIFY(open.options().gentle);
}

void ExportShowSheetTest::musicIsChosenAndRemoved()
{
    ExportProject project;
    OpenSheet open(*project.session);
    open.show();
    MiddleElidedLabel& name = open.view->musicLabel();
    const auto colour = [&] { return name.palette().color(QPalette::WindowText); };
    QCOMPARE(name.fullText(), u"None"_s);
    QCOMPARE(colour(), StudioPalette::secondaryInk.resolved(false));
    QVERIFY(!open.shows(open.view->removeMusicButton()));

    // A cancelled chooser changes nothing.
    open.view->chooseMusic();
    QCOMPARE(open.form().music, std::nullopt);

    open.music = std::filesystem::path("/home/ann/Music/Summer Song.mp3");
    open.view->chooseMusic();
    QCOMPARE(open.form().music, open.music);
    QCOMPARE(name.fullText(), u"Summer Song.mp3"_s);
    QCOMPARE(colour(), StudioPalette::ink.resolved(false));
    QVERIFY(open.shows(open.view->removeMusicButton()));
    // Choosing music changes no duration.
    QVERIFY(open.view->summaryLabel().text().endsWith(musicSentence));

    open.view->removeMusicButton().click();
    QCOMPARE(open.form().music, std::nullopt);
    QCOMPARE(name.fullText(), u"None"_s);
    QCOMPARE(colour(), StudioPalette::secondaryInk.resolved(false));
    QVERIFY(!open.shows(open.view->removeMusicButton()));

    open.view->chooseMusic();
    open.view->exportButton().click();
    QCOMPARE(open.options().music, open.music);
}

void ExportShowSheetTest::theOptionsFollowTheForm()
{
    // A plan without estimates (never computed): 60 s a scene.
    const ShowVideo::Options bare = ExportShowSheet::options(ExportShowSheet::Form());
    QCOMPARE(bare.secondsPerScene, std::int64_t{60});
    QVERIFY(bare.passEstimates.empty());
    QVERIFY(bare.wholePass);
    QCOMPARE(bare.scenes(), std::vector<std::string>{"classic"});
    QCOMPARE(bare.pace, std::int64_t{5});
    QCOMPARE(bare.lines, std::int64_t{1080});
    QVERIFY(bare.dates && bare.places && !bare.gentle);
    QCOMPARE(bare.music, std::nullopt);
    // What the form does not set keeps the recording's defaults.
    QCOMPARE(bare.fps, std::int64_t{30});
    QVERIFY(bare.codec == ShowVideo::Codec::h264);
    QCOMPARE(bare.maxSecondsPerScene, std::int64_t{10800});

    ExportShowSheet::Form form;
    form.plan.full = {{"a", "b"}, {300, 400}};
    form.plan.shortCut = ShowVideo::Cut{{"b"}, {100, 200}};
    form.length = Length::shortCut;
    ShowVideo::Options options = ExportShowSheet::options(form);
    QCOMPARE(options.featured, std::vector<std::string>{"b"});
    QCOMPARE(options.passEstimates, (std::vector<std::int64_t>{100, 200}));
    QCOMPARE(options.secondsPerScene, std::int64_t{200});
    QCOMPARE(options.totalFrames(), std::int64_t{300 * 30});
    form.length = Length::full;
    options = ExportShowSheet::options(form);
    QCOMPARE(options.featured, std::vector<std::string>{});
    QCOMPARE(options.secondsPerScene, std::int64_t{400});
}

void ExportShowSheetTest::aCancelledSaveChooserChangesNothing()
{
    ExportProject project(100);
    OpenSheet open(*project.session);
    open.show();
    open.destination.reset();
    const JSON before = project.savedShow();
    open.view->exportButton().click();
    QCOMPARE(open.suggested.size(), std::size_t{1});
    QVERIFY(!open.exporters.made());
    QVERIFY(!open.view->run().active());
    QCOMPARE(project.savedShow(), before);
    QCOMPARE(open.inhibitor->begun(), std::size_t{0});
    QVERIFY(open.shows(open.view->formView()));
    QCOMPARE(open.closed, 0);

    // The form's Cancel closes the sheet and writes nothing.
    open.view->cancelButton().click();
    QCOMPARE(open.closed, 1);
    QCOMPARE(project.savedShow(), before);
}

void ExportShowSheetTest::escapeCancelsTheFormOrTheRun()
{
    ExportProject project;
    {
        OpenSheet open(*project.session);
        open.show();
        open.view->exportButton().click();
        QVERIFY(open.view->run().active());
        // The button's shortcut clicks it a moment later.
        QTest::keyClick(&open.sheet, Qt::Key_Escape);
        QTRY_VERIFY(open.exporters.last().cancelled);
        QCOMPARE(open.closed, 0);
        open.exporters.stop();
        QCOMPARE(open.view->run().error(), std::optional(u"Export cancelled."_s));
        // Ended, only "Close" closes it.
        QTest::keyClick(&open.sheet, Qt::Key_Escape);
        QCOMPARE(open.closed, 0);
        QTest::keyClick(&open.sheet, Qt::Key_Return);
        QCOMPARE(open.closed, 1);
    }
    OpenSheet open(*project.session);
    open.show();
    QTest::keyClick(&open.sheet, Qt::Key_Escape);
    QTRY_COMPARE(open.closed, 1);
    QVERIFY(!open.exporters.made());
}

void ExportShowSheetTest::screenshots()
{
    // The sheet takes the height of what it shows once it has measured it.
    const auto snap = [](QWidget& sheet, const QString& name) {
        QTest::qWait(30);
        testing::saveScreenshot(sheet, name);
    };
    for (const testing::Look& look : testing::looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        const QString suffix = u"-"_s + testing::lookName(look);

        ExportProject small;
        OpenSheet form(*small.session);
        form.show();
        snap(form.sheet, u"video-export-form"_s + suffix);

        ExportProject large(100);
        OpenSheet cut(*large.session);
        cut.music = std::filesystem::path("/home/ann/Music/A very long name of a summer song from the holidays.mp3");
        cut.show();
        cut.view->chooseMusic();
        snap(cut.sheet, u"video-export-short-cut"_s + suffix);

        // 45 % written in 151.4 s: 3:05 left.
        auto now = std::chrono::steady_clock::now();
        cut.view->run().clock = [&now] { return now; };
        cut.view->exportButton().click();
        now += std::chrono::milliseconds(151400);
        cut.exporters.report({1350, 3000, "classic", cut.view->run().progress().stage});
        snap(cut.sheet, u"video-export-running"_s + suffix);
        cut.exporters.finish();
        snap(cut.sheet, u"video-export-finished"_s + suffix);

        form.view->exportButton().click();
        form.exporters.fail(std::make_exception_ptr(
            EngineError("The show could not be prepared for this mosaic (missing: ?render=1&lang=en&mode=classic loading ).")));
        snap(form.sheet, u"video-export-failed"_s + suffix);
    }
    Appearance::shared().setOverride(std::nullopt);
    installInterfaceLanguage("en");
}

// In the browser, under Xvfb (the app_shows_export_show_sheet test).
class ExportShowSheetWebTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!testing::hasBrowserDisplay())
            QSKIP("Runs in the browser under Xvfb (the app_shows_export_show_sheet test).");
        installInterfaceLanguage("en");
    }

    void theRecordingStaysOffTheScreen();
};

// An export started from the sheet records the project's show with the application's exporter: while it
// runs, the display shows the studio window and its sheet and nothing else, the sheet's panel counts the
// frames with its Cancel at hand, and Cancel stops the export.
void ExportShowSheetWebTest::theRecordingStaysOffTheScreen()
{
    const testing::TemporaryHome home;
    testing::SessionProject project(testing::ProjectFixture::Setup{.showFiles = true});
    testing::FakeActions engine;
    StudioSession session(project.root(), engine.call());
    QVERIFY(testing::waitUntilIdle(session));

    OpenSheet open(session, ExportRun::showVideoExporter());
    const std::filesystem::path destination = project.outside() / "Anna show.mp4";
    open.destination = destination;
    open.window.resize(1180, 760);
    open.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&open.window));
    open.show();
    const std::set<std::uint32_t> ours{static_cast<std::uint32_t>(open.window.winId()), static_cast<std::uint32_t>(open.sheet.winId())};

    std::vector<testing::ShownWindow> others;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const auto& window : testing::shownWindows())
            if (!ours.contains(window.id) &&
                std::none_of(others.begin(), others.end(), [&](const auto& seen) { return seen.id == window.id; }))
                others.push_back(window);
    });
    watch.start(20);

    ExportRun& run = open.view->run();
    ExportRunPanel& panel = open.view->runPanel();
    open.view->exportButton().click();
    QVERIFY(run.active());
    QVERIFY(QTest::qWaitFor([&] { return run.progress().frame >= 5 || !run.active(); }, 180'000));
    QVERIFY2(run.active(), qPrintable(run.error().value_or(QString())));
    auto* cancel = panel.findChild<QPushButton*>(u"runCancel"_s);
    QVERIFY(cancel != nullptr && cancel->isVisible());
    QVERIFY(panel.findChild<QLabel*>(u"runStatus"_s)->text().startsWith(u"Rendering the galaxy"_s));
    testing::saveScreenshot(open.sheet, u"video-export-recording"_s);

    cancel->click();
    QVERIFY(QTest::qWaitFor([&] { return !run.active(); }, 60'000));
    QCOMPARE(run.error(), std::optional(u"Export cancelled."_s));
    QVERIFY(!std::filesystem::exists(destination));
    watch.stop();

    QStringList shown;
    for (const auto& window : others)
        shown << QString::fromStdString(testing::describe(window));
    QVERIFY2(others.empty(), qPrintable(shown.join(u", "_s)));
}

// As the root user with the web view's sandbox on, where starting the web engine would end the whole
// application (the area's own offscreen program).
class ExportShowSheetRootTest : public QObject {
    Q_OBJECT
private slots:
    void saysWhyTheShowCannotBeRecordedAsRoot();
};

// An export started from the sheet with the application's exporter ends before the web engine starts:
// the panel says why, the application stays, and nothing is written.
void ExportShowSheetRootTest::saysWhyTheShowCannotBeRecordedAsRoot()
{
    if (::getuid() != 0)
        QSKIP("the web engine's sandbox refuses only the root user");
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const auto restore = qScopeGuard([&] {
        if (!sandbox.isNull())
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
        installInterfaceLanguage("en");
    });
    QVERIFY(!showWebEngineCanStart());
    for (const char* language : {"en", "de", "fr"}) {
        installInterfaceLanguage(language);
        ExportProject project;
        OpenSheet open(*project.session, ExportRun::showVideoExporter());
        const std::filesystem::path destination = project.project.outside() / "Anna show.mp4";
        open.destination = destination;
        open.show();
        ExportRun& run = open.view->run();
        open.view->exportButton().click();
        QVERIFY(QTest::qWaitFor([&] { return !run.active(); }, 10'000));
        const QWidgetList widgets = QApplication::allWidgets();
        QVERIFY(std::none_of(widgets.begin(), widgets.end(),
                             [](QWidget* widget) { return qobject_cast<QWebEngineView*>(widget) != nullptr; }));
        ExportRunPanel& panel = open.view->runPanel();
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.findChild<QLabel*>(u"runError"_s)->text(), run.error().value_or(QString()));
        if (QString(language) == u"en"_s) {
            QCOMPARE(panel.title().plainText(), u"The video could not be finished"_s);
            QCOMPARE(run.error(), std::optional(u"The show can’t start: its web view does not run as the root user. "
                                                u"Start the program as another user."_s));
        }
        QVERIFY(!std::filesystem::exists(destination));
        testing::saveScreenshot(open.sheet, u"video-export-as-root-%1"_s.arg(QString(language)));
    }
}

RIRAZOVAR_QT_TEST(ExportShowSheetTest)
RIRAZOVAR_QT_TEST(ExportShowSheetWebTest)
RIRAZOVAR_QT_TEST(ExportShowSheetRootTest)

}  // namespace rirazovar

#include "export_show_sheet_test.moc"
