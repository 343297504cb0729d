#include "app/feedback/feedback_screen.h"

#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>

#include "app/feedback/feedback_center.h"
#include "app/look/appearance.h"
#include "app/maker/maker_model.h"
#include "app/session/design_choice.h"
#include "app/session/studio_session.h"
#include "tests/app/feedback/feedback_fixture.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using namespace std::chrono_literals;
using Key = FeedbackContext::Key;
using Kind = FeedbackStudio::FirstRunStep::Kind;

// A context value as the form shows it: the text, or the number in decimal; "-" for none.
QString fact(const FeedbackCenter& center, Key key)
{
    const auto value = center.context()[key];
    return value ? QString::fromStdString(value->description()) : QStringLiteral("-");
}

ChosenSubject ida() { return ChosenSubject{Subject(Subject::Person{"ida-uuid"}), "Ida Brandt", 120, std::nullopt}; }

// A project that opens without a load error.
std::unique_ptr<StudioSession> openProject(const std::filesystem::path& folder)
{
    testing::makeProject(folder, "Ida Brandt", "80");
    testing::writeLayout(folder, "L1");
    return std::make_unique<StudioSession>(folder, [](const StudioSession::ActionRequest&, const StudioActions::Progress&) {});
}

// A shown window of a type, that goes when the test is done.
std::unique_ptr<QWidget> shownWindow(Qt::WindowFlags flags, QWidget* parent = nullptr)
{
    auto window = std::make_unique<QWidget>(parent, flags);
    window->resize(300, 200);
    window->show();
    return window;
}

}  // namespace

class FeedbackScreenTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }
    void namesTheFirstRunSteps();
    void takesTheWizardsKindsButNotItsWords();
    void namesTheJourneyStepsOfAnOpenProject();
    void namesTheOpenPanel();
    void readsTheNewestPrintOrdersState();
    void scrubsTheLastErrorAndCountsItsAge();
    void namesThePhotosAccess();
    void describesTheWindowAndPicturesIt();
    void choosesTheWindowTheFeedbackIsAbout();
};

void FeedbackScreenTest::namesTheFirstRunSteps()
{
    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    MakerModel maker(ida(), testing::quietMakerJobs());
    const struct {
        Kind kind;
        std::optional<MakerStep> makerStep;  // none: no wizard
        const char* step;
    } cases[] = {
        {Kind::access, std::nullopt, "photos-access"},
        {Kind::people, std::nullopt, "photos"},
        {Kind::building, std::nullopt, "making"},
        {Kind::occasion, std::nullopt, "photos"},
        {Kind::occasion, MakerStep::occasion, "occasion"},
        {Kind::occasion, MakerStep::name, "name"},
        {Kind::occasion, MakerStep::size, "size"},
        {Kind::occasion, MakerStep::look, "look"},
        {Kind::occasion, MakerStep::lettering, "lettering"},
        {Kind::occasion, MakerStep::caption, "caption"},
    };
    for (const auto& c : cases) {
        FeedbackStudio::FirstRunStep step{c.kind, std::nullopt, {}};
        if (c.kind == Kind::occasion)
            step.subject = ida();
        if (c.kind == Kind::building)
            step.buildingName = "Ida Brandt";
        place.studio.setFirstRunStep(step);
        if (c.makerStep)
            maker.go(*c.makerStep);
        place.studio.setMaker(c.makerStep ? &maker : nullptr);
        center->refreshContext();
        const QString name = QString::fromLatin1(c.step);
        QCOMPARE(center->screen(), "maker/" + name);
        QCOMPARE(fact(*center, Key::stage), QString("make"));
        QCOMPARE(fact(*center, Key::step), name);
        // The chosen subject's kind and count while the occasion step is on.
        QCOMPARE(fact(*center, Key::subject), QString(c.kind == Kind::occasion ? "person" : "-"));
        QCOMPARE(fact(*center, Key::photos), QString(c.kind == Kind::occasion ? "120" : "-"));
        QCOMPARE(center->personal().empty(), c.kind == Kind::access || c.kind == Kind::people);
    }
    place.studio.setMaker(nullptr);
    testing::waitForPool();
}

