#include "app/shell/studio_root_view.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTest>
#include <QToolButton>
#include <map>

#include "app/access/access_view.h"
#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/base/recent_projects.h"
#include "app/feedback/feedback_button.h"
#include "app/feedback/feedback_center.h"
#include "app/feedback/feedback_form.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_building_view.h"
#include "app/maker/maker_view.h"
#include "app/maker/maker_who_view.h"
#include "app/session/design_choice.h"
#include "app/shell/app_delegate.h"
#include "app/shell/feedback_places.h"
#include "app/shell/journey_strip.h"
#include "app/shell/language_menu.h"
#include "app/shell/menu_commands.h"
#include "app/shell/studio_model_feedback.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_views.h"
#include "tests/app/shell/root_fixture.h"
#include "tests/support/app/menu_texts.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

namespace {

using Step = StudioModel::FirstRunStep;
using Phase = StudioModel::Phase;

// Lets the layouts and the views' own rebuilds happen, as the window would before it is drawn.
void settleRoot()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void shoot(QWidget& view, const char* name)
{
    settleRoot();
    testing::saveScreenshot(view, name);
}

QString stripLine(const StudioRootView& root) { return describe(root.journeyStrip().inputs()); }

// A click as the display delivers it: to the window under the pointer, which a window-modal sheet blocks.
void clickOnDisplay(QWidget& target, QPoint at)
{
    QWidget* window = target.window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target.mapTo(window, at));
    QCoreApplication::processEvents();
}

// Typing as the display delivers it: to the window with the keyboard, unless a sheet blocks it.
void typeOnDisplay(QWidget& window, const char* text)
{
    for (const char* letter = text; *letter != '\0'; ++letter)
        QTest::keyClick(window.windowHandle(), *letter);
    QCoreApplication::processEvents();
}

// The application's window: the root view in a main window under the menu bar's commands, described
// to the feedback centre.
struct AppWindow {
    AppWindow(StudioModel& model, PhotosAccess& access)
        : view(new StudioRootView(model, access)), commands(model, *window.menuBar()), described(model)
    {
        window.setCentralWidget(view);
        window.resize(1180, 760);
        window.show();
        FeedbackCenter::shared().setStudio(&described);
    }
    ~AppWindow() { FeedbackCenter::shared().setStudio(nullptr); }

    QMainWindow window;
    StudioRootView* view;
    MenuCommands commands;
    StudioModelFeedback described;
};

// The toolbar's button for an action.
QToolButton* buttonOf(QToolBar& toolbar, QAction& action)
{
    return qobject_cast<QToolButton*>(toolbar.widgetForAction(&action));
}

}  // namespace

class StudioRootViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theAccessScreenShowsFirst();
    void theBuildingScreenLetsNothingBeChosen();
    void theMakerFollowsItsStepAndPersonKeepsIt();
    void anOpenProjectShowsItsStudioWindow();
    void theBackButtonNamesTheKeptProject();
    void aMainWindowTakesTheToolbar();
    void sheetsFollowTheirFlags_data();
    void sheetsFollowTheirFlags();
    void thePricingCommandOpensTheSheetAgainAfterItClosed();
    void theProblemReportIsMadeFreshEachTime();
    void theWindowIsPaperAndTheHeaderCard();
    void theFeedbackButtonAndCommandOpenTheFormOverTheWindow();
    void theFeedbackFormOpensOverEverySheet_data();
    void theFeedbackFormOpensOverEverySheet();

private:
    StudioRootView& root();

    std::optional<testing::RootFixture> fixture_;
    std::unique_ptr<StudioRootView> root_;
};

void StudioRootViewTest::initTestCase()
{
    registerAppFonts();
    installStudioPalette();
}

void StudioRootViewTest::init()
{
    Appearance::shared().setOverride(false);
    fixture_.emplace();
}

void StudioRootViewTest::cleanup()
{
    root_.reset();
    testing::RootFixture::release();
    fixture_.reset();
    Appearance::shared().setOverride(false);
}

StudioRootView& StudioRootViewTest::root()
{
    if (!root_) {
        root_ = std::make_unique<StudioRootView>(*fixture_->model, *fixture_->access);
        root_->resize(1180, 760);
        root_->show();
        (void)QTest::qWaitForWindowExposed(root_.get());
    }
    return *root_;
}

