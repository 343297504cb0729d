#include "app/ordering/size_scale.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QTest>
#include <cmath>

#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "tests/app/ordering/paper_sheet.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

bool near(double a, double b) { return std::abs(a - b) < 1e-9; }
bool near(const QRectF& a, const QRectF& b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}
QString text(const QRectF& r)
{
    return u"(%1, %2, %3 × %4)"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
bool nearColour(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// The scale drawn on the studio's paper, in the light appearance, at one pixel per point.
QImage drawn(const SizeScale::Fields& fields, QSize size)
{
    testing::PaperSheet sheet(0);
    sheet.add(new SizeScale(fields))->setFixedSize(size);
    sheet.show();
    (void)QTest::qWaitForWindowExposed(&sheet);
    return sheet.grab(QRect(QPoint(0, 0), size)).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class SizeScaleTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void cleanup() { installInterfaceLanguage("en"); }
    void cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }
    void theSceneHoldsThePersonAndTheLargestPaper();
    void theWidestPaperFillsTheFreeAreaAndNarrowerOnesAreCentred();
    void theNeutralLookHangsThePosterBesideThePerson();
    void scalesSharingAWorldDrawThePersonAlike();
    void anUnknownPaperDrawsOnlyTheFloorAndThePerson();
    void paintsEachLookInItsColours();
    void speaksThePaperAndTheOutlines();
    void picturesTheScales();
};

void SizeScaleTest::theSceneHoldsThePersonAndTheLargestPaper()
{
    const struct {
        std::vector<std::string> papers;
        bool portrait;
        QSizeF world;
    } cases[] = {
        // 42 + 70 wide, 59.4 / 2 + 150 + 6 high.
        {{"A2"}, true, {112, 185.7}},
        // Its top edge at 164.85 stays below the head: 170 + 6.
        {{"A3"}, false, {112, 176}},
        {{"50x70", "70x100"}, true, {140, 206}},
        // The widest and the tallest paper need not be one paper.
        {{"US11x17", "A3"}, false, {43.18 + 70, 176}},
        {{"US11x17", "A3"}, true, {29.7 + 70, 43.18 / 2 + 150 + 6}},
        {{"A1", "A2"}, false, {59.4 + 70, 177}},
        {{"A1"}, true, {130, 177}},
        {{}, true, {130, 177}},
    };
    for (const auto& c : cases) {
        const QSizeF world = SizeScale::world(c.papers, c.portrait);
        QVERIFY2(std::abs(world.width() - c.world.width()) < 1e-9 && std::abs(world.height() - c.world.height()) < 1e-9,
                 qPrintable(u"%1 × %2"_s.arg(world.width()).arg(world.height())));
    }
}

void SizeScaleTest::theWidestPaperFillsTheFreeAreaAndNarrowerOnesAreCentred()
{
    // A3 upright among the sizes: 50 × 70 cm is the widest, so the scene is 120 cm wide and the free
    // area runs from 66 to 116 with its middle at 91.
    const SizeScale::Scene scene = SizeScale::scene({"A3", true, {"50x70", "A2", "A3"}, false, std::nullopt}, {240, 400});
    QCOMPARE(scene.world, QSizeF(120, 191));
    QVERIFY(near(scene.scale, 2));
    QVERIFY(scene.poster);
    QVERIFY2(near(*scene.poster, QRectF(91 - 14.85, 150 - 21, 29.7, 42)), qPrintable(text(*scene.poster)));
    // The poster itself is not outlined again.
    QCOMPARE(scene.outlines.size(), std::size_t(2));
    QVERIFY2(near(scene.outlines[0], QRectF(66, 115, 50, 70)), qPrintable(text(scene.outlines[0])));
    QVERIFY(near(scene.outlines[0].right(), scene.world.width() - 4));
    QVERIFY2(near(scene.outlines[1], QRectF(91 - 21, 150 - 29.7, 42, 59.4)), qPrintable(text(scene.outlines[1])));

    // The widest paper as the poster fills the free area itself; the scene's centre line is the same.
    const SizeScale::Scene widest = SizeScale::scene({"50x70", true, {"A3"}, false, std::nullopt}, {240, 400});
    QVERIFY2(near(*widest.poster, QRectF(66, 115, 50, 70)), qPrintable(text(*widest.poster)));
    QVERIFY(near(widest.outlines.at(0).center().x(), 91));

    // On the canvas: x × scale from the left, the floor 1 point above the bottom.
    QVERIFY2(near(scene.onCanvas(*scene.poster, 400), QRectF(2 * 76.15, 399 - 2 * 171, 2 * 29.7, 84)),
             qPrintable(text(scene.onCanvas(*scene.poster, 400))));
}

void SizeScaleTest::theNeutralLookHangsThePosterBesideThePerson()
{
    const QSizeF world = SizeScale::world({"A3", "50x70", "70x100"}, false);
    for (const char* paper : {"A3", "50x70", "70x100"}) {
        const SizeScale::Scene scene = SizeScale::scene({paper, false, {"70x100", "A3"}, true, world}, {200, 44});
        QVERIFY(scene.poster);
        QVERIFY2(near(scene.poster->left(), 66), paper);
        QVERIFY2(near(scene.poster->center().y(), 150), paper);
        QVERIFY2(scene.outlines.empty(), paper);
    }
    // Its spoken description names no outline either.
    SizeScale neutral({"50x70", true, {"70x100"}, true, std::nullopt});
    QCOMPARE(neutral.accessibleName(), u"A person of 1.70 m beside a poster of 50 \u00D7 70 cm, 50 by 70 cm."_s);
    SizeScale normal({"50x70", true, {"70x100"}, false, std::nullopt});
    QVERIFY(normal.accessibleName().endsWith(u"and the outline of 70 \u00D7 100 cm, 70 by 100 cm"_s));
}

void SizeScaleTest::scalesSharingAWorldDrawThePersonAlike()
{
    const std::vector<std::string> offered{"A3", "50x70", "70x100"};
    const QSizeF world = SizeScale::world(offered, true);
    const QSizeF canvas(260, 170);
    const SizeScale::Scene small = SizeScale::scene({"A3", true, {}, false, world}, canvas);
    const SizeScale::Scene large = SizeScale::scene({"70x100", true, {}, false, world}, canvas);
    QVERIFY(near(small.scale, large.scale));
    for (std::size_t index = 0; index < small.person.size(); ++index)
        QCOMPARE(small.onCanvas(small.person[index].frame, canvas.height()),
                 large.onCanvas(large.person[index].frame, canvas.height()));
    QVERIFY(small.poster->width() < large.poster->width());

    // Each with a world of its own, the person changes size.
    const SizeScale::Scene alone = SizeScale::scene({"A3", true, {}, false, std::nullopt}, canvas);
    QVERIFY(alone.scale > small.scale);
}

void SizeScaleTest::anUnknownPaperDrawsOnlyTheFloorAndThePerson()
{
    const SizeScale::Scene scene = SizeScale::scene({"A1", true, {"A3", "50x70"}, false, std::nullopt}, {200, 200});
    QVERIFY(!scene.poster);
    QVERIFY(scene.outlines.empty());
    // The head, two arms, the body, the neck and two legs: 44 cm wide and 170 cm tall.
    QCOMPARE(scene.person.size(), std::size_t(7));
    QRectF figure;
    for (const auto& shape : scene.person)
        figure = figure.united(shape.frame);
    QCOMPARE(figure, QRectF(0, 0, 44, 170));

    // Right of the person the canvas stays paper, but for the floor.
    const QImage image = drawn({"A1", true, {"A3", "50x70"}, false, std::nullopt}, {200, 200});
    const QColor paper = StudioPalette::paper.resolved(false);
    const SizeScale::Scene onCanvas = SizeScale::scene({"A1", true, {"A3", "50x70"}, false, std::nullopt}, {200, 200});
    const int right = static_cast<int>(std::ceil(44 * onCanvas.scale)) + 2;
    for (int y = 0; y < 197; ++y)
        for (int x = right; x < 200; ++x)
            QVERIFY2(nearColour(image.pixelColor(x, y), paper, 1), qPrintable(u"%1, %2"_s.arg(x).arg(y)));
}

void SizeScaleTest::paintsEachLookInItsColours()
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QColor paper = StudioPalette::paper.resolved(dark);
        const SizeScale::Fields fields{"A2", true, {"50x70"}, false, std::nullopt};
        const QSize size(240, 412);
        const SizeScale::Scene scene = SizeScale::scene(fields, size);
        const QRectF poster = scene.onCanvas(*scene.poster, size.height());
        const QRectF body = scene.onCanvas(scene.person[3].frame, size.height());
        const QRectF outline = scene.onCanvas(scene.outlines.at(0), size.height());

        const QImage normal = drawn(fields, size);
        const QColor figure = StudioPalette::tertiaryInk.resolved(dark);
        QVERIFY(nearColour(normal.pixelColor(body.center().toPoint()), figure));
        QVERIFY(nearColour(normal.pixelColor(poster.center().toPoint()), over(StudioPalette::coralWash.resolved(dark), paper)));
        // The poster's edge in coral, 1.5 points inside its rectangle.
        QVERIFY(nearColour(normal.pixelColor(QPoint(static_cast<int>(poster.center().x()), static_cast<int>(poster.top()) + 1)),
                           StudioPalette::coral.resolved(dark), 40));
        // The outline is dashed in the figure's colour: along its left edge some points are drawn, some not.
        int inked = 0;
        int blank = 0;
        const int x = static_cast<int>(outline.left());
        for (int y = static_cast<int>(outline.top()) + 2; y < static_cast<int>(outline.bottom()) - 2; ++y)
            (nearColour(normal.pixelColor(x, y), figure, 40) ? inked : blank) += 1;
        QVERIFY2(inked > 5 && blank > 5, qPrintable(u"%1 drawn, %2 left out"_s.arg(inked).arg(blank)));

        // The neutral look: a grey poster in a muted edge, nothing in coral. (At 2 points per centimetre a
        // 50 × 70 cm poster's edges lie on whole points.)
        const SizeScale::Fields neutralFields{"50x70", true, {"A2"}, true, std::nullopt};
        const QImage neutral = drawn(neutralFields, {240, 382});
        const SizeScale::Scene grey = SizeScale::scene(neutralFields, {240, 382});
        const QRectF greyPoster = grey.onCanvas(*grey.poster, 382);
        QCOMPARE(greyPoster, QRectF(132, 11, 100, 140));
        QVERIFY(nearColour(neutral.pixelColor(greyPoster.center().toPoint()),
                           over(StudioPalette::primaryLabel.withOpacity(0.08).resolved(dark), paper)));
        QVERIFY(nearColour(neutral.pixelColor(180, 11), StudioPalette::secondaryInk.resolved(dark), 12));
        QVERIFY(nearColour(neutral.pixelColor(132, 80), StudioPalette::secondaryInk.resolved(dark), 12));
        const QColor coral = StudioPalette::coral.resolved(dark);
        for (int y = 0; y < neutral.height(); ++y)
            for (int x2 = 0; x2 < neutral.width(); ++x2)
                QVERIFY(!nearColour(neutral.pixelColor(x2, y), coral, 30));
    }
}

