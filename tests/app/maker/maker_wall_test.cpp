#include <QAccessible>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "app/look/appearance.h"
#include "app/maker/maker_look_step.h"
#include "app/maker/maker_person.h"
#include "app/maker/maker_wall.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

namespace {

const std::vector<std::string> centimetreSizes{"A3", "A2", "50x70", "70x100", "A0"};

bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

}  // namespace

class MakerWallTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void anEmptyWallHoldsThePersonAlone();
    void theHeightDecidesTheScaleOfAWideShortWall();
    void theWidthDecidesTheScaleOfANarrowCrowdedWall();
    void aNarrowPosterGetsACaptionBoxCentredUnderIt();
    void papersTurnWithTheOrientationAndUnknownOnesHangAsA2();
    void aPaperNotOfferedMarksNothing();
    void thePersonStandsInItsFrame();
    void postersAreButtonsThatChooseTheirSize();
};

void MakerWallTest::anEmptyWallHoldsThePersonAlone()
{
    const auto wall = MakerWall::arrange({}, "50x70", true, QSizeF(500, 440));
    QVERIFY(wall.posters.empty());
    QVERIFY(near(wall.floorHeight, 35.2));
    QVERIFY(near(wall.wallHeight, 404.8));
    // The person is 78 % of the view: 170 cm over 343.2 points.
    QVERIFY(near(wall.scale, 170 / (0.78 * 440)));
    QVERIFY(near(wall.person.height(), 343.2));
    QVERIFY(near(wall.person.width(), 0.26 * 343.2));
    QVERIFY(near(wall.person.top(), 404.8 - 343.2));
    // The row is the person and the 35.2 points before it, centred: x0 = (500 − 124.432) / 2.
    const double x0 = (500 - (0.26 * 343.2 + 35.2)) / 2;
    QVERIFY(near(wall.person.left(), x0 + 35.2));
    QVERIFY(near(wall.personLabel.x(), wall.person.left() - 4));
    QVERIFY(near(wall.personLabel.y(), wall.person.top() - 18));
}

void MakerWallTest::theHeightDecidesTheScaleOfAWideShortWall()
{
    const auto wall = MakerWall::arrange(centimetreSizes, "50x70", true, QSizeF(2000, 200));
    QCOMPARE(wall.posters.size(), std::size_t(5));
    QVERIFY(wall.person.height() <= 0.78 * 200 + 1e-9);
    // The tallest poster (A0, 118.9 cm) decides: its top edge is exactly 6 points under the view's top.
    double top = 1e9;
    for (const auto& poster : wall.posters)
        top = std::min(top, poster.frame.top());
    QVERIFY2(near(top, 6), qPrintable(QString::number(top)));
    QVERIFY(near(wall.scale, (118.9 / 2 + 150) / (200 * 0.92 - 6)));
    // Every poster hangs with its centre 150 cm above the floor, and the person stands on it.
    for (const auto& poster : wall.posters)
        QVERIFY2(near(poster.frame.center().y(), wall.wallHeight - 150 / wall.scale), poster.paper.c_str());
    QVERIFY(near(wall.person.bottom(), wall.wallHeight));
    // Wide: the row is centred, well away from the left margin.
    QVERIFY(wall.posters.front().frame.left() > 12);
}

void MakerWallTest::theWidthDecidesTheScaleOfANarrowCrowdedWall()
{
    const std::vector<std::string> many{"A3", "A2", "50x70", "70x100", "A0", "A1", "A4"};
    for (const double width : {400.0, 260.0, 60.0}) {
        const auto wall = MakerWall::arrange(many, "A2", true, QSizeF(width, 440));
        const QString label = QStringLiteral("width %1").arg(width);
        double widths = 0;
        for (const auto& poster : wall.posters)
            widths += poster.widthCm;
        const double across = std::max(1.0, width - 24 - 22 * (7 + 0.6));
        QVERIFY2(near(wall.scale, (widths + 44.2) / across), qPrintable(label));
        // The gaps are points and never scale; the row keeps its 12-point margin.
        for (std::size_t index = 1; index < wall.posters.size(); ++index)
            QVERIFY2(near(wall.posters[index].frame.left() - wall.posters[index - 1].frame.right(), 22),
                     qPrintable(label));
        QVERIFY2(near(wall.person.left() - wall.posters.back().frame.right(), 35.2), qPrintable(label));
        QVERIFY2(wall.posters.front().frame.left() >= 12 - 1e-9, qPrintable(label));
        // The chosen one is marked.
        QVERIFY2(wall.posters[1].chosen && !wall.posters[0].chosen, qPrintable(label));
    }
}

void MakerWallTest::aNarrowPosterGetsACaptionBoxCentredUnderIt()
{
    const auto wall = MakerWall::arrange(centimetreSizes, "A3", true, QSizeF(300, 440), 14);
    const auto& a3 = wall.posters.front();
    QVERIFY2(a3.frame.width() < 24, qPrintable(QString::number(a3.frame.width())));
    QVERIFY(near(a3.caption.width(), 24));
    QVERIFY(near(a3.caption.center().x(), a3.frame.center().x()));
    QVERIFY(near(a3.caption.top(), a3.frame.bottom() + 6));
    QVERIFY(near(a3.caption.height(), 14));
    // A wider poster's box is the poster's width, flush with it.
    const auto& a0 = wall.posters.back();
    QVERIFY(a0.frame.width() > 24);
    QVERIFY(near(a0.caption.left(), a0.frame.left()));
    QVERIFY(near(a0.caption.width(), a0.frame.width()));
    // The captions read the paper's label without its unit.
    QCOMPARE(shortPaperLabel("50x70"), std::string("50 × 70"));
    QCOMPARE(shortPaperLabel("US18x24"), std::string("18 × 24"));
    QCOMPARE(shortPaperLabel("A2"), std::string("A2"));
}

