#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <ctime>

#include "app/access/photos_access.h"
#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/disabled_reason.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_bar.h"
#include "app/look/studio_label.h"
#include "app/maker/maker_building_view.h"
#include "app/maker/maker_heading.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_name_step.h"
#include "app/maker/maker_step_content.h"
#include "app/maker/maker_step_list.h"
#include "app/maker/maker_view.h"
#include "app/maker/maker_who_view.h"
#include "app/access/people_view.h"
#include "app/session/studio_session.h"
#include "app/shell/new_project.h"
#include "app/shell/studio_model.h"
#include "engine/core/json.h"
#include "engine/print/catalog.h"
#include "tests/app/shell/scripted_builds.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/import_library.h"

namespace rirazovar {

namespace {

using Step = StudioModel::FirstRunStep;
using testing::person;

// What the window's root view does for the maker's screens, until it comes: the screen of the first-run
// step, made anew at each change of step or maker, with the application model as the screens' studio.
class MakerScreens : public QMainWindow {
public:
    MakerScreens(StudioModel& studio, PhotosAccess& access) : studio_(studio), access_(access)
    {
        setCentralWidget(new QWidget);
        connect(&studio_, &StudioModel::firstRunStepChanged, this, &MakerScreens::follow);
        connect(&studio_, &StudioModel::makerChanged, this, &MakerScreens::follow);
        resize(1180, 760);
        follow();
    }
    [[nodiscard]] MakerView* makerView() const { return qobject_cast<MakerView*>(centralWidget()); }
    [[nodiscard]] MakerBuildingView* buildingView() const { return qobject_cast<MakerBuildingView*>(centralWidget()); }
    [[nodiscard]] MakerWhoView* whoView() const { return qobject_cast<MakerWhoView*>(centralWidget()); }
    // The announcements the maker's bar made since the view was shown.
    QStringList heard;

private:
    void follow()
    {
        QWidget* screen = nullptr;
        const auto& step = studio_.firstRunStep().value();
        if (std::holds_alternative<Step::Occasion>(step) && studio_.maker() != nullptr) {
            auto* view = new MakerView(studio_, *studio_.maker());
            view->bar().announce = [this](const QString& text) { heard.append(text); };
            screen = view;
        } else if (const auto* building = std::get_if<Step::Building>(&step)) {
            screen = new MakerBuildingView(studio_, building->name);
        } else {
            auto* who = new MakerWhoView(studio_, &access_);
            // The chooser reads no library here: the tests hand its subject over.
            who->chooser().model().warmer = [](const std::filesystem::path&, std::function<void(bool)>) {};
            who->chooser().model().runner = [](std::function<void()>) {};
            screen = who;
        }
        // The screen left may be the one whose click got here: it goes once that click is over.
        QWidget* old = takeCentralWidget();
        if (old != nullptr) {
            old->hide();
            old->deleteLater();
        }
        setCentralWidget(screen);
        screen->show();
        screen->setFocus();
    }

    StudioModel& studio_;
    PhotosAccess& access_;
};

}  // namespace

class MakerWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nextOnAnEmptyNameExplainsOnceAndReturnGoesOn();
    void aClickOnALaterRowStopsAtTheFirstRefusal();
    void backFromTheOccasionShowsTheSubjectScreenAndTheSameSubjectReturns();
    void escAndCtrlBracketGoBack();
    void fromAChosenSubjectThroughSixPagesToAnOpenPoster();

private:
    StudioModel& model();
    MakerScreens& window();
    MakerView& view();
    // The name page's field.
    QLineEdit& nameField();
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    std::optional<testing::TemporaryHome> home_;
    std::unique_ptr<testing::ScriptedBuilds> builds_;
    std::unique_ptr<testing::HeldFinalBuilds> finals_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<StudioModel> model_;
    std::unique_ptr<MakerScreens> window_;
};

void MakerWindowTest::init()
{
    home_.emplace();
    home_->setVariable(StudioModel::projectVariable, std::nullopt);
    installInterfaceLanguage("en");
    setStudioPref("studio.paperSystem", "iso");
    Catalog::setRaw(std::nullopt);
    Appearance::shared().setOverride(false);
    installStudioPalette();
    builds_ = std::make_unique<testing::ScriptedBuilds>();
    finals_ = std::make_unique<testing::HeldFinalBuilds>();
}

