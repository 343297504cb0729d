#include "app/ordering/print_panel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/reduced_motion.h"
#include "app/look/studio_buttons.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/studio_views.h"
#include "engine/core/json_members.h"
#include "tests/app/session/print_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using Fill = PrintPanel::Fill;
using Clock = std::chrono::system_clock;

// The panel's fixed moment: 2024-06-01 12:00:00 UTC.
constexpr double nowSeconds = 1717243200;
Clock::time_point fixedNow() { return Clock::time_point(std::chrono::seconds(static_cast<std::int64_t>(nowSeconds))); }

// A job record from its text, with "now" in it standing for the panel's moment.
JSON record(const std::string& text) { return JSON::parse(text); }

// An open project without a print worker (a command clears the job), its layout on a paper.
struct Studio {
    testing::TemporaryHome home;
    testing::PrintWorld world;
    testing::SessionProject project;
    std::unique_ptr<StudioSession> session;

    Studio()
    {
        world.withoutWorker();
        project.setCurrentMember("paper", "50x70");
        session = std::make_unique<StudioSession>(project.root(), testing::FakeActions().call());
        (void)testing::waitUntilIdle(*session);
    }
    [[nodiscard]] std::string firstPhoto() const
    {
        return stringMember(project.manifest()["photos"]->asArray()->front(), "id").value_or("");
    }
    // The first photo's thumbnail: its mosaic crop will do.
    void writeThumbnail() const
    {
        const std::filesystem::path data = project.store().data();
        std::filesystem::create_directories(data / "thumbs");
        std::filesystem::copy_file(data / "tiles" / (firstPhoto() + ".jpg"), data / "thumbs" / (firstPhoto() + ".jpg"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

// The panel in a window of the studio's surface, as wide as the content column.
struct PrintPanelWindow {
    QWidget window;
    PrintPanel* panel;

    explicit PrintPanelWindow(StudioSession& session)
    {
        tintWithInk(window);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new PrintPanel(session, &window);
        panel->setClock(fixedNow);
        layout->addWidget(panel);
        layout->addStretch(1);
        window.resize(760, 200);
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    void picture(const QString& name)
    {
        window.resize(760, std::max(window.sizeHint().height(), window.heightForWidth(760)));
        QTest::qWait(30);
        testing::saveScreenshot(window, name);
    }
};

bool shown(const QWidget& widget) { return widget.isVisibleTo(widget.window()); }

// No folded state chosen yet.
void forgetStudioPrefs() { appSettings()->remove(u"studioPrefs"_s); }

}  // namespace

class PrintPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        installStudioPalette();
        ReducedMotion::shared().setOverride(true);
    }
    void init()
    {
        installInterfaceLanguage("en");
        Appearance::shared().setOverride(false);
    }
    void cleanup()
    {
        testing::settle();
        installInterfaceLanguage("en");
        Appearance::shared().setOverride(false);
    }
    void cleanupTestCase()
    {
        ReducedMotion::shared().setOverride(std::nullopt);
        Appearance::shared().setOverride(std::nullopt);
    }

    void showsEveryStateOfTheJob();
    void readsWhatTheRecordLacks();
    void listsTheNewestFortyEvents();
    void namesTheDownloadByThePaper();
    void remembersTheFoldForEveryProject();
    void sendsItsCommandsThroughTheSession();
    void redrawsTheLiveBlockEverySecond();
    void saysWhenThePrintIsOfAnEarlierPoster();
    void picturesTheStates();
};

void PrintPanelTest::showsEveryStateOfTheJob()
{
    const struct {
        const char* name;
        const char* record;
        std::optional<const char*> preference;
        bool busy;
        PrintPanel::Badge badge;
        PrintPanel::Controls controls;
        bool collapsed;
        std::optional<QString> status;
        std::optional<QString> heartbeat;
    } cases[] = {
        {"queued, alive", R"({"status": "queued", "worker_alive": true, "heartbeat_at": 1717243190.5})", {}, false,
         {u"Starting"_s, Fill::faint, true}, {true, true, false, false, false}, false, std::nullopt,
         u"Worker active · last update 9s ago"_s},
        {"preparing, alive, its message", R"({"status": "preparing", "worker_alive": true, "message": "Saving IMG_0001.HEIC"})",
         {}, false, {u"Worker running"_s, Fill::faint, true}, {true, true, false, false, false}, false,
         u"Saving IMG_0001.HEIC"_s, u"Worker active · last update 0s ago"_s},
        {"preparing, the worker gone", R"({"status": "preparing", "worker_alive": false, "message": ""})", {}, false,
         {u"Worker running"_s, Fill::faint, false}, {true, true, false, false, false}, false, std::nullopt, std::nullopt},
        {"waiting, the retry past, no current", R"({"status": "waiting", "worker_alive": true, "next_retry_at": 1717243000})",
         {}, false, {u"Auto-retry scheduled"_s, Fill::faint, false}, {true, true, false, false, true}, false,
         u"The Photos library is unavailable. Retrying automatically in 0s — attempt 2."_s,
         u"Worker active · last update 0s ago"_s},
        {"waiting, the third attempt", R"({"status": "waiting", "next_retry_at": 1717243242.9, "current": {"attempt": 3}})",
         {}, false, {u"Auto-retry scheduled"_s, Fill::faint, false}, {true, true, false, false, true}, false,
         u"The Photos library is unavailable. Retrying automatically in 42s — attempt 4."_s, std::nullopt},
        {"rendering", R"({"status": "rendering", "worker_alive": true, "heartbeat_at": 1717243100})", {}, false,
         {u"Rendering print"_s, Fill::faint, true}, {true, true, false, false, false}, false, std::nullopt,
         u"Worker active · rendering the full-resolution file"_s},
        {"pausing", R"({"status": "pausing", "worker_alive": true, "heartbeat_at": 1717243300})", {}, false,
         {u"Pausing"_s, Fill::faint, false}, {true, false, false, false, false}, false, std::nullopt,
         u"Worker active · last update 0s ago"_s},
        {"paused, the session busy", R"({"status": "paused"})", {}, true, {u"Paused"_s, Fill::faint, false},
         {false, false, true, false, false}, false, std::nullopt, u"Progress saved. Resume continues from local files."_s},
        {"needs attention, folded by choice", R"({"status": "needs_attention", "message": "Fix the issue below, then resume."})",
         "1", false, {u"Needs attention"_s, Fill::alert, false}, {false, false, true, true, false}, false,
         u"Fix the issue below, then resume."_s, std::nullopt},
        {"complete with an error", R"({"status": "complete", "last_error": "Disk full"})", {}, false,
         {u"Print ready"_s, Fill::accent, false}, {}, false, std::nullopt, u"Print and originals saved on this computer."_s},
        {"complete, no choice", R"({"status": "complete"})", {}, false, {u"Print ready"_s, Fill::accent, false}, {}, true,
         std::nullopt, u"Print and originals saved on this computer."_s},
        {"complete, unfolded by choice", R"({"status": "complete"})", "0", false, {u"Print ready"_s, Fill::accent, false},
         {}, false, std::nullopt, u"Print and originals saved on this computer."_s},
        {"preparing, folded by choice", R"({"status": "preparing"})", "1", false, {u"Worker running"_s, Fill::faint, false},
         {true, true, false, false, false}, true, std::nullopt, std::nullopt},
        {"a state of its own", R"({"status": "archiving", "worker_alive": true})", {}, false,
         {u"archiving"_s, Fill::faint, false}, {}, false, std::nullopt, u"Worker active · last update 0s ago"_s},
        {"no status", R"({"worker_alive": "yes"})", {}, false, {QString(), Fill::faint, false}, {}, false, std::nullopt,
         std::nullopt},
    };
    Studio studio;
    for (const auto& c : cases) {
        const JSON job = record(c.record);
        const std::optional<QString> preference = c.preference ? std::optional<QString>(QString::fromLatin1(*c.preference))
                                                               : std::nullopt;
        // Read from the record alone.
        QVERIFY2(PrintPanel::badge(job) == c.badge, c.name);
        QVERIFY2(PrintPanel::controls(job, c.busy) == c.controls, c.name);
        QVERIFY2(PrintPanel::collapsed(job, preference) == c.collapsed, c.name);
        QCOMPARE(PrintPanel::statusLine(job, fixedNow()), c.status);
        QCOMPARE(PrintPanel::heartbeatLine(job, fixedNow()), c.heartbeat);

        // And as the panel shows it.
        setStudioPref(u"studio.workerCollapsed"_s, preference.value_or(QString()));
        if (!preference)
            forgetStudioPrefs();
        studio.session->setJob({c.busy, QString(), std::nullopt, std::nullopt});
        studio.session->setPrintJob(job);
        PrintPanelWindow window(*studio.session);
        QVERIFY(window.show());
        PrintPanel& panel = *window.panel;
        QVERIFY2(panel.shownBadge() == c.badge, c.name);
        QCOMPARE(panel.badgeView().accessibleName(), c.badge.label);
        QVERIFY2(panel.isCollapsed() == c.collapsed && shown(panel.details()) == !c.collapsed, c.name);
        const bool attention = PrintPanel::needsAttention(job);
        QVERIFY2(panel.detailsToggle().isEnabled() == !attention, c.name);
        QCOMPARE(accessibleValue(panel.detailsToggle()), c.collapsed ? u"Collapsed"_s : u"Expanded"_s);
        QCOMPARE(panel.detailsToggle().toolTip(), c.collapsed ? u"Show print details"_s : u"Hide print details"_s);
        // The buttons and the lines are there as the record says, shown while the details are.
        QVERIFY2(!panel.pauseButton().isHidden() == c.controls.pause &&
                     panel.pauseButton().isEnabled() == c.controls.pauseEnabled,
                 c.name);
        QVERIFY2(!panel.resumeButton().isHidden() == c.controls.resume &&
                     panel.resumeButton().isEnabled() == c.controls.resumeEnabled,
                 c.name);
        QVERIFY2(!panel.retryButton().isHidden() == c.controls.retry, c.name);
        QVERIFY2(!panel.errorRow().isHidden() == stringMember(job, "last_error").has_value(), c.name);
        QVERIFY2(!panel.statusText().isHidden() == c.status.has_value(), c.name);
        QCOMPARE(panel.statusText().text(), c.status.value_or(QString()));
        QVERIFY2(!panel.heartbeatText().isHidden() == c.heartbeat.has_value(), c.name);
        QCOMPARE(panel.heartbeatText().text(), c.heartbeat.value_or(QString()));
        // No file, no downloads.
        QVERIFY2(!shown(panel.headerDownload()) && !shown(panel.downloadButton()), c.name);
    }
    studio.session->setJob({});
}

void PrintPanelTest::readsWhatTheRecordLacks()
{
    Studio studio;
    // Counts of the wrong kind are 0, a missing total is 0 in the texts and 1 for the bar.
    studio.session->setPrintJob(record(R"({"status": "preparing", "completed": "7", "uploads_completed": 2,
                                           "upload_count": 3, "apple_photos_count": 20})"));
    PrintPanelWindow window(*studio.session);
    QVERIFY(window.show());
    PrintPanel& panel = *window.panel;
    QCOMPARE(panel.titleLabel().text(), u"50 × 70 cm print preparation"_s);
    QCOMPARE(panel.countsLabel().text(), u"0 / 0"_s);
    QCOMPARE(panel.readyText().text(), u"0 / 0 photos ready locally"_s);
    QCOMPARE(panel.sourcesText().text(), u"Uploads 2/3 · Photos library -2/20"_s);
    QCOMPARE(panel.progress().maximum(), 1);
    QCOMPARE(panel.progress().value(), 0);

    studio.session->setPrintJob(record(R"({"status": "preparing", "paper": "A3", "completed": 7, "total": 24,
                                           "uploads_completed": 2, "upload_count": 3, "apple_photos_count": 21,
                                           "current": {"id": ")" + studio.firstPhoto() + R"(", "filename": "IMG_0007.HEIC"}})"));
    QCOMPARE(panel.titleLabel().text(), u"A3 print preparation"_s);
    QCOMPARE(panel.countsLabel().text(), u"7 / 24"_s);
    QCOMPARE(panel.readyText().text(), u"7 / 24 photos ready locally"_s);
    QCOMPARE(panel.sourcesText().text(), u"Uploads 2/3 · Photos library 5/21"_s);
    QCOMPARE(panel.progress().maximum(), 24);
    QCOMPARE(panel.progress().value(), 7);
    // The photo in work: its thumbnail inside the project, and its file name.
    QVERIFY(shown(panel.thumbnail()));
    QCOMPARE(panel.thumbnail().file(),
             std::optional<std::filesystem::path>(studio.project.store().data() / "thumbs" / (studio.firstPhoto() + ".jpg")));
    QCOMPARE(panel.fileName().text(), u"IMG_0007.HEIC"_s);
    // An id that would lead out of the project names no file.
    studio.session->setPrintJob(record(R"({"status": "preparing", "current": {"id": "../../secret"}})"));
    QCOMPARE(panel.thumbnail().file(), std::optional<std::filesystem::path>());
    QVERIFY(!shown(panel.fileName()));

    // One original: the count in its own form.
    studio.session->setPrintJob(record(R"({"status": "preparing", "completed": 1, "total": 1})"));
    QCOMPARE(panel.readyText().text(), u"1 / 1 photo ready locally"_s);
    installInterfaceLanguage("de");
    studio.session->setPrintJob(record(R"({"status": "preparing", "completed": 3, "total": 5})"));
    QCOMPARE(panel.readyText().text(), u"3 / 5 Fotos lokal bereit"_s);
}

void PrintPanelTest::listsTheNewestFortyEvents()
{
    JSON::Array events;
    for (int index = 0; index < 55; ++index)
        events.push_back(JSON::object({{"time", nowSeconds - 55 + index}, {"message", "Event " + std::to_string(index)}}));
    events.push_back(JSON::object({{"message", 7}}));  // no time, no text: shown at 0 with an empty message
    JSON job = record(R"({"status": "preparing"})");
    job.set("events", JSON(events));

    const auto listed = PrintPanel::activity(job);
    QCOMPARE(listed.size(), std::size_t(40));
    QCOMPARE(listed.front().time, 0.0);
    QCOMPARE(listed.front().message, QString());
    QCOMPARE(listed[1].message, u"Event 54"_s);
    QCOMPARE(listed.back().message, u"Event 16"_s);
    QVERIFY(PrintPanel::activity(record(R"({"events": {"time": 1}})")).empty());

    const testing::IcuDefaults region("en_GB", "UTC");
    QCOMPARE(PrintPanel::eventTime(nowSeconds + 5), u"12:00:05"_s);

    Studio studio;
    studio.session->setPrintJob(job);
    PrintPanelWindow window(*studio.session);
    QVERIFY(window.show());
    PrintPanel& panel = *window.panel;
    // Closed when first shown; opened by its title.
    QVERIFY(!shown(*panel.activityRows().front()));
    QTest::mouseClick(&panel.activityToggle(), Qt::LeftButton);
    QVERIFY(shown(*panel.activityRows().front()));
    QCOMPARE(panel.activityRows()[1]->text(), PrintPanel::eventTime(nowSeconds - 1) + u" · Event 54"_s);
    std::size_t rows = 0;
    for (QLabel* row : panel.activityRows())
        rows += shown(*row) ? 1 : 0;
    QCOMPARE(rows, std::size_t(40));
    // Fewer events later: fewer rows, and the list stays open.
    studio.session->setPrintJob(record(R"({"status": "preparing", "events": [{"time": 1717243200, "message": "Only"}]})"));
    rows = 0;
    for (QLabel* row : panel.activityRows())
        rows += shown(*row) ? 1 : 0;
    QCOMPARE(rows, std::size_t(1));
    QVERIFY(panel.activityRows().front()->text().endsWith(u" · Only"_s));
}

void PrintPanelTest::namesTheDownloadByThePaper()
{
    QCOMPARE(PrintPanel::downloadName(u"Anna-40"_s, "A3"), u"Anna-40-A3-300ppi.png"_s);
    // The record's paper, else the layout's, else A2.
    QCOMPARE(PrintPanel::paperID(record(R"({"paper": "A3"})"), record(R"({"paper": "50x70"})")), std::string("A3"));
    QCOMPARE(PrintPanel::paperID(record(R"({"paper": 3})"), record(R"({"paper": "50x70"})")), std::string("50x70"));
    QCOMPARE(PrintPanel::paperID(record("{}"), record(R"({"paper": null})")), std::string("A2"));

    Studio studio;
    std::vector<QString> asked;
    studio.session->savePanel = [&asked](const QString& name, std::function<void(std::optional<std::filesystem::path>)> answer) {
        asked.push_back(name);
        answer(std::nullopt);
    };
    const std::filesystem::path print = studio.project.store().output() / "r0" / "print-a3.png";
    testing::writeFile(print, "png");
    const struct {
        const char* name;
        const char* record;
        const char* layoutPaper;  // null: none
        std::optional<QString> download;  // none: no download offered
    } cases[] = {
        {"the record's paper", R"({"status": "complete", "paper": "A3", "result_url": "/output/r0/print-a3.png"})", "50x70",
         u"-A3-300ppi.png"_s},
        {"the layout's paper", R"({"status": "complete", "result_url": "/output/r0/print-a3.png"})", "50x70",
         u"-50x70-300ppi.png"_s},
        {"no paper at all", R"({"status": "complete", "result_url": "/output/r0/print-a3.png"})", nullptr, u"-A2-300ppi.png"_s},
        {"outside the project folders", R"({"status": "complete", "result_url": "/etc/passwd"})", "50x70", std::nullopt},
        {"out of the output folder", R"({"status": "complete", "result_url": "/output/../../x.png"})", "50x70", std::nullopt},
    };
    for (const auto& c : cases) {
        studio.project.setCurrentMember("paper", c.layoutPaper ? JSON(c.layoutPaper) : JSON());
        studio.session->reload();
        studio.session->setPrintJob(record(c.record));
        setStudioPref(u"studio.workerCollapsed"_s, u"0"_s);
        PrintPanelWindow window(*studio.session);
        QVERIFY(window.show());
        PrintPanel& panel = *window.panel;
        QVERIFY2(shown(panel.headerDownload()) == c.download.has_value(), c.name);
        QVERIFY2(shown(panel.downloadButton()) == c.download.has_value(), c.name);
        if (!c.download)
            continue;
        asked.clear();
        QTest::mouseClick(&panel.headerDownload(), Qt::LeftButton);
        QTest::mouseClick(&panel.downloadButton(), Qt::LeftButton);
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[0], studio.session->posterSlug() + *c.download);
        QCOMPARE(asked[1], asked[0]);
    }
}

void PrintPanelTest::remembersTheFoldForEveryProject()
{
    Studio studio;
    forgetStudioPrefs();
    studio.session->setPrintJob(record(R"({"status": "complete"})"));
    PrintPanelWindow window(*studio.session);
    QVERIFY(window.show());
    PrintPanel& panel = *window.panel;
    QVERIFY(panel.isCollapsed() && !shown(panel.details()));
    QTest::mouseClick(&panel.detailsToggle(), Qt::LeftButton);
    QVERIFY(!panel.isCollapsed() && shown(panel.details()));
    QCOMPARE(studioPref(u"studio.workerCollapsed"_s), std::optional<QString>(u"0"_s));
    QCOMPARE(panel.collapsedPreference(), std::optional<QString>(u"0"_s));

    // A later panel, of another project, opens a finished job unfolded.
    testing::SessionProject other;
    StudioSession second(other.root(), testing::FakeActions().call());
    second.setPrintJob(record(R"({"status": "complete"})"));
    PrintPanelWindow another(second);
    QVERIFY(another.show());
    QVERIFY(!another.panel->isCollapsed());
    // Folding stores "1"; a job that needs attention unfolds whatever is stored, and stores nothing.
    QTest::mouseClick(&another.panel->detailsToggle(), Qt::LeftButton);
    QCOMPARE(studioPref(u"studio.workerCollapsed"_s), std::optional<QString>(u"1"_s));
    QVERIFY(another.panel->isCollapsed());
    second.setPrintJob(record(R"({"status": "needs_attention"})"));
    QVERIFY(!another.panel->isCollapsed() && shown(another.panel->details()));
    another.panel->toggleDetails();
    QCOMPARE(studioPref(u"studio.workerCollapsed"_s), std::optional<QString>(u"1"_s));
    second.setPrintJob(record(R"({"status": "paused"})"));
    QVERIFY(another.panel->isCollapsed() && !shown(another.panel->details()));
}

void PrintPanelTest::sendsItsCommandsThroughTheSession()
{
    // Without a worker the session answers every command by clearing the job: each press reached it.
    Studio studio;
    setStudioPref(u"studio.workerCollapsed"_s, u"0"_s);
    for (const char* status : {"preparing", "paused", "waiting"}) {
        studio.session->setPrintJob(record(std::string(R"({"status": ")") + status + "\"}"));
        PrintPanelWindow window(*studio.session);
        QVERIFY(window.show());
        PrintPanel& panel = *window.panel;
        QPushButton& button = std::string_view(status) == "preparing" ? panel.pauseButton()
                              : std::string_view(status) == "paused"  ? panel.resumeButton()
                                                                      : panel.retryButton();
        QVERIFY2(shown(button) && button.isEnabled(), status);
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY2(!studio.session->printJob(), status);
        // Without a job the panel draws nothing; the next job shows it again.
        QVERIFY2(panel.isHidden(), status);
        studio.session->setPrintJob(record(R"({"status": "queued"})"));
        QVERIFY2(panel.isVisible() && panel.shownBadge().label == u"Starting"_s, status);
    }
}

void PrintPanelTest::redrawsTheLiveBlockEverySecond()
{
    Studio studio;
    setStudioPref(u"studio.workerCollapsed"_s, u"0"_s);
    studio.session->setPrintJob(record(R"({"status": "waiting", "worker_alive": true, "heartbeat_at": 1717243200,
                                           "next_retry_at": 1717243230})"));
    PrintPanelWindow window(*studio.session);
    QVERIFY(window.show());
    PrintPanel& panel = *window.panel;
    QCOMPARE(panel.heartbeatText().text(), u"Worker active · last update 0s ago"_s);
    auto now = fixedNow();
    panel.setClock([&now] { return now; });
    now += std::chrono::seconds(12);
    // Without a new record, the next second's redraw moves the countdown and the age.
    QVERIFY(QTest::qWaitFor([&] { return panel.heartbeatText().text() == u"Worker active · last update 12s ago"_s; }, 2500));
    QCOMPARE(panel.statusText().text(), u"The Photos library is unavailable. Retrying automatically in 18s — attempt 2."_s);
}

void PrintPanelTest::saysWhenThePrintIsOfAnEarlierPoster()
{
    // A print made, then the poster edited through the engine's own actions: the panel no longer calls
    // the print ready nor offers it, names the poster's paper as it is now and prepares the print again;
    // the new print is the one its download gives.
    for (const char* language : {"en", "de", "fr"}) {
        installInterfaceLanguage(language);
        testing::TemporaryHome home;
        testing::PrintWorld world;
        testing::SessionProject project;
        StudioSession session(project.root());
        QVERIFY(testing::waitUntilIdle(session));
        std::optional<std::filesystem::path> saved;
        session.savePanel = [&saved, &home](const QString& name, std::function<void(std::optional<std::filesystem::path>)> answer) {
            saved = home.path() / name.toStdString();
            answer(saved);
        };
        forgetStudioPrefs();
        session.prepareFullResolutionPrint();
        QVERIFY(testing::printJobReaches(session, "complete"));
        PrintPanelWindow window(session);
        QVERIFY(window.show());
        PrintPanel& panel = *window.panel;
        QCOMPARE(panel.shownBadge().label, ui::localized("Print ready"));
        QVERIFY(shown(panel.headerDownload()) && !shown(panel.prepareAgainButton()));

        const struct {
            const char* name;
            std::function<void()> edit;
            std::string paper;  // as the panel names it then
        } edits[] = {
            {"a photo removed", [&session] { session.removePhoto(*session.photoID(0)); }, "A2"},
            {"another size", [&session] { session.run(u"render"_s, JSON::object({{"paper", "A0"}})); }, "A0"},
        };
        for (const auto& edit : edits) {
            const std::string old = stringMember(*session.printJob(), "id").value_or("");
            edit.edit();
            QVERIFY2(testing::waitUntilIdle(session) && !session.job().error, edit.name);
            QCOMPARE(panel.shownBadge().label, ui::localized("Out of date"));
            QCOMPARE(panel.titleLabel().text(), PrintPanel::title(edit.paper));
            QVERIFY2(!shown(panel.countsLabel()), edit.name);
            QVERIFY2(!shown(panel.headerDownload()) && !shown(panel.downloadButton()), edit.name);
            QVERIFY2(shown(panel.prepareAgainButton()) && panel.prepareAgainButton().isEnabled(), edit.name);
            // Nothing downloads the old print.
            saved.reset();
            panel.downloadPrint();
            QVERIFY2(!saved, edit.name);
            if (!panel.isCollapsed())
                panel.toggleDetails();
            window.picture(u"print-panel-out-of-date-%1"_s.arg(QLatin1String(language)));
            panel.toggleDetails();
            QCOMPARE(panel.statusText().text(), ui::localized("The poster has changed since this print was made."));
            QVERIFY2(!shown(panel.resumeButton()), edit.name);
            window.picture(u"print-panel-out-of-date-expanded-%1"_s.arg(QLatin1String(language)));
            panel.toggleDetails();

            QTest::mouseClick(&panel.prepareAgainButton(), Qt::LeftButton);
            const std::string made = stringMember(*session.printJob(), "id").value_or("");
            QVERIFY2(made != old, edit.name);
            QVERIFY2(testing::printJobReaches(session, "complete"), edit.name);
            QCOMPARE(panel.shownBadge().label, ui::localized("Print ready"));
            QCOMPARE(panel.titleLabel().text(), PrintPanel::title(edit.paper));
            QVERIFY2(shown(panel.headerDownload()) && !shown(panel.prepareAgainButton()), edit.name);
            // The download is the new print, byte for byte.
            const auto print = session.localURL(memberOrNull(*session.printJob(), "result_url"));
            QVERIFY2(print && print->string().find(made) != std::string::npos, edit.name);
            testing::writeFile(*print, std::string("the print of ") + made);
            QTest::mouseClick(&panel.headerDownload(), Qt::LeftButton);
            QVERIFY2(saved, edit.name);
            QVERIFY2(QTest::qWaitFor([&] {
                         return std::filesystem::exists(*saved) && testing::readText(*saved) == "the print of " + made;
                     }),
                     edit.name);
        }
    }
}

void PrintPanelTest::picturesTheStates()
{
    struct Look {
        const char* language;
        bool dark;
    };
    for (const Look look : {Look{"en", false}, Look{"de", false}, Look{"en", true}, Look{"de", true}}) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        const testing::IcuDefaults region(QLatin1String(look.language) == QLatin1String("en") ? "en_GB" : "de_DE", "UTC");
        const QString suffix = u"%1%2"_s.arg(look.language, look.dark ? "-dark" : "");
        Studio studio;
        studio.writeThumbnail();
        const std::filesystem::path print = studio.project.store().output() / "r0" / "print-50x70.png";
        testing::writeFile(print, "png");
        JSON::Array events;
        for (int index = 0; index < 4; ++index)
            events.push_back(JSON::object({{"time", nowSeconds - 40 + 10 * index},
                                           {"message", "Saved IMG_000" + std::to_string(index) + ".HEIC"}}));

        // At work, unfolded, with its activity open.
        setStudioPref(u"studio.workerCollapsed"_s, u"0"_s);
        JSON working = record(R"({"status": "preparing", "worker_alive": true, "heartbeat_at": 1717243196,
                                  "completed": 9, "total": 24, "uploads_completed": 2, "upload_count": 4,
                                  "apple_photos_count": 20, "message": "Saving the original of IMG_0010.HEIC"})");
        working.set("current", JSON::object({{"id", studio.firstPhoto()}, {"filename", "IMG_0010.HEIC"}, {"attempt", 1}}));
        working.set("events", JSON(events));
        studio.session->setPrintJob(working);
        {
            PrintPanelWindow window(*studio.session);
            QVERIFY(window.show());
            QTest::mouseClick(&window.panel->activityToggle(), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return window.panel->thumbnail().shownImage().has_value(); }));
            for (const QLabel* label : window.panel->findChildren<QLabel*>())
                QVERIFY2(!label->text().contains(u"Comes with"_s), qPrintable(label->text()));
            window.picture(u"print-panel-expanded-%1"_s.arg(suffix));
        }
        // Finished and folded, the file to download.
        forgetStudioPrefs();
        studio.session->setPrintJob(record(R"({"status": "complete", "completed": 24, "total": 24,
                                               "result_url": "/output/r0/print-50x70.png"})"));
        {
            PrintPanelWindow window(*studio.session);
            QVERIFY(window.show());
            QVERIFY(window.panel->isCollapsed());
            window.picture(u"print-panel-collapsed-%1"_s.arg(suffix));
        }
        // Needing attention: unfolded, its error in red, Resume offered.
        setStudioPref(u"studio.workerCollapsed"_s, u"1"_s);
        JSON attention = record(R"({"status": "needs_attention", "worker_alive": false, "completed": 12, "total": 24,
                                    "message": "Fix the issue below, then resume.",
                                    "last_error": "The Photos library could not be read: permission denied."})");
        attention.set("events", JSON(events));
        studio.session->setPrintJob(attention);
        {
            PrintPanelWindow window(*studio.session);
            QVERIFY(window.show());
            QVERIFY(!window.panel->isCollapsed() && shown(window.panel->errorRow()));
            window.picture(u"print-panel-attention-%1"_s.arg(suffix));
        }
    }
}

RIRAZOVAR_QT_TEST(PrintPanelTest)

}  // namespace rirazovar

#include "print_panel_test.moc"
