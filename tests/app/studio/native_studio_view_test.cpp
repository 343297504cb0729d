#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QToolBar>
#include <memory>

#include "app/base/app_folders.h"
#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/disabled_reason.h"
#include "app/look/studio_buttons.h"
#include "app/session/studio_session.h"
#include "app/studio/canvas/poster_view.h"
#include "app/studio/gift_bar.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/placeholder.h"
#include "app/studio/status_toast.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_tab.h"
#include "tests/app/session/session_fixture.h"
#include "tests/app/studio/manual_timers.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using testing::FakeActions;
using testing::ManualTimers;
using testing::SessionProject;
using Columns = NativeStudioView::Columns;
using Sheet = NativeStudioView::Sheet;
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;
using std::chrono::milliseconds;

namespace {

// Views of other areas stood in by labels named after their place, remembering what they were given.
struct StandIns {
    std::optional<Completion> completion;
    std::function<void()> dismissTips;
    QString iCloudText;
    std::shared_ptr<DesignChoice> choice;
    int made = 0;

    StudioViews views()
    {
        const auto label = [this](const QString& name) {
            ++made;
            auto* view = new QLabel(name);
            view->setObjectName(QStringLiteral("standIn:") + name);
            return view;
        };
        StudioViews views;
        views.collection = [label](StudioSession&) { return label(QStringLiteral("collection")); };
        views.uploads = [label](StudioSession&) { return label(QStringLiteral("uploads")); };
        views.tips = [this, label](std::function<void()> dismiss) {
            dismissTips = std::move(dismiss);
            return label(QStringLiteral("tips"));
        };
        views.printPanel = [label](StudioSession&) { return label(QStringLiteral("printPanel")); };
        views.storefront = [label](StudioSession&) { return label(QStringLiteral("storefront")); };
        views.doneScreen = [this, label](StudioSession&, const Completion& done) {
            completion = done;
            return label(QStringLiteral("done ") + done.paper);
        };
        views.wordingSheet = [label](StudioSession&, StudioSheet&) { return label(QStringLiteral("wording")); };
        views.designIdeasSheet = [this, label](StudioSession&, std::shared_ptr<DesignChoice> given, StudioSheet&) {
            choice = std::move(given);
            return label(QStringLiteral("designIdeas"));
        };
        views.videoExportSheet = [label](StudioSession&, StudioSheet& sheet) {
            auto* view = label(QStringLiteral("videoExport"));
            auto* done = new QPushButton(QStringLiteral("Done"), view);
            done->setObjectName(QStringLiteral("finishExport"));
            QObject::connect(done, &QPushButton::clicked, &sheet, &StudioSheet::finish);
            return view;
        };
        views.iCloudImportSheet = [this, label](StudioSession&, const QString& text, StudioSheet&) {
            iCloudText = text;
            return label(QStringLiteral("iCloud"));
        };
        return views;
    }
};

// One open project's window over the shared fixture: a session whose engine calls are recorded, and the
// window, on its own or inside a main window.
struct Studio {
    Studio(const SessionProject& project, StudioViews views, JourneyStep step = JourneyStep::mosaic,
           bool inMainWindow = false)
        : session(project.root(), actions.call())
    {
        session.setStep(step);
        if (inMainWindow) {
            auto* window = new QMainWindow;
            view = new NativeStudioView(session, std::move(views), window);
            window->setCentralWidget(view);
            top.reset(window);
        } else {
            view = new NativeStudioView(session, std::move(views));
            top.reset(view);
        }
        view->timers = timers.source();
        view->toast().timers = timers.source();
    }
    ~Studio()
    {
        top.reset();
        testing::settle();
    }

    void show(int width)
    {
        top->resize(width, 800);
        top->show();
        QCoreApplication::processEvents();
    }
    // Lets the window react to what the session published, and the splitter lay its columns out again
    // (which it asks for as it reacts).
    void settle() const
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }

    [[nodiscard]] bool sidebarShown() const { return view->sidebarColumn().isVisibleTo(view); }
    [[nodiscard]] bool drawerShown() const { return view->drawerColumn().isVisibleTo(view); }

    // The pieces of the content column that show, top to bottom.
    [[nodiscard]] QStringList content() const
    {
        QStringList names;
        QLayout* layout = view->contentColumn().layout();
        for (int index = 0; index < layout->count(); ++index)
            if (QWidget* piece = layout->itemAt(index)->widget(); piece && piece->isVisibleTo(&view->contentColumn()))
                names << piece->objectName();
        return names;
    }

