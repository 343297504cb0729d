#include <QTest>
#include <algorithm>
#include <cmath>

#include "app/look/appearance.h"
#include "app/look/reduced_motion.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/look/studio_label.h"
#include "app/maker/maker_building_view.h"
#include "app/maker/maker_model.h"
#include "app/studio/error_text_view.h"
#include "engine/core/subject.h"
#include "tests/app/maker/fake_maker_studio.h"
#include "tests/app/maker/held_maker_jobs.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using Face = MakerStudio::BuildProgress::Face;

// Faces in a few colours, as the gathering hands them over.
std::vector<Face> faces(int count)
{
    static const QColor colours[] = {QColor(0xc9a27e), QColor(0x8c6d55), QColor(0xe0c0a0), QColor(0x6b4f3a),
                                     QColor(0xb8865b), QColor(0xd9b08c)};
    std::vector<Face> made;
    for (int index = 0; index < count; ++index) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colours[index % 6]);
        QPainter painter(&image);
        painter.setBrush(colours[(index + 3) % 6]);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(20, 8, 24, 30));
        made.push_back({QStringLiteral("photo-%1").arg(index), image});
    }
    return made;
}

}  // namespace

class MakerBuildingViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void facesFillTheAreaBetweenSixteenAndSeventyTwoPoints();
    void facesAreScaledOncePerSide();
    void theGatheringShowsItsCounts();
    void withoutAMakerTheTitleTakesTheScreensName();
    void aFailureBeforeTheGatheringEndsOffersOnlyTheWayBack();
    void aFailureAfterTheGatheringOffersATry();
    void escCancelsAndReturnLeavesAfterAFailure();

private:
    MakerBuildingView& view(QSize size = {1180, 760});

    std::optional<testing::TemporaryHome> home_;
    std::unique_ptr<testing::HeldMakerJobs> jobs_;
    std::unique_ptr<MakerModel> maker_;
    testing::FakeMakerStudio studio_;
    std::unique_ptr<MakerBuildingView> view_;
};

void MakerBuildingViewTest::init()
{
    home_.emplace();
    Appearance::shared().setOverride(false);
    installStudioPalette();
    jobs_ = std::make_unique<testing::HeldMakerJobs>();
    jobs_->release(1000000);
    maker_ = std::make_unique<MakerModel>(ChosenSubject{Subject(Subject::Person{"P-1"}), "Anna", 120, std::nullopt},
                                          jobs_->jobs());
    studio_ = testing::FakeMakerStudio();
    studio_.setMaker(maker_.get());
}

void MakerBuildingViewTest::cleanup()
{
    view_.reset();
    jobs_->finish();
    maker_.reset();
    jobs_.reset();
    home_.reset();
}

MakerBuildingView& MakerBuildingViewTest::view(QSize size)
{
    view_ = std::make_unique<MakerBuildingView>(studio_, QStringLiteral("Oma"));
    view_->resize(size);
    view_->show();
    view_->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(view_.get());
    return *view_;
}

void MakerBuildingViewTest::facesFillTheAreaBetweenSixteenAndSeventyTwoPoints()
{
    struct Case {
        const char* name;
        QSizeF area;
        std::int64_t faces;
        std::int64_t total;
        double side;
    };
    for (const Case& c : {
             Case{"one face, nothing counted", {1092, 500}, 1, 0, 72},
             Case{"no faces yet, 480 to gather", {1092, 500}, 0, 480, std::sqrt(1092.0 * 500 / 480) - 4},
             Case{"more faces than counted", {800, 500}, 100, 50, std::sqrt(4000.0) - 4},
             Case{"2000 faces in a small area", {300, 200}, 2000, 0, 16},
             Case{"an empty area", {0, 0}, 3, 3, 16},
         }) {
        const double side = MakerFacesGrid::sideFor(c.area, c.faces, c.total);
        QVERIFY2(std::abs(side - c.side) < 1e-9, qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(side)));
    }
    QCOMPARE(MakerFacesGrid::columnsFor(300, 16), 15);
    QCOMPARE(MakerFacesGrid::columnsFor(10, 16), 1);
}

void MakerBuildingViewTest::facesAreScaledOncePerSide()
{
    MakerFacesGrid grid;
    grid.resize(600, 300);
    grid.setFaces(faces(30), 30);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Only the faces in sight are drawn (the squares roughly fill the area and may run past its foot).
    const auto inSight = [&grid] {
        const auto squares = grid.squares();
        return static_cast<int>(std::count_if(squares.begin(), squares.end(), [&](const QRectF& square) {
            return grid.rect().intersects(square.toAlignedRect());
        }));
    };
    grid.repaint();
    grid.repaint();
    const int first = inSight();
    QVERIFY(first >= 25);
    QCOMPARE(grid.scaledCount(), first);
    const auto squares = grid.squares();
    QCOMPARE(squares.size(), std::size_t(30));
    QCOMPARE(squares[1].left() - squares[0].right(), MakerFacesGrid::spacing);
    grid.resize(300, 200);
    grid.repaint();
    grid.repaint();
    QCOMPARE(grid.scaledCount(), first + inSight());

    // A new face arrives growing and fading in; with less motion it is simply there.
    auto more = faces(31);
    QTRY_COMPARE(grid.arrival(more.front().id), 1.0);
    grid.setFaces(more, 31);
    QVERIFY(grid.arrival(more.back().id) < 1);
    QCOMPARE(grid.arrival(more.front().id), 1.0);
    QTRY_COMPARE(grid.arrival(more.back().id), 1.0);
    ReducedMotion::shared().setOverride(true);
    more = faces(32);
    grid.setFaces(more, 32);
    QCOMPARE(grid.arrival(more.back().id), 1.0);
    ReducedMotion::shared().setOverride(std::nullopt);
}