void StudioRootViewTest::theAccessScreenShowsFirst()
{
    StudioRootView& view = root();
    QCOMPARE(view.content(), RootContent::access);
    auto* access = qobject_cast<AccessView*>(view.contentView());
    QVERIFY(access);
    QCOMPARE(qobject_cast<QStackedWidget*>(view.contentView()->parentWidget())->currentWidget(), view.contentView());
    QVERIFY(qobject_cast<MakerJourneyStrip*>(view.stripView()));
    QCOMPARE(stripLine(view), QString("current=photos reachable=photos,person hints=- position=-"));
    // The toolbar: the language menu, no way back.
    QVERIFY(view.toolbar().isVisible());
    QVERIFY(view.languageMenu().isVisible());
    QCOMPARE(view.languageMenu().parentWidget(), &view.toolbar());
    QVERIFY(!view.backAction().isVisible());
    QVERIFY(view.feedbackButton().isVisible());
    QCOMPARE(view.window()->windowTitle(), appName());
    // The header: strip, then the feedback button's pill 12 points before the edge.
    QCOMPARE(view.feedbackButton().x() + qRound(view.feedbackButton().pill().right()), view.header().width() - 12);
    QCOMPARE(view.feedbackButton().text(), QString("Feedback"));
    QVERIFY(view.stripView()->geometry().right() < view.feedbackButton().geometry().left());
    QTRY_VERIFY(fixture_->access->state() != PhotosAccess::State::checking);
    shoot(view, "root-access");

    // Choosing person in the strip: the choice of subject, without a maker at step 1 of 7.
    view.journeyStrip().choose(JourneyStep::person);
    QCOMPARE(fixture_->model->firstRunStep(), Step::people());
    QCOMPARE(view.content(), RootContent::makerWho);
    QVERIFY(qobject_cast<MakerWhoView*>(view.contentView()));
    QCOMPARE(stripLine(view), QString("current=person reachable=photos,person hints=- position=1/7"));
    shoot(view, "root-people");
    // Occasion cannot be chosen without a maker.
    view.journeyStrip().choose(JourneyStep::occasion);
    QCOMPARE(fixture_->model->firstRunStep(), Step::people());
    view.journeyStrip().choose(JourneyStep::photos);
    QCOMPARE(view.content(), RootContent::access);
}

void StudioRootViewTest::theBuildingScreenLetsNothingBeChosen()
{
    StudioModel& studio = *fixture_->model;
    studio.setFirstRunStep(Step::occasion(testing::person("uuid-a", "Anna")));
    studio.maker()->go(MakerStep::caption);
    studio.setFirstRunStep(Step::building("Anna"));
    StudioRootView& view = root();
    QCOMPARE(view.content(), RootContent::building);
    auto* building = qobject_cast<MakerBuildingView*>(view.contentView());
    QVERIFY(building);
    QCOMPARE(building->name(), QString("Anna"));
    QCOMPARE(stripLine(view), QString("current=occasion reachable=- hints=- position=7/7"));
    for (const auto step : {JourneyStep::photos, JourneyStep::person, JourneyStep::occasion})
        view.journeyStrip().choose(step);
    QCOMPARE(studio.firstRunStep(), Step::building("Anna"));
    shoot(view, "root-building");

    // Another name is another building screen.
    studio.setFirstRunStep(Step::building("Anna Maria"));
    QCOMPARE(qobject_cast<MakerBuildingView*>(view.contentView())->name(), QString("Anna Maria"));
}