void FeedbackScreenTest::takesTheWizardsKindsButNotItsWords()
{
    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    MakerModel maker(ida(), testing::quietMakerJobs());
    maker.changeChoices([](MakerChoices& choices) {
        choices.kind = MakerKind::birthday;
        choices.occasion = "Seventy";
        choices.name = "Grandma Ida";
        choices.paper = "A2";
        choices.ground = "ivory";
        choices.mosaicStyle = "open";
        choices.textStyle = "classic";
        choices.caption = "Love from Oskar";
        choices.captionStyle = "script";
        choices.footer = "Hamburg 2024";
    });
    maker.go(MakerStep::lettering);
    place.studio.setFirstRunStep({Kind::occasion, ida(), {}});
    place.studio.setMaker(&maker);
    center->refreshContext();

    QCOMPARE(center->screen(), QString("maker/lettering"));
    const struct {
        Key key;
        const char* value;
    } facts[] = {{Key::stage, "make"},       {Key::step, "lettering"}, {Key::subject, "person"},
                 {Key::photos, "120"},       {Key::occasion, "birthday"}, {Key::size, "A2"},
                 {Key::background, "ivory"}, {Key::mosaic, "open"},    {Key::lettering, "classic"},
                 {Key::caption_lettering, "script"}};
    for (const auto& f : facts)
        QCOMPARE(fact(*center, f.key), QString(f.value));
    // The wizard's words are personal: kept to scrub errors with, never a fact.
    QCOMPARE(center->personal(),
             (std::vector<std::string>{"Ida Brandt", "Grandma Ida", "Love from Oskar", "Hamburg 2024", "Seventy"}));
    for (const auto& [key, value] : center->context().values)
        for (const char* word : {"Ida", "Oskar", "Hamburg", "Seventy"})
            QVERIFY2(value.description().find(word) == std::string::npos, key.c_str());

    // A colour of the user's own is "own", never its value.
    maker.changeChoices([](MakerChoices& choices) {
        choices.ground = "own";
        choices.ownColour = "#3a5f7d";
    });
    center->refreshContext();
    QCOMPARE(fact(*center, Key::background), QString("own"));
    place.studio.setMaker(nullptr);
    testing::waitForPool();
}

void FeedbackScreenTest::namesTheJourneyStepsOfAnOpenProject()
{
    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    const auto session = openProject(place.home.path() / "Ida");
    place.studio.setSession(session.get());
    const struct {
        JourneyStep step;
        bool completed;
        const char* stage;
        const char* name;
    } cases[] = {
        {JourneyStep::photos, false, "make", "photos-access"}, {JourneyStep::person, false, "make", "photos"},
        {JourneyStep::occasion, false, "make", "occasion"},    {JourneyStep::mosaic, false, "fine-tune", "fine-tune"},
        {JourneyStep::choose, false, "choose", "choose"},      {JourneyStep::order, false, "order", "order"},
        {JourneyStep::order, true, "order", "done"},
    };
    for (const auto& c : cases) {
        session->setStep(c.step);
        session->setCompletion(c.completed ? std::optional<Completion>(Completion{"A2", "none", {}, {}, {}}) : std::nullopt);
        center->refreshContext();
        QCOMPARE(center->screen(), QString("studio/") + c.name);
        QCOMPARE(fact(*center, Key::stage), QString(c.stage));
        QCOMPARE(fact(*center, Key::step), QString(c.name));
    }
    // The project's facts, and its own words kept aside.
    QCOMPARE(fact(*center, Key::occasion), QString("birthday"));
    QCOMPARE(center->personal().front(), std::string("Ida Brandt"));
}