void MakerBuildingViewTest::theGatheringShowsItsCounts()
{
    MakerBuildingView& screen = view();
    // Nothing counted yet: the bar only moves, the count is a blank that keeps the row's height.
    QCOMPARE(screen.title().plainText(), QStringLiteral("Gathering Anna’s photos…"));
    QCOMPARE(screen.progressBar().maximum(), 0);
    QCOMPARE(screen.count().text(), QStringLiteral(" "));
    QVERIFY(screen.count().height() > 0);
    QVERIFY(screen.cancelButton().isVisible());
    QCOMPARE(screen.cancelButton().toolTip(), QStringLiteral("Back to the caption; the photos keep gathering"));

    studio_.gather(false);
    MakerStudio::BuildProgress build;
    build.stage = QStringLiteral("Preparing photos and finding faces…");
    build.done = 120;
    build.total = 480;
    build.faces = faces(120);
    studio_.setBuild(build);
    QCOMPARE(screen.progressBar().maximum(), 480);
    QCOMPARE(screen.progressBar().value(), 120);
    QCOMPARE(screen.count().text(), QStringLiteral("120 of 480 photos"));
    QCOMPARE(screen.stage().text(), QStringLiteral("Preparing photos and finding faces…"));
    QCOMPARE(screen.stage().textFormat(), Qt::PlainText);
    QVERIFY(screen.faces().isVisible());
    QCOMPARE(screen.faces().squares().size(), std::size_t(120));
    QTest::qWait(MakerFacesGrid::arrivalMilliseconds + 50);
    testing::saveScreenshot(screen, QStringLiteral("maker-building-faces"));
    screen.resize(960, 760);
    QTest::qWait(30);
    testing::saveScreenshot(screen, QStringLiteral("maker-building-faces-960"));

    // All gathered: the poster is being made.
    studio_.gather(true);
    QCOMPARE(screen.title().plainText(), QStringLiteral("Making Oma’s poster…"));
    QCOMPARE(screen.progressBar().maximum(), 0);
    QCOMPARE(screen.count().text(), QStringLiteral(" "));
}

void MakerBuildingViewTest::withoutAMakerTheTitleTakesTheScreensName()
{
    studio_.setMaker(nullptr);
    MakerBuildingView& screen = view();
    QCOMPARE(screen.title().plainText(), QStringLiteral("Gathering Oma’s photos…"));
    QVERIFY(screen.title().isHeading());
}

void MakerBuildingViewTest::aFailureBeforeTheGatheringEndsOffersOnlyTheWayBack()
{
    studio_.gather(false);
    MakerBuildingView& screen = view();
    studio_.setBuildError(QStringLiteral("The Photos library could not be read (SQLITE_BUSY)."));
    QCOMPARE(screen.title().plainText(), QStringLiteral("The mosaic could not be made."));
    QVERIFY(screen.errorPart().isVisible());
    QVERIFY(!screen.progressPart().isVisible());
    QVERIFY(!screen.faces().isVisible());
    QVERIFY(screen.errorText());
    QCOMPARE(screen.errorText()->shown(), QStringLiteral("Something went wrong."));
    QVERIFY(screen.errorText()->hasDetails());
    QVERIFY(screen.backButton().isVisible());
    QVERIFY(!screen.tryAgainButton().isVisible());
    QTest::mouseClick(&screen.backButton(), Qt::LeftButton);
    QCOMPARE(studio_.calls, QStringList{QStringLiteral("leave")});
}

void MakerBuildingViewTest::aFailureAfterTheGatheringOffersATry()
{
    studio_.gather(true);
    studio_.setBuildError(QStringLiteral("The disk is full."));
    MakerBuildingView& screen = view();
    QCOMPARE(screen.errorText()->shown(), QStringLiteral("The disk is full."));
    QVERIFY(screen.tryAgainButton().isVisible());
    QTest::qWait(30);
    testing::saveScreenshot(screen, QStringLiteral("maker-building-error"));
    screen.resize(960, 760);
    QTest::qWait(30);
    testing::saveScreenshot(screen, QStringLiteral("maker-building-error-960"));
    QTest::mouseClick(&screen.tryAgainButton(), Qt::LeftButton);
    QCOMPARE(studio_.calls, (QStringList{QStringLiteral("return"), QStringLiteral("finish")}));
}

void MakerBuildingViewTest::escCancelsAndReturnLeavesAfterAFailure()
{
    MakerBuildingView& screen = view();
    QTest::keyClick(&screen, Qt::Key_Return);
    QVERIFY(studio_.calls.isEmpty());
    QTest::keyClick(&screen, Qt::Key_Escape);
    QCOMPARE(studio_.calls, QStringList{QStringLiteral("return")});
    studio_.calls.clear();
    studio_.setBuildError(QStringLiteral("No photos."));
    QTest::keyClick(&screen, Qt::Key_Escape);
    QVERIFY(studio_.calls.isEmpty());
    QTest::keyClick(&screen, Qt::Key_Return);
    QCOMPARE(studio_.calls, QStringList{QStringLiteral("leave")});
}

RIRAZOVAR_QT_TEST(MakerBuildingViewTest)

}  // namespace rirazovar

#include "maker_building_view_test.moc"