void StudioRootViewTest::theMakerFollowsItsStepAndPersonKeepsIt()
{
    StudioModel& studio = *fixture_->model;
    StudioRootView& view = root();
    auto* strip = qobject_cast<MakerJourneyStrip*>(view.stripView());
    QVERIFY(strip);
    QCOMPARE(strip->body(), nullptr);

    studio.setFirstRunStep(Step::occasion(testing::person("uuid-a", "Anna")));
    MakerModel* maker = studio.maker();
    QVERIFY(maker);
    QCOMPARE(view.content(), RootContent::maker);
    auto* makerView = qobject_cast<MakerView*>(view.contentView());
    QVERIFY(makerView);
    QCOMPARE(&makerView->maker(), maker);
    // The strip's body exists for the maker, and follows its step.
    QCOMPARE(view.stripView(), strip);
    QVERIFY(strip->body());
    QCOMPARE(strip->body()->maker(), maker);
    QCOMPARE(stripLine(view), QString("current=occasion reachable=photos,person,occasion hints=- position=2/7"));
    maker->go(MakerStep::size);
    QCOMPARE(stripLine(view), QString("current=occasion reachable=photos,person,occasion hints=- position=4/7"));
    shoot(view, "root-maker");

    // Person from the maker: the choice of subject; the maker stays, and so does the body.
    QWidget* shownMaker = view.contentView();
    view.journeyStrip().choose(JourneyStep::person);
    QCOMPARE(studio.firstRunStep(), Step::people());
    QCOMPARE(studio.maker(), maker);
    QCOMPARE(view.content(), RootContent::makerWho);
    QVERIFY(!shownMaker->isVisible());
    QCOMPARE(strip->body()->maker(), maker);
    QCOMPARE(stripLine(view), QString("current=person reachable=photos,person,occasion hints=- position=1/7"));

    // Occasion from there does nothing: the occasion is the maker's own step.
    view.journeyStrip().choose(JourneyStep::occasion);
    QCOMPARE(studio.firstRunStep(), Step::people());
    QCOMPARE(view.content(), RootContent::makerWho);
    // Nor does a click on it among the sub-steps of the access screen.
    view.journeyStrip().choose(JourneyStep::photos);
    QCOMPARE(view.content(), RootContent::access);
    settleRoot();
    JourneyStripItem& occasion = view.journeyStrip().subStep(JourneyStep::occasion);
    QVERIFY(occasion.isVisible());
    QTest::mouseClick(&occasion, Qt::LeftButton);
    settleRoot();
    QCOMPARE(studio.firstRunStep(), Step::access());
    QCOMPARE(view.content(), RootContent::access);
    QCOMPARE(studio.maker(), maker);

    // The maker let go: the body goes with it.
    studio.leaveMaker();
    QCOMPARE(studio.maker(), nullptr);
    QCOMPARE(strip->body(), nullptr);
    QCOMPARE(stripLine(view), QString("current=person reachable=photos,person hints=- position=1/7"));
}

void StudioRootViewTest::anOpenProjectShowsItsStudioWindow()
{
    StudioModel& studio = *fixture_->model;
    StudioRootView& view = root();
    QWidget* firstStrip = view.stripView();
    studio.openRecent(fixture_->project);
    QCOMPARE(studio.phase(), Phase::studio);
    StudioSession& session = *studio.session();

    QCOMPARE(view.content(), RootContent::session);
    auto* content = qobject_cast<SessionContent*>(view.contentView());
    QVERIFY(content);
    QCOMPARE(&content->session(), &session);
    QCOMPARE(&content->studioView().session(), &session);
    auto* strip = qobject_cast<SessionJourneyStrip*>(view.stripView());
    QVERIFY(strip);
    QVERIFY(view.stripView() != firstStrip);
    QCOMPARE(&strip->session(), &session);
    // The studio window brings its own toolbar: none of the first run's.
    QVERIFY(!view.toolbar().isVisible());
    QVERIFY(!view.backAction().isVisible());
    QCOMPARE(stripLine(view), QString("current=mosaic reachable=person,mosaic,choose hints=person position=-"));
    QCOMPARE(view.journeyStrip().inputs().hint(JourneyStep::person),
             std::optional<QString>("Make an artwork for someone or something else (this one stays)"));
    shoot(view, "root-studio");

    // Order only once something is completed.
    view.journeyStrip().choose(JourneyStep::order);
    QCOMPARE(session.step(), JourneyStep::mosaic);
    session.setCompletion(Completion{"A2", "none", {}, {}, {}});
    QCOMPARE(stripLine(view), QString("current=mosaic reachable=person,mosaic,choose,order hints=person position=-"));
    view.journeyStrip().choose(JourneyStep::order);
    QCOMPARE(session.step(), JourneyStep::order);
    QCOMPARE(stripLine(view), QString("current=order reachable=person,mosaic,choose,order hints=person position=-"));

    // Mosaic while the design ideas are open: closed, and on the mosaic.
    session.setDesignChoice(DesignChoice::make());
    view.journeyStrip().choose(JourneyStep::mosaic);
    QCOMPARE(session.designChoice(), nullptr);
    QCOMPARE(session.step(), JourneyStep::mosaic);
    QCOMPARE(studio.phase(), Phase::studio);
}