void MakerWallTest::papersTurnWithTheOrientationAndUnknownOnesHangAsA2()
{
    const std::vector<std::string> papers{"50x70", "US18x24", "A2", "Poster"};
    const auto upright = MakerWall::arrange(papers, "A2", true, QSizeF(900, 440));
    const auto lying = MakerWall::arrange(papers, "A2", false, QSizeF(900, 440));
    for (std::size_t index = 0; index < papers.size(); ++index) {
        const auto& a = upright.posters[index];
        const auto& b = lying.posters[index];
        QVERIFY2(near(a.widthCm, b.heightCm) && near(a.heightCm, b.widthCm), a.paper.c_str());
        QVERIFY2(a.widthCm < a.heightCm, a.paper.c_str());
    }
    QVERIFY(near(upright.posters[0].widthCm, 50) && near(upright.posters[0].heightCm, 70));
    QVERIFY(near(upright.posters[1].widthCm, 45.72) && near(upright.posters[1].heightCm, 60.96));
    // The unknown paper is drawn at A2's size.
    QCOMPARE(MakerWall::centimetres("Poster", true), QSizeF(42, 59.4));
    QCOMPARE(MakerWall::centimetres("Poster", false), QSizeF(59.4, 42));
    QVERIFY(near(upright.posters[3].widthCm, upright.posters[2].widthCm));
}

void MakerWallTest::aPaperNotOfferedMarksNothing()
{
    MakerWall wall("A1", true, centimetreSizes, QImage(), {});
    // A paper the list lacks (A1 is labelled by its name).
    wall.resize(600, 440);
    QCOMPARE(wall.posters().size(), centimetreSizes.size());
    for (const auto* poster : wall.posters())
        QVERIFY2(!poster->isChosen(), poster->paper().c_str());
    for (const auto& poster : wall.layout().posters)
        QVERIFY(!poster.chosen);
    // The wall still names the chosen paper.
    QCOMPARE(wall.accessibleName(), QStringLiteral("A1, 1.70 m"));
}

void MakerWallTest::thePersonStandsInItsFrame()
{
    const QRectF frame(10, 20, 26, 100);
    const QPainterPath person = MakerPerson::path(frame);
    const QRectF bounds = person.boundingRect();
    // The head touches the frame's top, the body its sides at 12 %, the feet stop 91 % of the way down.
    QVERIFY(near(bounds.top(), 20));
    QVERIFY(near(bounds.left(), 10 + 0.12 * 26));
    QVERIFY(near(bounds.right(), 10 + 0.88 * 26));
    QVERIFY(near(bounds.bottom(), 20 + 2.2 * 0.23 * 26 + 0.78 * 100));
    QVERIFY(bounds.bottom() < frame.bottom());
    QCOMPARE(person.fillRule(), Qt::WindingFill);
    // The head is a circle of 0.46 of the width, centred.
    QVERIFY(person.contains(QPointF(23, 20 + 0.23 * 26)));
    // Between the legs there is nothing.
    QVERIFY(!person.contains(QPointF(23, 20 + 0.9 * 100)));
}

void MakerWallTest::postersAreButtonsThatChooseTheirSize()
{
    std::vector<std::string> chosen;
    QImage preview(350, 500, QImage::Format_RGB32);
    preview.fill(QColor(0x3a5f7d));
    MakerWall wall("50x70", true, centimetreSizes, preview, [&](const std::string& paper) { chosen.push_back(paper); });
    wall.resize(560, 440);
    wall.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wall));

    QCOMPARE(wall.posters().size(), std::size_t(5));
    QCOMPARE(wall.accessibleName(), QStringLiteral("50 × 70 cm, 1.70 m"));
    MakerWallPoster* chosenPoster = wall.poster("50x70");
    QVERIFY(chosenPoster->isChosen());
    QCOMPARE(chosenPoster->accessibleName(), QStringLiteral("50 × 70 cm"));
    QVERIFY(QAccessible::queryAccessibleInterface(chosenPoster)->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(wall.poster("A0"))->state().checked);
    QCOMPARE(wall.poster("A0")->geometry(), wall.layout().posters.back().frame.toRect());
    // The preview fills the chosen poster only.
    const QImage drawn = chosenPoster->grab().toImage();
    QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(0x3a5f7d));
    const QImage other = wall.poster("A0")->grab().toImage();
    QVERIFY(other.pixelColor(other.width() / 2, other.height() / 2) != QColor(0x3a5f7d));

    QTest::mouseClick(wall.poster("A0"), Qt::LeftButton);
    QTest::mouseClick(chosenPoster, Qt::LeftButton);
    QCOMPARE(chosen, (std::vector<std::string>{"A0", "50x70"}));
    // Choosing moves the mark.
    wall.setPaper("A0");
    QVERIFY(wall.poster("A0")->isChosen());
    QVERIFY(!chosenPoster->isChosen());
    testing::saveScreenshot(wall, QStringLiteral("maker-wall-a0"));
    wall.setPaper("50x70");
    testing::saveScreenshot(wall, QStringLiteral("maker-wall"));
}

RIRAZOVAR_QT_TEST(MakerWallTest)

}  // namespace rirazovar

#include "maker_wall_test.moc"
