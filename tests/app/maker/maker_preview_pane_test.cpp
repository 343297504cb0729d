#include <QTest>
#include <cmath>

#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_hairline.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_preview_pane.h"
#include "app/maker/maker_wall.h"
#include "app/studio/busy_spinner.h"
#include "engine/core/subject.h"
#include "engine/print/catalog.h"
#include "tests/app/maker/fake_maker_studio.h"
#include "tests/app/maker/held_maker_jobs.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using Status = MakerPreviewPane::Status;
using Gathering = MakerStudio::Gathering;

ChosenSubject personSubject(std::string name) { return {Subject(Subject::Person{"P-1"}), std::move(name), 120, std::nullopt}; }

ChosenSubject albumSubject(std::string name)
{
    return {Subject(Subject::Album{"A-1", name}), std::move(name), 80, std::string("2021")};
}

double aspect(const QRectF& rect) { return rect.width() / rect.height(); }

}  // namespace

class MakerPreviewPaneTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theBadgeSaysWhosePhotosShow();
    void theStatusRowFollowsItsRules();
    void thePlaceholderTakesThePostersOrientation();
    void aFailureShowsOnlyOnTheEmptyPlaceholder();
    void theStatusRowShowsAFailureWithChooseAgain();
    void theSizePageShowsTheWall();

private:
    MakerModel& maker(ChosenSubject subject = personSubject("Anna"));

    std::optional<testing::TemporaryHome> home_;
    std::unique_ptr<testing::HeldMakerJobs> jobs_;
    std::unique_ptr<MakerModel> maker_;
    testing::FakeMakerStudio studio_;
};

void MakerPreviewPaneTest::init()
{
    home_.emplace();
    setStudioPref("studio.paperSystem", "iso");
    Catalog::setRaw(std::nullopt);
    Appearance::shared().setOverride(false);
    installStudioPalette();
    jobs_ = std::make_unique<testing::HeldMakerJobs>();
    studio_ = testing::FakeMakerStudio();
}

void MakerPreviewPaneTest::cleanup()
{
    jobs_->finish();
    maker_.reset();
    jobs_.reset();
    home_.reset();
}

MakerModel& MakerPreviewPaneTest::maker(ChosenSubject subject)
{
    maker_ = std::make_unique<MakerModel>(std::move(subject), jobs_->jobs());
    maker_->setPhotosLibrary([] { return std::filesystem::path("/nonexistent/Photos Library.photoslibrary"); });
    return *maker_;
}

void MakerPreviewPaneTest::theBadgeSaysWhosePhotosShow()
{
    QCOMPARE(MakerPreviewPane::badgeText(personSubject("Anna"), true), QStringLiteral("Sample photos until Anna’s are ready"));
    QCOMPARE(MakerPreviewPane::badgeText(personSubject("Anna"), false), QStringLiteral("Photos of Anna"));
    QCOMPARE(MakerPreviewPane::badgeText(personSubject(""), true), QStringLiteral("Sample photos until yours are ready"));
    ChosenSubject two{Subject(Subject::People{{"P-1", "P-2"}, true}), "Anna & Bo", 60, std::nullopt};
    QCOMPARE(MakerPreviewPane::badgeText(two, true), QStringLiteral("Sample photos until Anna & Bo’s are ready"));
    // Whatever the album's name.
    QCOMPARE(MakerPreviewPane::badgeText(albumSubject("Summer"), true), QStringLiteral("Sample photos until yours are ready"));
    QCOMPARE(MakerPreviewPane::badgeText(albumSubject("Summer"), false), QStringLiteral("Photos of Summer"));

    MakerPreviewPane pane(studio_, maker(albumSubject("Summer")));
    QCOMPARE(pane.badge().text(), QStringLiteral("Sample photos until yours are ready"));
}