void StudioRootViewTest::theBackButtonNamesTheKeptProject()
{
    StudioModel& studio = *fixture_->model;
    StudioRootView& view = root();
    studio.openRecent(fixture_->project);
    QWidget* studioContent = view.contentView();

    // A kept project while a project is open: no Back button.
    view.journeyStrip().choose(JourneyStep::person);
    QCOMPARE(studio.phase(), Phase::noProject);
    QCOMPARE(studio.returnProject(), std::optional(fixture_->project));
    QVERIFY(!studioContent->isVisible());
    QVERIFY(view.content() == RootContent::access || view.content() == RootContent::makerWho);
    QVERIFY(qobject_cast<MakerJourneyStrip*>(view.stripView()));
    QVERIFY(view.toolbar().isVisible());
    QVERIFY(view.backAction().isVisible());
    QCOMPARE(view.backAction().text(), "Back to " + projectTitle(fixture_->project));
    QCOMPARE(view.backAction().text(), QString("Back to Anna · 40"));
    QToolButton* back = buttonOf(view.toolbar(), view.backAction());
    QVERIFY(back);
    QCOMPARE(back->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(!back->icon().isNull());
    // Leading: the back button before the language menu.
    QVERIFY(back->geometry().left() < view.languageMenu().geometry().left());
    QTRY_VERIFY(fixture_->access->state() != PhotosAccess::State::checking);
    shoot(view, "root-back");

    back->click();
    QCOMPARE(studio.phase(), Phase::studio);
    QCOMPARE(studio.session()->project(), fixture_->project);
    QCOMPARE(view.content(), RootContent::session);
    QVERIFY(!view.toolbar().isVisible());
    QVERIFY(!view.backAction().isVisible());
}

void StudioRootViewTest::aMainWindowTakesTheToolbar()
{
    QMainWindow window;
    auto* view = new StudioRootView(*fixture_->model, *fixture_->access, &window);
    window.setCentralWidget(view);
    window.resize(1180, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(view->toolbar().parentWidget(), &window);
    QCOMPARE(window.toolBarArea(&view->toolbar()), Qt::TopToolBarArea);
    QVERIFY(view->toolbar().isVisible());
    QCOMPARE(window.windowTitle(), appName());
    QTRY_VERIFY(fixture_->access->state() != PhotosAccess::State::checking);
    shoot(window, "root-access-window");

    fixture_->model->openRecent(fixture_->project);
    auto* content = qobject_cast<SessionContent*>(view->contentView());
    QVERIFY(content);
    QVERIFY(!view->toolbar().isVisible());
    QTRY_VERIFY(content->studioView().toolbar().isVisible());
    QCOMPARE(content->studioView().toolbar().parentWidget(), &window);
    shoot(window, "root-studio-window");

    fixture_->model->startNewArtwork();
    QVERIFY(view->toolbar().isVisible());
    QCOMPARE(window.windowTitle(), appName());
    testing::RootFixture::release();
    // The studio window's toolbar went with it; the root's stays in the window.
    const auto bars = window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars.front(), &view->toolbar());
}

void StudioRootViewTest::sheetsFollowTheirFlags_data()
{
    QTest::addColumn<StudioRootView::Sheet>("which");
    QTest::addColumn<QString>("name");
    QTest::newRow("help") << StudioRootView::Sheet::help << "HowItWorksSheet";
    QTest::newRow("pricing") << StudioRootView::Sheet::pricing << "PricingSheet";
    QTest::newRow("problem") << StudioRootView::Sheet::problem << "ReportProblemSheet";
}

void StudioRootViewTest::sheetsFollowTheirFlags()
{
    QFETCH(StudioRootView::Sheet, which);
    QFETCH(QString, name);
    StudioModel& studio = *fixture_->model;
    const auto flag = [&] {
        switch (which) {
        case StudioRootView::Sheet::help: return studio.showingHelp();
        case StudioRootView::Sheet::pricing: return studio.showingPricing();
        case StudioRootView::Sheet::problem: return studio.reportingProblem();
        }
        return false;
    };
    const auto ask = [&](bool asked) {
        switch (which) {
        case StudioRootView::Sheet::help: studio.setShowingHelp(asked); break;
        case StudioRootView::Sheet::pricing: studio.setShowingPricing(asked); break;
        case StudioRootView::Sheet::problem: studio.setReportingProblem(asked); break;
        }
    };
    StudioRootView& view = root();
    QCOMPARE(view.sheet(which), nullptr);

    // Escape closes it and leaves the flag false, so that the command opens it again.
    ask(true);
    QPointer<StudioSheet> sheet = view.sheet(which);
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet->content()->objectName(), name);
    QVERIFY(sheet->isDismissible());
    // On the window's paper, with the window's tint.
    QCOMPARE(sheet->palette().color(QPalette::Window), StudioPalette::paper.resolved());
    QCOMPARE(sheet->palette().color(QPalette::Highlight), StudioPalette::headlineInk.resolved());
    if (which == StudioRootView::Sheet::pricing)
        shoot(*sheet, "root-pricing-sheet");
    QTest::keyClick(sheet, Qt::Key_Escape);
    QVERIFY(!flag());
    QCOMPARE(view.sheet(which), nullptr);
    QTRY_VERIFY(!sheet);

    // Its own Close button (the problem report's Cancel).
    ask(true);
    sheet = view.sheet(which);
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    const QString closing = which == StudioRootView::Sheet::problem ? QStringLiteral("Cancel") : QStringLiteral("Close");
    QPushButton* close = nullptr;
    for (auto* button : sheet->content()->findChildren<QPushButton*>())
        if (button->text() == closing)
            close = button;
    QVERIFY(close);
    close->click();
    QVERIFY(!flag());
    QTRY_VERIFY(!sheet);

    // The window's close button.
    ask(true);
    sheet = view.sheet(which);
    QTRY_VERIFY(sheet->isVisible());
    sheet->close();
    QVERIFY(!flag());
    QTRY_VERIFY(!sheet);

    // The flag reset elsewhere closes the sheet.
    ask(true);
    sheet = view.sheet(which);
    QTRY_VERIFY(sheet->isVisible());
    QSignalSpy changes(&studio, which == StudioRootView::Sheet::help      ? &StudioModel::showingHelpChanged
                                : which == StudioRootView::Sheet::pricing ? &StudioModel::showingPricingChanged
                                                                          : &StudioModel::reportingProblemChanged);
    ask(false);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(view.sheet(which), nullptr);
    QTRY_VERIFY(!sheet);
    QVERIFY(!flag());
}