void MakerWindowTest::cleanup()
{
    window_.reset();
    // Screens let go before their maker.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    model_.reset();
    finals_.reset();
    testing::waitForPool();
    builds_.reset();
    QVERIFY(GatheringReader::waitForAll(30000));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    access_.reset();
    home_.reset();
}

StudioModel& MakerWindowTest::model()
{
    if (!model_) {
        access_ = std::make_unique<PhotosAccess>();
        model_ = std::make_unique<StudioModel>(access_.get());
        model_->projectBuilder = builds_->builder();
        model_->makeMaker = [](const ChosenSubject& subject, QObject* parent) {
            return new MakerModel(subject, testing::instantMakerJobs("#3a5f7d"), parent);
        };
        model_->firstPoster = finals_->work();
    }
    return *model_;
}

MakerScreens& MakerWindowTest::window()
{
    if (!window_) {
        window_ = std::make_unique<MakerScreens>(model(), *access_);
        window_->show();
        window_->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window_.get());
    }
    return *window_;
}

MakerView& MakerWindowTest::view()
{
    MakerView* shown = window().makerView();
    Q_ASSERT(shown != nullptr);
    return *shown;
}

QLineEdit& MakerWindowTest::nameField()
{
    auto* page = qobject_cast<MakerNameStep*>(view().content().page());
    Q_ASSERT(page != nullptr);
    return page->nameField();
}