void FeedbackScreenTest::namesTheOpenPanel()
{
    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    const auto session = openProject(place.home.path() / "Ida");
    place.studio.setSession(session.get());
    const struct {
        bool wording, icloud, review, ideas, pricing, help, problem;
        const char* panel;
    } cases[] = {
        {false, false, false, false, false, false, false, "-"},
        {true, false, false, false, false, false, false, "wording"},
        {true, true, true, false, false, false, false, "wording"},
        {false, true, true, false, false, false, false, "icloud-import"},
        {false, false, true, false, false, false, false, "photo-review"},
        // The design ideas cover the session's sheets, and the application's sheets cover everything.
        {false, false, true, true, false, false, false, "design-ideas"},
        {true, false, false, false, false, true, false, "help"},
        {false, false, false, true, true, false, true, "report-problem"},
        {false, false, false, false, true, true, false, "help"},
        {false, false, false, false, true, false, false, "pricing"},
    };
    for (const auto& c : cases) {
        session->setEditingWording(c.wording);
        session->setICloudImport(c.icloud ? std::optional<ICloudImportRequest>(ICloudImportRequest{}) : std::nullopt);
        session->setReviewingID(c.review ? std::optional<std::string>("upload-1") : std::nullopt);
        session->setDesignChoice(c.ideas ? DesignChoice::make() : nullptr);
        place.studio.setSheets(c.pricing, c.help, c.problem);
        center->refreshContext();
        QCOMPARE(fact(*center, Key::panel), QString(c.panel));
    }
    // The application's sheets name the panel while no project is open too.
    place.studio.setSession(nullptr);
    place.studio.setSheets(true, false, false);
    center->refreshContext();
    QCOMPARE(fact(*center, Key::panel), QString("pricing"));
}