void MakerPreviewPaneTest::theStatusRowFollowsItsRules()
{
    const Gathering running{"/p", personSubject("Anna"), std::nullopt, 420, false, std::nullopt};
    Gathering done = running;
    done.done = true;
    const std::optional<QString> error = QStringLiteral("Photos library not found: /x");
    struct Case {
        const char* name;
        std::optional<QString> error;
        std::optional<Gathering> gathering;
        bool sample;
        Status status;
    };
    for (const Case& c : {
             Case{"failure without a gathering", error, std::nullopt, true, Status::failure},
             Case{"failure while gathering", error, running, false, Status::failure},
             // A failure after the gathering finished is the building screen's.
             Case{"failure after the gathering, own photos", error, done, false, Status::none},
             Case{"gathering on sample photos", std::nullopt, running, true, Status::gathering},
             Case{"gathering on own photos", std::nullopt, running, false, Status::none},
             Case{"nothing gathers", std::nullopt, std::nullopt, true, Status::none},
         })
        QVERIFY2(MakerPreviewPane::statusOf(c.error, c.gathering, c.sample) == c.status, c.name);

    MakerStudio::BuildProgress build;
    QCOMPARE(MakerPreviewPane::gatheringText(build), QStringLiteral("Gathering their photos…"));
    build.done = 35;
    build.total = 600;
    QCOMPARE(MakerPreviewPane::gatheringText(build), QStringLiteral("Gathering their photos: 35 of 600"));

    MakerPreviewPane pane(studio_, maker());
    QCOMPARE(pane.status(), Status::none);
    studio_.setGathering(running);
    QCOMPARE(pane.status(), Status::gathering);
    QCOMPARE(pane.statusLabel().text(), QStringLiteral("Gathering their photos…"));
    studio_.setBuild(build);
    QCOMPARE(pane.statusLabel().text(), QStringLiteral("Gathering their photos: 35 of 600"));
}

void MakerPreviewPaneTest::thePlaceholderTakesThePostersOrientation()
{
    MakerModel& model = maker();
    MakerPreviewPane pane(studio_, model);
    pane.resize(560, 700);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    MakerPosterBlock& poster = pane.posterBlock();
    QVERIFY(poster.showsPlaceholder());
    QVERIFY(poster.spinner().isVisible());
    // A number: landscape, 99 : 70.
    QVERIFY2(std::abs(aspect(poster.posterRect()) - 99.0 / 70) < 0.01, qPrintable(QString::number(aspect(poster.posterRect()))));
    // A Christmas tree has a shape: portrait, 70 : 99.
    model.changeChoices([](MakerChoices& choices) { choices.setKind(MakerKind::christmas); });
    QVERIFY(MakerPreviewPane::isPortrait(model.choices()));
    QVERIFY(std::abs(aspect(poster.posterRect()) - 70.0 / 99) < 0.01);
    // One element with one label for assistive technology, naming the sample photos.
    QCOMPARE(poster.accessibleName(), QStringLiteral("The poster with your choices so far, on sample photos"));
    QVERIFY(poster.hairline().isVisibleTo(&poster) == model.previews().rendering());
}

void MakerPreviewPaneTest::aFailureShowsOnlyOnTheEmptyPlaceholder()
{
    MakerModel& model = maker();
    MakerPreviewPane pane(studio_, model);
    pane.resize(560, 700);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    MakerPosterBlock& poster = pane.posterBlock();
    // The first render fails: the sheet shows the failure in the user's words instead of the spinner.
    jobs_->failNext("Could not open the photo (code 3)");
    jobs_->release(1);
    QTRY_VERIFY(model.previews().error().has_value());
    QVERIFY(poster.showsPlaceholder());
    QCOMPARE(poster.placeholderText(), QStringLiteral("Something went wrong."));
    QVERIFY(!poster.spinner().isVisible());
    // The next one succeeds; a failure after that leaves the picture and shows nothing.
    model.changeChoices([](MakerChoices& choices) { choices.occasion = "31"; });
    jobs_->release(1);
    QTRY_VERIFY(!poster.showsPlaceholder());
    QVERIFY(poster.hairline().isHidden());
    model.changeChoices([](MakerChoices& choices) { choices.occasion = "32"; });
    QVERIFY(!poster.hairline().isHidden());
    jobs_->failNext("broken");
    jobs_->release(1);
    QTRY_VERIFY(!model.previews().rendering());
    QVERIFY(model.previews().error().has_value());
    QVERIFY(!poster.showsPlaceholder());
    QCOMPARE(poster.placeholderText(), QString());
    QVERIFY(poster.hairline().isHidden());
}