void MakerWindowTest::press(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_.get();
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

void MakerWindowTest::nextOnAnEmptyNameExplainsOnceAndReturnGoesOn()
{
    StudioModel& studio = model();
    window();
    studio.showMaker(person("P-A", "Anna"));
    MakerModel& maker = *studio.maker();
    press(Qt::Key_Return);
    QCOMPARE(maker.step(), MakerStep::name);
    // The field has the focus; emptied by typing, Next is refused with the reason beside it.
    QLineEdit& field = nameField();
    QTRY_COMPARE(QApplication::focusWidget(), &field);
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(maker.choices().name, std::string());
    QTest::mouseClick(&view().bar().nextButton(), Qt::LeftButton);
    press(Qt::Key_Return);
    QCOMPARE(maker.step(), MakerStep::name);
    QCOMPARE(maker.reason(), std::optional<QString>(QStringLiteral("Type their name first.")));
    QVERIFY(view().bar().showsReason());
    QCOMPARE(view().bar().reasonLabel().text(), QStringLiteral("Type their name first."));
    QCOMPARE(window().heard, QStringList{QStringLiteral("Type their name first.")});
    // Typing clears it; Return from inside the field goes on to the size page.
    QTest::keyClicks(&field, QStringLiteral("Oma"));
    QVERIFY(!view().bar().showsReason());
    QCOMPARE(QApplication::focusWidget(), &field);
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(maker.step(), MakerStep::size);
    QCOMPARE(maker.choices().name, std::string("Oma"));
    QCOMPARE(view().heading().step(), MakerStep::size);
}

void MakerWindowTest::aClickOnALaterRowStopsAtTheFirstRefusal()
{
    StudioModel& studio = model();
    window();
    studio.showMaker(person("P-A", "Anna"));
    MakerModel& maker = *studio.maker();
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(maker.step(), MakerStep::size);
    QTest::mouseClick(&view().stepList().row(MakerStep::occasion), Qt::LeftButton);
    QCOMPARE(maker.step(), MakerStep::occasion);
    maker.changeChoices([](MakerChoices& choices) { choices.name.clear(); });
    // Size was reached: its row takes the click, and the move stops on the name with its reason.
    QVERIFY(view().stepList().row(MakerStep::size).isEnabled());
    QTest::mouseClick(&view().stepList().row(MakerStep::size), Qt::LeftButton);
    QCOMPARE(maker.step(), MakerStep::name);
    QCOMPARE(view().bar().reasonLabel().text(), QStringLiteral("Type their name first."));
    QVERIFY(view().bar().showsReason());
    // A row never reached takes none.
    QVERIFY(!view().stepList().row(MakerStep::look).isEnabled());
    // Photos goes back to the subject screen.
    QTest::mouseClick(&view().stepList().row(MakerStep::photos), Qt::LeftButton);
    QCOMPARE(studio.firstRunStep(), Step::people());
}

void MakerWindowTest::backFromTheOccasionShowsTheSubjectScreenAndTheSameSubjectReturns()
{
    StudioModel& studio = model();
    window();
    const ChosenSubject anna = person("P-A", "Anna");
    studio.showMaker(anna);
    MakerModel* maker = studio.maker();
    maker->changeChoices([](MakerChoices& choices) { choices.occasion = "41"; });
    QTest::mouseClick(&view().bar().backButton(), Qt::LeftButton);
    QCOMPARE(studio.firstRunStep(), Step::people());
    QVERIFY(!window().makerView());
    QVERIFY(window().whoView());
    QCOMPARE(studio.maker(), maker);
    // The same subject chosen again.
    emit window().whoView()->chooser().subjectChosen(anna);
    QCOMPARE(studio.maker(), maker);
    QCOMPARE(view().heading().step(), MakerStep::occasion);
    QCOMPARE(maker->choices().occasion, std::string("41"));
}

void MakerWindowTest::escAndCtrlBracketGoBack()
{
    StudioModel& studio = model();
    window();
    studio.showMaker(person("P-A", "Anna"));
    MakerModel& maker = *studio.maker();
    maker.go(MakerStep::look);
    press(Qt::Key_Escape);
    QCOMPARE(maker.step(), MakerStep::size);
    press(Qt::Key_BracketLeft, Qt::ControlModifier);
    QCOMPARE(maker.step(), MakerStep::name);
    // From inside the name field too.
    QTRY_COMPARE(QApplication::focusWidget(), &nameField());
    QTest::keyClick(&nameField(), Qt::Key_Escape);
    QCOMPARE(maker.step(), MakerStep::occasion);
    press(Qt::Key_Escape);
    QCOMPARE(studio.firstRunStep(), Step::people());
}

void MakerWindowTest::fromAChosenSubjectThroughSixPagesToAnOpenPoster()
{
    testing::ImportLibrary::Setup setup;
    setup.photos = 40;
    setup.previewWidth = 160;
    setup.previewHeight = 120;
    const auto library = testing::ImportLibrary::write(home_->path() / "Pictures", setup);
    appSettings()->setValue("photosLibraryPath", QString::fromStdString(library.folder.string()));
    StudioModel& studio = model();
    studio.projectBuilder = ProjectBuilder::build;
    studio.firstPoster = buildFirstPoster;
    studio.setFirstRunStep(Step::people());
    window();

    // The chooser hands the subject over.
    QVERIFY(window().whoView());
    emit window().whoView()->chooser().subjectChosen(
        ChosenSubject{Subject(Subject::Person{library.anna}), "Anna", 40, std::nullopt});
    const auto folder = *studio.buildFolder();
    MakerModel& maker = *studio.maker();
    QCOMPARE(view().heading().step(), MakerStep::occasion);
    maker.changeChoices([](MakerChoices& choices) { choices.occasion = "40"; });
    press(Qt::Key_Return);
    // The name as typed.
    QLineEdit& field = nameField();
    field.selectAll();
    QTest::keyClicks(&field, QStringLiteral("Oma Anna"));
    QTest::keyClick(&field, Qt::Key_Return);
    // The maker goes once the poster is open.
    const std::string paper = maker.choices().paper;
    for (const MakerStep step : {MakerStep::size, MakerStep::look, MakerStep::lettering, MakerStep::caption}) {
        QCOMPARE(view().heading().step(), step);
        QTest::mouseClick(&view().bar().nextButton(), Qt::LeftButton);
    }
    QCOMPARE(studio.firstRunStep(), Step::building(QStringLiteral("Oma Anna")));
    QTRY_VERIFY(window().buildingView());
    QVERIFY(window().buildingView()->title().plainText().endsWith(QStringLiteral("…")));

    QTRY_VERIFY_WITH_TIMEOUT(studio.phase() == StudioModel::Phase::studio, 120000);
    QCOMPARE(studio.buildError(), std::nullopt);
    QCOMPARE(studio.session()->project(), folder);
    const JSON settings = JSON::parseFile(folder / "data" / "project.json");
    QCOMPARE(settings["display_name"]->asString(), std::optional<std::string_view>("Oma Anna"));
    QCOMPARE(settings["occasion"]->asString(), std::optional<std::string_view>("40"));
    QCOMPARE(settings["occasion_kind"]->asString(), std::optional<std::string_view>("birthday"));
    const JSON layout = JSON::parseFile(folder / "output" / "current.json");
    QCOMPARE(layout["paper"]->asString(), std::optional<std::string_view>(paper));
}

RIRAZOVAR_QT_TEST(MakerWindowTest)

}  // namespace rirazovar

#include "maker_window_test.moc"