void FeedbackScreenTest::readsTheNewestPrintOrdersState()
{
    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    const auto folder = place.home.path() / "Ida";
    const auto session = openProject(folder);
    place.studio.setSession(session.get());
    const struct {
        const char* orders;  // data/print-orders.json, oldest first; none: no file
        const char* status;
    } cases[] = {
        {nullptr, "-"},
        {R"([{"status": "paid"}])", "paid"},
        {R"([{"status": "paid", "order_status": "in_production"}])", "in_production"},
        // The newest order counts, also when it says less than an older one.
        {R"([{"status": "paid", "order_status": "shipped"}, {"status": "printing"}])", "printing"},
        {R"([{"status": "paid"}, {"order_status": 7, "status": "delivered"}])", "delivered"},
        {R"([{"status": "paid"}, {"order_status": null}])", "-"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(folder / "data" / "print-orders.json");
        if (c.orders != nullptr)
            testing::writeFile(folder / "data" / "print-orders.json", c.orders);
        center->refreshContext();
        QVERIFY2(fact(*center, Key::print_status) == c.status, c.orders != nullptr ? c.orders : "no file");
    }
}

void FeedbackScreenTest::scrubsTheLastErrorAndCountsItsAge()
{
    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    center->start();
    place.studio.setFirstRunStep({Kind::occasion, ida(), {}});
    place.studio.setBuildError(QStringLiteral("The poster for Ida Brandt could not be built."));
    place.time.advance(75900ms);
    center->refreshContext();
    QCOMPARE(fact(*center, Key::last_error), QString("The poster for … could not be built."));
    QCOMPARE(center->context()[Key::last_error_age], FeedbackValue::number(75));

    // A project that cannot be read: its load error is the last error now.
    const auto broken = testing::makeProject(place.home.path() / "Broken", "Ida", "80");
    StudioSession session(broken, [](const StudioSession::ActionRequest&, const StudioActions::Progress&) {});
    QVERIFY(session.loadError().has_value());
    place.studio.setSession(&session);
    center->recordError(QStringLiteral("Something else"));
    center->refreshContext();
    QCOMPARE(center->lastError()->text, *session.loadError());
    QCOMPARE(center->context()[Key::last_error_age], FeedbackValue::number(0));
    place.studio.setSession(nullptr);
}

void FeedbackScreenTest::namesThePhotosAccess()
{
    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    using State = PhotosAccess::State;
    const struct {
        State state;
        const char* name;
    } cases[] = {{State::checking, "checking"},   {State::needsPermission, "not-asked"},
                 {State::photosDenied, "denied"}, {State::granted, "granted"},
                 {State::denied, "library-closed"}, {State::libraryMissing, "no-library"}};
    for (const auto& c : cases) {
        place.studio.setPhotosAccess(c.state);
        center->refreshContext();
        QCOMPARE(fact(*center, Key::photos_access), QString(c.name));
    }
}

void FeedbackScreenTest::describesTheWindowAndPicturesIt()
{
    const struct {
        QSizeF size;
        const char* fact;
    } sizes[] = {{{1180.6, 760.2}, "1180x760"}, {{960, 640}, "960x640"}, {{0.9, 0}, "0x0"}};
    for (const auto& s : sizes)
        QCOMPARE(QString::fromStdString(windowFact(s.size)), QString(s.fact));

    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    // No window: no size, no picture, the application's appearance.
    Appearance::shared().setOverride(true);
    center->refreshContext();
    QCOMPARE(fact(*center, Key::window), QString("-"));
    QCOMPARE(fact(*center, Key::appearance), QString("dark"));
    QVERIFY(center->picture().isNull());
    QCOMPARE(center->pictureJPEG(), std::nullopt);

    // A main window: its content's size, and its picture in points as large as the window.
    Appearance::shared().setOverride(false);
    QMainWindow window;
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    window.setCentralWidget(content);
    window.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Back"));
    window.resize(700, 450);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    center->refreshContext();
    QCOMPARE(fact(*center, Key::window), QString::fromStdString(windowFact(content->size())));
    QVERIFY(content->height() < window.height());
    QCOMPARE(fact(*center, Key::appearance), QString("light"));
    QCOMPARE(center->picture().deviceIndependentSize(), QSizeF(window.size()));
    QVERIFY(center->pictureJPEG().has_value());
    QCOMPARE(center->pictureJPEG()->at(0), std::uint8_t(0xFF));

    // Without a central widget the window has no content to measure.
    QMainWindow empty;
    empty.resize(300, 200);
    empty.show();
    QVERIFY(QTest::qWaitForWindowExposed(&empty));
    window.hide();
    center->refreshContext();
    QCOMPARE(fact(*center, Key::window), QString("-"));
    QVERIFY(!center->picture().isNull());
}

void FeedbackScreenTest::choosesTheWindowTheFeedbackIsAbout()
{
    QCOMPARE(FeedbackCenter::hostWindow(), nullptr);
    {
        // Only panels, sheets, pop-ups, hidden and frameless windows: none qualifies.
        const auto panel = shownWindow(Qt::Tool);
        const auto frameless = shownWindow(Qt::Window | Qt::FramelessWindowHint);
        const auto dialog = shownWindow(Qt::Dialog);
        const auto sheet = shownWindow(Qt::Sheet);
        const auto popup = shownWindow(Qt::Popup);
        QWidget hidden;
        hidden.resize(200, 100);
        QCOMPARE(FeedbackCenter::hostWindow(), nullptr);
    }
    {
        // A panel made first, then the document window: the window.
        const auto panel = shownWindow(Qt::Tool);
        const auto document = shownWindow(Qt::Window);
        const auto later = shownWindow(Qt::Window);
        QVERIFY(QTest::qWaitForWindowExposed(later.get()));
        QWidget* host = FeedbackCenter::hostWindow();
        // The active window when there is one, else the first in the order they were made.
        QVERIFY(host != nullptr);
        QVERIFY(host == document.get() || host == QApplication::activeWindow());
        QVERIFY(host != panel.get());
        later->activateWindow();
        if (QTest::qWaitForWindowActive(later.get(), 1000))
            QCOMPARE(FeedbackCenter::hostWindow(), later.get());
        later->hide();
        QCOMPARE(FeedbackCenter::hostWindow(), document.get());

        // A sheet over the window: a visible window-modal dialog of it.
        QVERIFY(!hasSheet(*document));
        QDialog sheet(document.get());
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        QVERIFY(hasSheet(*document));
        QVERIFY(!hasSheet(*later));
        sheet.hide();
        QVERIFY(!hasSheet(*document));
        QDialog modeless(document.get());
        modeless.show();
        QVERIFY(!hasSheet(*document));
    }
}

RIRAZOVAR_QT_TEST(FeedbackScreenTest)

}  // namespace rirazovar

#include "feedback_screen_test.moc"