void MakerPreviewPaneTest::theStatusRowShowsAFailureWithChooseAgain()
{
    MakerPreviewPane pane(studio_, maker());
    pane.resize(560, 700);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    studio_.setBuildError(QStringLiteral("Photos library not found: /media/Photos Library.photoslibrary"));
    QCOMPARE(pane.status(), Status::failure);
    QVERIFY(pane.statusRow().isVisible());
    QVERIFY(pane.chooseAgain().isVisible());
    QCOMPARE(pane.statusLabel().textFormat(), Qt::PlainText);
    QCOMPARE(pane.statusLabel().text(),
             MakerPreviewPane::failureText(QStringLiteral("Photos library not found: /media/Photos Library.photoslibrary")));
    QVERIFY(pane.statusLabel().text().startsWith(QStringLiteral("Photos library not found")) == false);
    QVERIFY(pane.statusRow().maximumWidth() <= 480);
    QTest::mouseClick(&pane.chooseAgain(), Qt::LeftButton);
    QCOMPARE(studio_.calls, QStringList{QStringLiteral("people")});
    // A short plain failure shows as it is.
    studio_.setBuildError(QStringLiteral("No photos of Anna were found."));
    QCOMPARE(pane.statusLabel().text(), QStringLiteral("No photos of Anna were found."));
    // The centred row leaves the text room for all its lines: a short one stays on one line, a long one
    // wraps within the row, and neither is cut.
    QCoreApplication::processEvents();
    const QLabel& label = pane.statusLabel();
    const auto linesHeight = [&label] {
        return label.fontMetrics()
            .boundingRect(QRect(0, 0, label.width(), QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::TextWordWrap, label.text())
            .height();
    };
    QVERIFY(label.height() >= linesHeight());
    QVERIFY(label.height() < 2 * label.fontMetrics().lineSpacing());
    studio_.setBuildError(QStringLiteral("The photos of Anna could not be gathered because the disk that holds "
                                         "the library was taken away; connect it again and choose again."));
    QCoreApplication::processEvents();
    QVERIFY(label.height() >= 2 * label.fontMetrics().lineSpacing());
    QVERIFY(label.height() >= linesHeight());
    QVERIFY(pane.statusRow().width() <= 480);
    studio_.setBuildError(std::nullopt);
    QVERIFY(!pane.statusRow().isVisible());
}

void MakerPreviewPaneTest::theSizePageShowsTheWall()
{
    MakerModel& model = maker();
    MakerPreviewPane pane(studio_, model);
    pane.resize(560, 700);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QVERIFY(!pane.wall());
    model.changeChoices([](MakerChoices& choices) { choices.name = "Anna"; });
    model.go(MakerStep::size);
    QVERIFY(pane.wall());
    QVERIFY(!pane.posterBlock().isVisible());
    // No catalogue: the fixed list of the system in use, in its order.
    QCOMPARE(pane.wall()->papers(), (std::vector<std::string>{"A0", "70x100", "50x70", "A2", "A3"}));
    QCOMPARE(pane.wall()->paper(), model.choices().paper);
    QTest::mouseClick(pane.wall()->poster("A2"), Qt::LeftButton);
    QCOMPARE(model.choices().paper, std::string("A2"));
    QVERIFY(pane.wall()->poster("A2")->isChosen());
    QCOMPARE(MakerPreviewPane::wallPapers(true), (std::vector<std::string>{"US24x36", "US18x24", "US11x17"}));
    model.go(MakerStep::look);
    QVERIFY(!pane.wall());
    QVERIFY(pane.posterBlock().isVisible());
}

RIRAZOVAR_QT_TEST(MakerPreviewPaneTest)

}  // namespace rirazovar

#include "maker_preview_pane_test.moc"