void StudioRootViewTest::thePricingCommandOpensTheSheetAgainAfterItClosed()
{
    QMainWindow window;
    auto* view = new StudioRootView(*fixture_->model, *fixture_->access, &window);
    window.setCentralWidget(view);
    MenuCommands commands(*fixture_->model, *window.menuBar());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAction* pricing = nullptr;
    for (QAction* menu : window.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text() == "Pricing…")
                pricing = item;
    QVERIFY(pricing);
    for (int round = 0; round < 2; ++round) {
        pricing->trigger();
        QVERIFY(fixture_->model->showingPricing());
        QPointer<StudioSheet> sheet = view->sheet(StudioRootView::Sheet::pricing);
        QVERIFY2(sheet, qPrintable(QString("round %1").arg(round)));
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->parentWidget()->window(), &window);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!fixture_->model->showingPricing());
        QTRY_VERIFY(!sheet);
    }
}

void StudioRootViewTest::theProblemReportIsMadeFreshEachTime()
{
    StudioModel& studio = *fixture_->model;
    StudioRootView& view = root();
    studio.setReportingProblem(true);
    QPointer<QWidget> first = view.sheet(StudioRootView::Sheet::problem)->content();
    QVERIFY(first);
    view.sheet(StudioRootView::Sheet::problem)->reject();
    QTRY_VERIFY(!first);
    studio.setReportingProblem(true);
    QWidget* second = view.sheet(StudioRootView::Sheet::problem)->content();
    QVERIFY(second);
    QCOMPARE(second->objectName(), QString("ReportProblemSheet"));
    // Two sheets at once: each its own.
    studio.setShowingHelp(true);
    QVERIFY(view.sheet(StudioRootView::Sheet::help));
    QVERIFY(view.sheet(StudioRootView::Sheet::problem));
    view.sheet(StudioRootView::Sheet::help)->reject();
    QVERIFY(!studio.showingHelp());
    QVERIFY(studio.reportingProblem());
}