    FakeActions actions;
    StudioSession session;
    ManualTimers timers;
    std::unique_ptr<QWidget> top;
    NativeStudioView* view = nullptr;
};

// Drags a splitter handle sideways by `dx` with the left button.
void drag(QSplitterHandle& handle, int dx)
{
    const QPoint start = handle.rect().center();
    const QPoint end = start + QPoint(dx, 0);
    const auto send = [&handle](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
}

const char* nameOf(Columns columns) { return columns == Columns::all ? "all" : "detailOnly"; }

}  // namespace

class NativeStudioViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionProject> project_;
    // The studio preferences of one test function.
    std::unique_ptr<testing::TemporaryHome> home_;

private slots:
    void initTestCase()
    {
        project_ = std::make_unique<SessionProject>();
        Appearance::shared().setOverride(false);
    }
    void init() { home_ = std::make_unique<testing::TemporaryHome>(); }
    void cleanup() { home_.reset(); }
    void cleanupTestCase()
    {
        Appearance::shared().setOverride(false);
        project_.reset();
    }

    void tabsHaveRawValuesAndTitles()
    {
        const auto tabs = StudioTab::allCases();
        QCOMPARE(tabs.size(), 3U);
        const struct {
            StudioTab tab;
            const char* raw;
            const char* title;
        } cases[] = {{StudioTab::mosaic, "The mosaic", "Vizuvo"},
                     {StudioTab::collection, "Photo collection", "Photos"},
                     {StudioTab::uploads, "Uploads", "Friends"}};
        for (std::size_t index = 0; index < tabs.size(); ++index) {
            QVERIFY(tabs[index] == cases[index].tab);
            QCOMPARE(cases[index].tab.rawValue(), QString::fromUtf8(cases[index].raw));
            QCOMPARE(cases[index].tab.title(), QString::fromUtf8(cases[index].title));
            QVERIFY(StudioTab::fromRawValue(QString::fromUtf8(cases[index].raw)) == cases[index].tab);
        }
        for (const char* other : {"the mosaic", "mosaic", "Uploads ", "", "Photos"})
            QVERIFY2(!StudioTab::fromRawValue(QString::fromUtf8(other)), other);
    }

    void columnsFollowTheDrawerTheUserAndTheStep()
    {
        enum class Do { openDrawer, closeDrawer, userHides, userShows, choose, order, mosaic, showAt1339 };
        struct Expect {
            Do action;
            Columns columns;
            bool folded;
            bool drawer;
        };
        const struct {
            const char* name;
            int width;  // 0: never laid out
            JourneyStep start;
            std::vector<Expect> steps;
        } cases[] = {
            {"1339 folds",
             1339,
             JourneyStep::mosaic,
             {{Do::openDrawer, Columns::detailOnly, true, true}, {Do::closeDrawer, Columns::all, false, false}}},
            {"1340 does not fold",
             1340,
             JourneyStep::mosaic,
             {{Do::openDrawer, Columns::all, false, true}, {Do::closeDrawer, Columns::all, false, false}}},
            {"a width not yet measured folds",
             0,
             JourneyStep::mosaic,
             {{Do::openDrawer, Columns::detailOnly, true, true}, {Do::closeDrawer, Columns::all, false, false}}},
            {"a sidebar the user hid is neither folded nor restored",
             1000,
             JourneyStep::mosaic,
             {{Do::userHides, Columns::detailOnly, false, false},
              {Do::openDrawer, Columns::detailOnly, false, true},
              {Do::closeDrawer, Columns::detailOnly, false, false}}},
            {"a sidebar the user showed during a fold",
             1000,
             JourneyStep::mosaic,
             {{Do::openDrawer, Columns::detailOnly, true, true},
              {Do::userShows, Columns::all, true, true},
              {Do::closeDrawer, Columns::all, false, false}}},
            {"steps to choose, order and back",
             1400,
             JourneyStep::mosaic,
             {{Do::choose, Columns::detailOnly, false, false},
              {Do::order, Columns::detailOnly, false, false},
              {Do::mosaic, Columns::all, false, false}}},
            {"leaving the mosaic while folded keeps the sidebar away",
             1000,
             JourneyStep::mosaic,
             {{Do::openDrawer, Columns::detailOnly, true, true},
              {Do::choose, Columns::detailOnly, false, false},
              {Do::mosaic, Columns::all, false, false}}},
            {"the user shows the sidebar at choose",
             1000,
             JourneyStep::choose,
             {{Do::userShows, Columns::all, false, false}, {Do::mosaic, Columns::all, false, false}}},
            {"a window that comes on screen at choose",
             0,
             JourneyStep::choose,
             {{Do::showAt1339, Columns::detailOnly, false, false}, {Do::mosaic, Columns::all, false, false}}},
            {"a window that comes on screen at order",
             0,
             JourneyStep::order,
             {{Do::showAt1339, Columns::detailOnly, false, false}}},
        };
        for (const auto& c : cases) {
            StandIns standIns;
            Studio studio(*project_, standIns.views(), c.start);
            if (c.width > 0) {
                studio.show(c.width);
                QCOMPARE(studio.view->measuredWidth(), double(c.width));
            } else {
                QCOMPARE(studio.view->measuredWidth(), 0.0);
            }
            int index = 0;
            for (const Expect& step : c.steps) {
                switch (step.action) {
                case Do::openDrawer: studio.session.selectTile(2); break;
                case Do::closeDrawer: studio.session.clearSelection(); break;
                case Do::userHides: studio.view->sidebarAction().trigger(); break;
                case Do::userShows: studio.view->sidebarAction().trigger(); break;
                case Do::choose: studio.session.setStep(JourneyStep::choose); break;
                case Do::order: studio.session.setStep(JourneyStep::order); break;
                case Do::mosaic: studio.session.setStep(JourneyStep::mosaic); break;
                case Do::showAt1339: studio.show(1339); break;
                }
                studio.settle();
                const QString where = QStringLiteral("%1, step %2").arg(QString::fromUtf8(c.name)).arg(++index);
                QVERIFY2(studio.view->columns() == step.columns,
                         qPrintable(where + ": columns " + nameOf(studio.view->columns())));
                QVERIFY2(studio.view->foldedForDrawer() == step.folded, qPrintable(where + ": folded"));
                QVERIFY2(studio.drawerShown() == step.drawer, qPrintable(where + ": drawer"));
                QVERIFY2(studio.sidebarShown() == (step.columns == Columns::all), qPrintable(where + ": sidebar column"));
                QVERIFY2(studio.view->sidebarAction().isChecked() == (step.columns == Columns::all),
                         qPrintable(where + ": sidebar action"));
            }
        }
    }

    void aFocusMovingFromATileToAReviewKeepsTheFold()
    {
        // Between the two the session has nothing in focus for a moment; the window sees only the end.
        StandIns standIns;
        Studio studio(*project_, standIns.views());
        studio.show(1000);
        studio.session.selectTile(1);
        studio.settle();
        QVERIFY(studio.view->foldedForDrawer());
        const std::string reviewed = "not-on-a-tile";
        studio.session.setSelectedSlot(std::nullopt);
        studio.session.setReviewingID(reviewed);
        studio.settle();
        QVERIFY(studio.view->foldedForDrawer());
        QCOMPARE(studio.view->columns(), Columns::detailOnly);
        QVERIFY(studio.drawerShown());
    }

    void theSplitterHandlesHideTheSidebarAndEndTheDrawer()
    {
        StandIns standIns;
        Studio studio(*project_, standIns.views());
        studio.show(1500);
        const QList<int> first = studio.view->splitter().sizes();
        QCOMPARE(first.at(0), NativeStudioView::sidebarWidths.ideal);

        // Dragging the sidebar's handle to the left edge hides it, as the user's own change.
        drag(*studio.view->splitter().handle(1), -400);
        QCOMPARE(studio.view->columns(), Columns::detailOnly);
        QVERIFY(!studio.sidebarShown());
        QVERIFY(!studio.view->sidebarAction().isChecked());
        studio.session.selectTile(0);
        studio.settle();
        QVERIFY(!studio.view->foldedForDrawer());
        // Shown again with the action, it comes back at its ideal width.
        studio.view->sidebarAction().trigger();
        studio.settle();
        QVERIFY(studio.sidebarShown());
        QCOMPARE(studio.view->splitter().sizes().at(0), NativeStudioView::sidebarWidths.ideal);

        // Collapsing the drawer with its handle ends the focus.
        QVERIFY(studio.drawerShown());
        QCOMPARE(studio.view->splitter().sizes().at(2), NativeStudioView::drawerWidths.ideal);
        drag(*studio.view->splitter().handle(2), 600);
        studio.settle();
        QVERIFY(!studio.session.selectedSlot());
        QVERIFY(!studio.drawerShown());
        // The next focus brings the drawer back at its ideal width.
        studio.session.selectTile(3);
        studio.settle();
        QVERIFY(studio.drawerShown());
        QCOMPARE(studio.view->splitter().sizes().at(2), NativeStudioView::drawerWidths.ideal);
    }

    void theColumnsKeepTheirWidths()
    {
        StandIns standIns;
        Studio studio(*project_, standIns.views());
        studio.session.selectTile(0);
        studio.show(1600);
        studio.settle();
        const QList<int> sizes = studio.view->splitter().sizes();
        QCOMPARE(sizes.at(0), NativeStudioView::sidebarWidths.ideal);
        QCOMPARE(sizes.at(2), NativeStudioView::drawerWidths.ideal);
        QCOMPARE(studio.view->sidebarColumn().minimumWidth(), 270);
        QCOMPARE(studio.view->sidebarColumn().maximumWidth(), 360);
        QCOMPARE(studio.view->contentColumn().minimumWidth(), 320);
        QCOMPARE(studio.view->drawerColumn().minimumWidth(), 300);
        QCOMPARE(studio.view->drawerColumn().maximumWidth(), 420);
        // A wider window gives its room to the content.
        studio.top->resize(1800, 800);
        studio.settle();
        QCOMPARE(studio.view->splitter().sizes().at(0), NativeStudioView::sidebarWidths.ideal);
        QCOMPARE(studio.view->splitter().sizes().at(2), NativeStudioView::drawerWidths.ideal);
        QCOMPARE(studio.view->measuredWidth(), 1800.0);
    }

    void theWindowGoesBackToItsWidthAfterTheReturnToTheMosaic()
    {
        const struct {
            const char* name;
            bool shown;
            int grownTo;
            int expected;
        } cases[] = {
            {"grown by 100", true, 1100, 1000},
            {"grown by 2", true, 1002, 1000},
            {"grown by 1 point only", true, 1001, 1001},
            {"no window on screen", false, 1100, 1100},
        };
        for (const auto& c : cases) {
            StandIns standIns;
            Studio studio(*project_, standIns.views(), JourneyStep::choose);
            studio.top->resize(1000, 800);
            if (c.shown)
                studio.show(1000);
            studio.session.setStep(JourneyStep::mosaic);
            studio.settle();
            QVERIFY2(studio.timers.pending() == (c.shown ? 1 : 0), c.name);
            studio.top->resize(c.grownTo, 800);
            studio.settle();
            studio.timers.advance(milliseconds(299));
            QVERIFY2(studio.top->width() == c.grownTo, c.name);
            studio.timers.advance(milliseconds(1));
            studio.settle();
            QVERIFY2(studio.top->width() == c.expected, qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(studio.top->width())));
            QCOMPARE(studio.top->height(), 800);
        }
    }

    void requestedTabsSwitchOnlyOnExactNames()
    {
        const struct {
            const char* request;
            StudioTab expected;
        } cases[] = {{"uploads", StudioTab::uploads},       {"collection", StudioTab::collection},
                     {"mosaic", StudioTab::mosaic},         {"Uploads", StudioTab::collection},
                     {"photos", StudioTab::collection},     {"", StudioTab::collection},
                     {"Photo collection", StudioTab::collection}};
        for (const auto& c : cases) {
            StandIns standIns;
            Studio studio(*project_, standIns.views());
            studio.view->setTab(StudioTab::collection);
            studio.session.setRequestedTab(QString::fromUtf8(c.request));
            studio.settle();
            QVERIFY2(studio.view->tab() == c.expected, c.request);
            QVERIFY2(!studio.session.requestedTab(), c.request);
        }

        // A request present when the window comes is left alone until the next one.
        FakeActions actions;
        StudioSession session(project_->root(), actions.call());
        session.setRequestedTab(QStringLiteral("uploads"));
        StandIns standIns;
        NativeStudioView view(session, standIns.views());
        view.show();
        QCoreApplication::processEvents();
        QVERIFY(view.tab() == StudioTab::mosaic);
        QCOMPARE(session.requestedTab(), std::optional<QString>(QStringLiteral("uploads")));
        session.setRequestedTab(QStringLiteral("collection"));
        QCoreApplication::processEvents();
        QVERIFY(view.tab() == StudioTab::collection);
        QVERIFY(!session.requestedTab());
    }

    void theContentColumnFollowsStepCompletionPrintJobAndTab()
    {
        const Completion print{QStringLiteral("A2"), QStringLiteral("none"), std::nullopt, QStringLiteral("R-1"),
                               std::nullopt};
        const JSON job = JSON::object({{"status", "complete"}});
        const struct {
            const char* name;
            JourneyStep step;
            bool completion;
            bool printJob;
            StudioTab tab;
            bool tips;
            QStringList shown;
            int lift;
        } cases[] = {
            {"mosaic with tips", JourneyStep::mosaic, false, false, StudioTab::mosaic, true,
             {"tips", "mosaicTab", "bottomBar"}, 66},
            {"mosaic without tips", JourneyStep::mosaic, false, false, StudioTab::mosaic, false,
             {"mosaicTab", "bottomBar"}, 66},
            {"collection: no tips", JourneyStep::mosaic, false, false, StudioTab::collection, true,
             {"collectionTab", "bottomBar"}, 66},
            {"uploads", JourneyStep::mosaic, false, false, StudioTab::uploads, true, {"uploadsTab", "bottomBar"}, 66},
            {"mosaic with a print job", JourneyStep::mosaic, false, true, StudioTab::mosaic, true,
             {"printPanel", "tips", "mosaicTab", "bottomBar"}, 66},
            {"choose", JourneyStep::choose, false, false, StudioTab::mosaic, true, {"storefront"}, 18},
            {"choose with a print job", JourneyStep::choose, false, true, StudioTab::mosaic, true, {"storefront"}, 18},
            {"choose with a completion", JourneyStep::choose, true, false, StudioTab::mosaic, true, {"storefront"}, 18},
            {"order without a completion", JourneyStep::order, false, false, StudioTab::mosaic, true,
             {"storefront"}, 18},
            {"order with a print job", JourneyStep::order, false, true, StudioTab::mosaic, true,
             {"printPanel", "storefront"}, 18},
            {"order with a completion", JourneyStep::order, true, false, StudioTab::mosaic, true, {"doneScreen"}, 18},
            {"order with both", JourneyStep::order, true, true, StudioTab::mosaic, true,
             {"printPanel", "doneScreen"}, 18},
            {"an earlier step is shown as the mosaic", JourneyStep::occasion, false, false, StudioTab::mosaic, true,
             {"tips", "mosaicTab", "bottomBar"}, 66},
        };
        for (const auto& c : cases) {
            // The preference is read when the window is made.
            setStudioPref(QStringLiteral("studio.tipsSeen"), c.tips ? QStringLiteral("0") : QStringLiteral("1"));
            StandIns standIns;
            Studio studio(*project_, standIns.views());
            studio.view->setTab(c.tab);
            if (c.printJob)
                studio.session.setPrintJob(job);
            if (c.completion)
                studio.session.setCompletion(print);
            studio.session.setStep(c.step);
            studio.settle();
            QVERIFY2(studio.content() == c.shown, qPrintable(QString::fromUtf8(c.name) + ": " + studio.content().join(", ")));
            QVERIFY2(studio.view->toast().lift() == c.lift, c.name);
        }
    }

    void theDoneScreenShowsTheCompletionItWasMadeWith()
    {
        StandIns standIns;
        Studio studio(*project_, standIns.views(), JourneyStep::order);
        studio.session.setCompletion(Completion{QStringLiteral("A2"), QStringLiteral("oak"), {}, {}, {}});
        studio.settle();
        QCOMPARE(standIns.completion->frame, QStringLiteral("oak"));
        QVERIFY(studio.view->findChild<QLabel*>(QStringLiteral("standIn:done A2")));
        studio.session.setCompletion(Completion{QStringLiteral("A1"), QStringLiteral("none"), {}, {}, {}});
        studio.settle();
        QCOMPARE(standIns.completion->paper, QStringLiteral("A1"));
        QVERIFY(studio.view->findChild<QLabel*>(QStringLiteral("standIn:done A1")));
        QVERIFY(!studio.view->findChild<QLabel*>(QStringLiteral("standIn:done A2")));
    }

    void viewsAreMadeWhenFirstShownAndKept()
    {
        StandIns standIns;
        Studio studio(*project_, standIns.views());
        const int atStart = standIns.made;  // the tips only
        QCOMPARE(atStart, 1);
        studio.view->setTab(StudioTab::collection);
        studio.view->setTab(StudioTab::mosaic);
        studio.view->setTab(StudioTab::collection);
        QCOMPARE(standIns.made, 2);
        QVERIFY(studio.view->findChild<QLabel*>(QStringLiteral("standIn:collection")));
    }

    void emptySlotsShowPlaceholdersNamingTheirViews()
    {
        Studio studio(*project_, StudioViews{});
        const auto placeholderIn = [](QWidget& place) -> QString {
            const auto* placeholder = place.findChild<Placeholder*>();
            return placeholder ? placeholder->title() : QString();
        };
        // The sidebar is the studio's own; its tab switch and the content column show the same tab.
        auto* settings = studio.view->sidebarColumn().findChild<StudioSidebar*>();
        QVERIFY(settings);
        QCOMPARE(settings->tab(), StudioTab::mosaic);
        studio.view->setTab(StudioTab::collection);
        QCOMPARE(settings->tab(), StudioTab::collection);
        settings->setTab(StudioTab::uploads);
        QCOMPARE(studio.view->tab(), StudioTab::uploads);
        studio.view->setTab(StudioTab::mosaic);
        // The drawer is the studio's own: with nothing in focus it says how to put a photo there.
        QCOMPARE(placeholderIn(studio.view->drawerColumn()), QStringLiteral("No photo selected"));
        // The mosaic tab's poster is the studio's own view.
        QVERIFY(studio.view->contentColumn().findChild<QWidget*>(QStringLiteral("mosaicTab"))->findChild<PosterView*>());
        QCOMPARE(placeholderIn(*studio.view->contentColumn().findChild<QWidget*>(QStringLiteral("tips"))),
                 QStringLiteral("First-time tips"));
        studio.view->setTab(StudioTab::collection);
        QCOMPARE(placeholderIn(*studio.view->contentColumn().findChild<QWidget*>(QStringLiteral("collectionTab"))),
                 QStringLiteral("Photo collection"));
        studio.view->setTab(StudioTab::uploads);
        QCOMPARE(placeholderIn(*studio.view->contentColumn().findChild<QWidget*>(QStringLiteral("uploadsTab"))),
                 QStringLiteral("Friends’ photos"));
        studio.session.setStep(JourneyStep::choose);
        studio.settle();
        QCOMPARE(placeholderIn(*studio.view->contentColumn().findChild<QWidget*>(QStringLiteral("storefront"))),
                 QStringLiteral("Gift choice"));

        // An empty slot shows its placeholder, and a view given later takes the placeholder's place.
        studio.view->setSidebar(nullptr);
        QCOMPARE(placeholderIn(studio.view->sidebarColumn()), QStringLiteral("Settings"));
        auto* sidebar = new QLabel(QStringLiteral("sidebar"));
        studio.view->setSidebar(sidebar);
        QCOMPARE(sidebar->parentWidget(), &studio.view->sidebarColumn());
        QVERIFY(!studio.view->sidebarColumn().findChild<Placeholder*>());
    }

    void tipsShowUntilDismissedAndStayAwayAfterwards()
    {
        const struct {
            const char* stored;  // nullptr: no value
            bool shown;
        } cases[] = {{nullptr, true}, {"1", false}, {"0", true}, {"true", true}, {"yes", true}, {"", true}, {" 1", true}};
        for (const auto& c : cases) {
            testing::TemporaryHome home;
            if (c.stored)
                setStudioPref(QStringLiteral("studio.tipsSeen"), QString::fromUtf8(c.stored));
            StandIns standIns;
            Studio studio(*project_, standIns.views());
            QVERIFY2(studio.view->tips() == c.shown, c.stored ? c.stored : "none");
            QVERIFY2(studio.content().contains(QStringLiteral("tips")) == c.shown, c.stored ? c.stored : "none");
        }

        StandIns standIns;
        Studio studio(*project_, standIns.views());
        QVERIFY(studio.content().contains(QStringLiteral("tips")));
        QVERIFY(standIns.dismissTips);
        standIns.dismissTips();
        QVERIFY(!studio.view->tips());
        QVERIFY(!studio.content().contains(QStringLiteral("tips")));
        QCOMPARE(studioPref(QStringLiteral("studio.tipsSeen")), std::optional<QString>(QStringLiteral("1")));
        Studio later(*project_, standIns.views());
        QVERIFY(!later.view->tips());
    }

    void goingOnWhileAnEditIsSavedWaitsWithTheReason()
    {
        StandIns standIns;
        Studio studio(*project_, standIns.views(), JourneyStep::mosaic, true);
        studio.show(1200);
        GiftBar& bar = studio.view->giftBar();
        QCOMPARE(bar.question().text(), QStringLiteral("Happy with it?"));
        QCOMPARE(bar.nextButton().text(), QStringLiteral("Next: choose your gift"));
        QVERIFY(!bar.nextButton().icon().isNull());

        studio.session.setJob(Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("render")});
        studio.settle();
        QTest::mouseClick(&bar.nextButton(), Qt::LeftButton);
        studio.settle();
        QVERIFY(studio.view->waitedForSave());
        QVERIFY(bar.reason().isVisibleTo(&bar));
        QVERIFY(bar.reason().isPressed());
        QCOMPARE(bar.reason().text(), QStringLiteral("One moment: your last change is still being saved."));
        QVERIFY(bar.nextButton().isEnabled());
        QVERIFY(studio.session.step() == JourneyStep::mosaic);
        const auto* announcement = studio.top->findChild<QLabel*>(QStringLiteral("accessibilityAnnouncement"));
        QVERIFY(announcement);
        QCOMPARE(announcement->text(), QStringLiteral("One moment: your last change is still being saved."));

        studio.session.setJob(Job{false, QStringLiteral("Saved"), std::nullopt, std::nullopt});
        studio.settle();
        QVERIFY(!studio.view->waitedForSave());
        QVERIFY(!bar.reason().isVisibleTo(&bar));
        QVERIFY(studio.session.step() == JourneyStep::mosaic);

        QTest::mouseClick(&bar.nextButton(), Qt::LeftButton);
        studio.settle();
        QVERIFY(studio.session.step() == JourneyStep::choose);
        QCOMPARE(studio.content(), QStringList{QStringLiteral("storefront")});
    }

    void theTitleIsThePostersNameOrTheApplications()
    {
        const JSON saved = project_->store().loadSettings();
        const struct {
            const char* name;
            std::optional<JSON> displayName;
            QString title;
        } cases[] = {
            {"a name", JSON("Grandma Rose"), QStringLiteral("Grandma Rose")},
            {"an empty name", JSON(""), appName()},
            {"no name", std::nullopt, appName()},
            {"a number", JSON::fromInt(40), appName()},
        };
        for (const auto& c : cases) {
            JSON settings = saved;
            if (c.displayName)
                settings.set("display_name", *c.displayName);
            else
                settings.remove("display_name");
            project_->writeSettings(settings);
            StandIns standIns;
            Studio studio(*project_, standIns.views(), JourneyStep::mosaic, true);
            studio.show(1200);
            QVERIFY2(studio.view->title() == c.title, c.name);
            QVERIFY2(studio.top->windowTitle() == c.title, c.name);
        }
        project_->writeSettings(saved);
        StandIns standIns;
        Studio studio(*project_, standIns.views(), JourneyStep::mosaic, true);
        studio.show(1200);
        QCOMPARE(studio.top->windowTitle(), QStringLiteral("Anna"));
        JSON renamed = saved;
        renamed.set("display_name", JSON("Ben"));
        project_->writeSettings(renamed);
        studio.session.reload();
        studio.settle();
        QCOMPARE(studio.top->windowTitle(), QStringLiteral("Ben"));
        project_->writeSettings(saved);
    }

    void sheetsFollowTheirTriggersAndResetThemWhenClosed()
    {
        StandIns standIns;
        Studio studio(*project_, standIns.views());
        studio.show(1200);
        NativeStudioView& view = *studio.view;

        // Each trigger presents its window-modal sheet; Escape closes it and resets the trigger.
        const struct {
            Sheet sheet;
            std::function<void()> ask;
            std::function<bool()> asked;
            const char* content;
        } cases[] = {
            {Sheet::saveComposition, [&] { view.setSaving(true); }, [&] { return view.saving(); },
             "saveCompositionSheet"},
            {Sheet::savedCompositions, [&] { view.setBrowsingSaved(true); }, [&] { return view.browsingSaved(); },
             "savedCompositionsSheet"},
            {Sheet::wording, [&] { studio.session.setEditingWording(true); },
             [&] { return studio.session.editingWording(); }, "standIn:wording"},
            {Sheet::iCloudImport, [&] { studio.session.setICloudImport(ICloudImportRequest{QUuid::createUuid(), "link"}); },
             [&] { return studio.session.iCloudImport().has_value(); }, "standIn:iCloud"},
            {Sheet::designIdeas,
             [&] { studio.session.setDesignChoice(DesignChoice::make()); },
             [&] { return studio.session.designChoice() != nullptr; }, "standIn:designIdeas"},
        };
        for (const auto& c : cases) {
            const QString name = QVariant::fromValue(c.sheet).toString();
            c.ask();
            studio.settle();
            StudioSheet* sheet = view.sheet(c.sheet);
            QVERIFY2(sheet && sheet->isVisible(), qPrintable(name));
            QCOMPARE(sheet->windowModality(), Qt::WindowModal);
            QCOMPARE(sheet->parentWidget(), &view);
            QVERIFY2(sheet->findChild<QWidget*>(QString::fromUtf8(c.content)), qPrintable(name));
            QTest::keyClick(sheet, Qt::Key_Escape);
            studio.settle();
            QVERIFY2(!c.asked(), qPrintable(name + " still asked"));
            QVERIFY2(!view.sheet(c.sheet), qPrintable(name));
        }
        QCOMPARE(standIns.iCloudText, QStringLiteral("link"));
        QVERIFY(standIns.choice);

        // A trigger reset from outside closes the sheet.
        studio.session.setEditingWording(true);
        studio.settle();
        QPointer<StudioSheet> wording = view.sheet(Sheet::wording);
        QVERIFY(wording);
        studio.session.setEditingWording(false);
        studio.settle();
        QVERIFY(!view.sheet(Sheet::wording));
        QVERIFY(!wording || !wording->isVisible());

        // A new iCloud request replaces the sheet, with its own text, and leaves the request set.
        studio.session.setICloudImport(ICloudImportRequest{QUuid::createUuid(), QStringLiteral("first")});
        studio.settle();
        QPointer<StudioSheet> first = view.sheet(Sheet::iCloudImport);
        studio.session.setICloudImport(ICloudImportRequest{QUuid::createUuid(), QStringLiteral("second")});
        studio.settle();
        QVERIFY(view.sheet(Sheet::iCloudImport) && view.sheet(Sheet::iCloudImport) != first);
        QCOMPARE(standIns.iCloudText, QStringLiteral("second"));
        QCOMPARE(studio.session.iCloudImport()->text, QStringLiteral("second"));
        view.sheet(Sheet::iCloudImport)->reject();
        studio.settle();
        QVERIFY(!studio.session.iCloudImport());
    }

    void theVideoExportClosesOnlyByItsOwnControls()
    {
        StandIns standIns;
        Studio studio(*project_, standIns.views());
        studio.show(1200);
        studio.view->setExportingVideo(true);
        StudioSheet* sheet = studio.view->sheet(Sheet::videoExport);
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(!sheet->isDismissible());
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!sheet->close());
        studio.settle();
        QVERIFY(sheet->isVisible());
        QVERIFY(studio.view->exportingVideo());
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("finishExport")), Qt::LeftButton);
        studio.settle();
        QVERIFY(!studio.view->exportingVideo());
        QVERIFY(!studio.view->sheet(Sheet::videoExport));

        // Its placeholder has a way out too.
        Studio empty(*project_, StudioViews{});
        empty.show(1200);
        empty.view->setExportingVideo(true);
        StudioSheet* placeholder = empty.view->sheet(Sheet::videoExport);
        QTest::keyClick(placeholder, Qt::Key_Escape);
        QVERIFY(placeholder->isVisible());
        QTest::mouseClick(placeholder->findChild<QPushButton*>(QStringLiteral("closeSheet")), Qt::LeftButton);
        empty.settle();
        QVERIFY(!empty.view->exportingVideo());
    }

    void theDropCurtainCoversTheContentColumn()
    {
        StandIns standIns;
        StudioViews views = standIns.views();
        QWidget* covered = nullptr;
        views.dropCurtain = [&covered](QWidget& column, StudioSession&) { covered = &column; };
        Studio studio(*project_, views);
        QCOMPARE(covered, &studio.view->contentColumn());
    }
};

RIRAZOVAR_QT_TEST(NativeStudioViewTest)

}  // namespace rirazovar

#include "native_studio_view_test.moc"