void SizeScaleTest::speaksThePaperAndTheOutlines()
{
    const struct {
        const char* paper;
        bool portrait;
        QString description;
    } descriptions[] = {
        {"50x70", true, u"50 \u00D7 70 cm, 50 by 70 cm"_s},
        {"50x70", false, u"50 \u00D7 70 cm, 50 by 70 cm"_s},
        {"A2", true, u"A2, 42 by 59 cm"_s},
        {"A2", false, u"A2, 59 by 42 cm"_s},
        {"US18x24", false, u"18 \u00D7 24 in, 46 by 61 cm"_s},
        {"A1", true, u"A1"_s},
    };
    for (const auto& c : descriptions)
        QCOMPARE(SizeScale::describe(c.paper, c.portrait), c.description);

    const QString lead = u"A person of 1.70 m beside a poster of 50 \u00D7 70 cm, 50 by 70 cm"_s;
    const struct {
        std::vector<std::string> others;
        QString spoken;
    } drawings[] = {
        {{}, lead + u"."_s},
        {{"70x100"}, lead + u", and the outline of 70 \u00D7 100 cm, 70 by 100 cm"_s},
        // The poster is not an outline of itself; an outline listed twice is named twice.
        {{"50x70"}, lead + u"."_s},
        {{"70x100", "50x70", "A3", "70x100"},
         lead + u", and the outline of 70 \u00D7 100 cm, 70 by 100 cm; A3, 30 by 42 cm; 70 \u00D7 100 cm, 70 by 100 cm"_s},
    };
    for (const auto& c : drawings)
        QCOMPARE(SizeScale::accessibilityText("50x70", true, c.others), c.spoken);

    // One image for assistive technology, named by the description.
    SizeScale scale({"A3", false, {"50x70"}, false, std::nullopt});
    QAccessibleInterface* image = QAccessible::queryAccessibleInterface(&scale);
    QVERIFY(image);
    QCOMPARE(image->role(), QAccessible::Graphic);
    QCOMPARE(image->text(QAccessible::Name),
             u"A person of 1.70 m beside a poster of A3, 42 by 30 cm, and the outline of 50 \u00D7 70 cm, 50 by 70 cm"_s);
    scale.setFields({"70x100", false, {}, false, std::nullopt});
    QCOMPARE(image->text(QAccessible::Name), u"A person of 1.70 m beside a poster of 70 \u00D7 100 cm, 70 by 100 cm."_s);

    installInterfaceLanguage("de");
    QCOMPARE(SizeScale::accessibilityText("A2", true, {"50x70"}),
             u"Eine Person von 1,70\u00A0m neben einem Poster von A2, 42 mal 59\u00A0cm, und der Umriss von 50 \u00D7 70 cm, 50 mal 70\u00A0cm"_s);
}