void StudioRootViewTest::theWindowIsPaperAndTheHeaderCard()
{
    StudioRootView& view = root();
    const QColor paper = StudioPalette::paper.resolved();
    const QColor card = StudioPalette::card.resolved();
    const QColor tint = StudioPalette::headlineInk.resolved();
    QCOMPARE(view.palette().color(QPalette::Window), paper);
    QCOMPARE(view.palette().color(QPalette::Highlight), tint);
    QCOMPARE(view.header().palette().color(QPalette::Window), card);
    QVERIFY(view.header().autoFillBackground());
    QCOMPARE(view.toolbar().palette().color(QPalette::Window), card);
    QCOMPARE(view.toolbar().grab().toImage().pixelColor(5, 5).rgb(), card.rgb());
    // The controls take the tint.
    QCOMPARE(view.contentView()->palette().color(QPalette::Highlight), tint);
    const QImage shot = view.grab().toImage();
    QCOMPARE(shot.pixelColor(view.header().geometry().center().x(), view.header().geometry().bottom() - 1).rgb(),
             card.rgb());

    // The dark appearance: the colours follow.
    Appearance::shared().setOverride(true);
    settleRoot();
    QCOMPARE(view.palette().color(QPalette::Window), StudioPalette::paper.resolved(true));
    QCOMPARE(view.palette().color(QPalette::Highlight), StudioPalette::headlineInk.resolved(true));
    QCOMPARE(view.header().palette().color(QPalette::Window), StudioPalette::card.resolved(true));
    QCOMPARE(view.toolbar().palette().color(QPalette::Window), StudioPalette::card.resolved(true));
    QTRY_VERIFY(fixture_->access->state() != PhotosAccess::State::checking);
    shoot(view, "root-access-dark");
}

void StudioRootViewTest::theFeedbackButtonAndCommandOpenTheFormOverTheWindow()
{
    AppWindow app(*fixture_->model, *fixture_->access);
    QMainWindow& window = app.window;
    StudioRootView* view = app.view;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FeedbackCenter& center = FeedbackCenter::shared();
    QVERIFY(center.started());
    QTRY_VERIFY(fixture_->access->state() != PhotosAccess::State::checking);

    // The Help menu's command: the form hangs from the window's button and describes its screen.
    QMenu* help = window.menuBar()->actions().at(4)->menu();
    testing::menuItem(*help, "Send Feedback…")->trigger();
    QVERIFY(center.showingPopover());
    QVERIFY(view->feedbackButton().popover() != nullptr && view->feedbackButton().popover()->isVisible());
    QCOMPARE(center.screen(), QString("maker/photos-access"));
    // The window's content, under its menu bar and toolbar.
    QVERIFY(view->height() < 760);
    QCOMPARE(center.context()[FeedbackContext::Key::window],
             FeedbackValue::text(std::to_string(view->width()) + "x" + std::to_string(view->height())));
    QVERIFY(center.context()[FeedbackContext::Key::photos_access].has_value());
    QCOMPARE(center.picture().deviceIndependentSize(), QSizeF(1180, 760));
    center.close();
    settleRoot();
    QVERIFY(view->feedbackButton().popover() == nullptr);

    // The button itself.
    clickOnDisplay(view->feedbackButton(), view->feedbackButton().pill().center().toPoint());
    QVERIFY(center.showingPopover());
    center.close();
    center.setStudio(nullptr);
    settleRoot();
}

void StudioRootViewTest::theFeedbackFormOpensOverEverySheet_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("language");
    // Where the sheet's feedback button stands: the top trailing corner, or, on a sheet whose top holds
    // its scrolling text from edge to edge, the bottom leading corner.
    QTest::addColumn<bool>("atTop");
    QTest::newRow("help") << "help" << "en" << false;
    QTest::newRow("pricing") << "pricing" << "de" << true;
    QTest::newRow("report-problem") << "report-problem" << "fr" << true;
    QTest::newRow("wording") << "wording" << "en" << true;
}