void SizeScaleTest::picturesTheScales()
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        testing::PaperSheet sheet;
        // The sidebar's preview, at the scale of every offered size, and the order panel's with outlines.
        auto* previews = new QHBoxLayout;
        const std::vector<std::string> offered{"A3", "50x70", "70x100"};
        for (const auto& paper : offered) {
            auto* scale = new SizeScale({paper, true, {}, false, SizeScale::world(offered, true)});
            scale->setFixedSize(220, 170);
            previews->addWidget(scale);
        }
        auto* outlined = new SizeScale({"50x70", true, offered, false, std::nullopt});
        outlined->setFixedSize(420, 120);
        previews->addWidget(outlined, 0, Qt::AlignBottom);
        auto* row = new QWidget;
        row->setLayout(previews);
        sheet.add(row);
        // The pricing sheet's row drawings: neutral, one world, 44 points high.
        auto* neutral = new QHBoxLayout;
        const QSizeF world = SizeScale::world(offered, false);
        for (const auto& paper : offered) {
            auto* scale = new SizeScale({paper, false, {}, true, world});
            scale->setFixedSize(static_cast<int>(std::lround(world.width() * 44 / world.height())), 44);
            neutral->addWidget(scale);
        }
        neutral->addStretch();
        auto* pricing = new QWidget;
        pricing->setLayout(neutral);
        sheet.add(pricing);
        // A paper the engine does not know: only the person.
        auto* unknown = new SizeScale({"A1", true, {}, false, std::nullopt});
        unknown->setFixedSize(120, 120);
        sheet.add(unknown);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        testing::saveScreenshot(sheet, dark ? "size-scale-dark" : "size-scale-light");
    }
}

RIRAZOVAR_QT_TEST(SizeScaleTest)

}  // namespace rirazovar

#include "size_scale_test.moc"