void StudioRootViewTest::theFeedbackFormOpensOverEverySheet()
{
    QFETCH(QString, panel);
    QFETCH(QString, language);
    QFETCH(bool, atTop);
    installInterfaceLanguage(language);
    // The application's window, with the views the application gives every sheet.
    AppDelegate::registerStudioViews(StudioViews::shared());
    AppWindow app(*fixture_->model, *fixture_->access);
    QMainWindow& window = app.window;
    StudioRootView* view = app.view;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FeedbackCenter& center = FeedbackCenter::shared();
    center.close();

    // The sheet, opened as the user opens it: a command of the menus, or the wording of an open project.
    StudioSheet* sheet = nullptr;
    if (panel == "wording") {
        fixture_->model->openRecent(fixture_->project);
        fixture_->model->session()->setEditingWording(true);
        auto* content = qobject_cast<SessionContent*>(view->contentView());
        QVERIFY(content);
        QTRY_VERIFY((sheet = content->studioView().sheet(NativeStudioView::Sheet::wording)) != nullptr);
    } else {
        const std::map<QString, std::pair<int, StudioRootView::Sheet>> commandOf{
            {"help", {4, StudioRootView::Sheet::help}},
            {"pricing", {0, StudioRootView::Sheet::pricing}},
            {"report-problem", {4, StudioRootView::Sheet::problem}}};
        const QString item = panel == "help"      ? ui::localized("How Rirazovar Works…")
                             : panel == "pricing" ? ui::localized("Pricing…")
                                                  : ui::localized("Report a Problem…");
        const auto& [menu, which] = commandOf.at(panel);
        testing::menuItem(*window.menuBar()->actions().at(menu)->menu(), item)->trigger();
        sheet = view->sheet(which);
    }
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(sheet));

    // The window under the sheet takes no click: its own feedback button does nothing.
    clickOnDisplay(view->feedbackButton(), view->feedbackButton().pill().center().toPoint());
    QVERIFY(!center.showingPopover());
    QCOMPARE(center.panel(), nullptr);

    // The sheet carries the button at a corner, over its content; pressed, the form floats in its panel over
    // the sheet and names the sheet.
    auto* corner = qobject_cast<FeedbackButton*>(sheet->corner());
    QVERIFY(corner != nullptr && corner->isVisible());
    if (atTop)
        QCOMPARE(corner->geometry().topRight(), QPoint(sheet->width() - 1, 0));
    else
        QCOMPARE(corner->geometry().bottomLeft(), QPoint(0, sheet->height() - 1));
    QCOMPARE(sheet->childAt(corner->mapTo(sheet, corner->pill().center().toPoint())), corner);
    testing::saveScreenshot(*sheet, "sheet-with-feedback-" + panel + "-" + language);
    clickOnDisplay(*corner, corner->pill().center().toPoint());
    QPointer<QWidget> floating = center.panel();
    QVERIFY(floating && floating->isVisible());
    QVERIFY(!center.showingPopover());
    QCOMPARE(floating->size(), FeedbackCenter::panelSize);
    QCOMPARE(floating->frameGeometry().top(), window.frameGeometry().top() + FeedbackCenter::panelDrop);
    QCOMPARE(center.context()[FeedbackContext::Key::panel], FeedbackValue::text(panel.toStdString()));
    QVERIFY(sheet->isVisible());

    // The panel takes the user's words while the sheet stays up; with the picture ticked, Send stays in
    // the panel's view and takes the click.
    auto* form = floating->findChild<FeedbackForm*>();
    QVERIFY(form != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(floating));
    QTRY_VERIFY(form->wordsField().hasFocus());
    typeOnDisplay(*floating, "The sheet covers the poster");
    QCOMPARE(center.words(), QString("The sheet covers the poster"));
    QVERIFY(!center.picture().isNull());
    clickOnDisplay(form->pictureBox(), QPoint(8, form->pictureBox().height() / 2));
    QVERIFY(center.includePicture());
    settleRoot();
    QVERIFY(form->preview().isVisible());
    const QRect send(form->sendButton().mapTo(floating, QPoint(0, 0)), form->sendButton().size());
    QVERIFY2(QRect(QPoint(0, 0), floating->size()).contains(send), qPrintable(QString::number(send.bottom())));
    QCOMPARE(floating->childAt(send.center()), &form->sendButton());
    QVERIFY(form->sendButton().isEnabled());
    testing::saveScreenshot(*floating, "feedback-panel-over-" + panel + "-" + language);

    center.close();
    center.setWords({});
    center.setIncludePicture(false);
    center.setStudio(nullptr);
    sheet->finish();
    settleRoot();
    installInterfaceLanguage("en");
}

RIRAZOVAR_QT_TEST(StudioRootViewTest)

}  // namespace rirazovar

#include "studio_root_view_test.moc"
