#include "app/design/framed_poster.h"

#include <QHBoxLayout>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/project_image.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

bool closeTo(double a, double b) { return std::abs(a - b) < 1e-6; }
bool closeTo(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
QString colourText(QColor colour) { return colour.name(); }

FramedPoster::Fields fields(const QString& frame, double aspect, bool wall, double mouldingShare, double share)
{
    return {std::nullopt, frame, aspect, wall, mouldingShare, share};
}

}  // namespace

class FramedPosterTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Appearance::shared().setOverride(false); }
    void cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }
    void measuresTheFramedPoster();
    void drawsTheOaksGrain();
    void paintsEachFrameStyle();
    void picturesEveryFrame();
};

void FramedPosterTest::measuresTheFramedPoster()
{
    struct Case {
        const char* name;
        QSizeF space;
        FramedPoster::Fields fields;
        QRectF outer;
        double moulding;
        double shadowRadius;
        QPointF shadowOffset;
        double innerShadow;
        bool sheen;
    };
    const double tall = 0.7;    // a portrait poster
    const double wide = 1.414;  // a landscape one
    const std::vector<Case> cases{
        {"no frame: no moulding, sheen or inner shadow", {500, 380}, fields("none", tall, true, 0.035, 0.84),
         {250 - 111.72, 190 - 159.6, 223.44, 319.2}, 0, 0.025 * 223.44, {0, 0.018 * 223.44}, 0, false},
        {"a frame-choice tile: at least 3 points of moulding", {70, 50}, fields("black", tall, false, 0.08, 0.78),
         {17.5, 0, 35, 50}, 3, 3, {0, 1.5}, 0.25, true},
        {"a wider tile: the share's moulding", {200, 100}, fields("oak", tall, false, 0.08, 0.78), {65, 0, 70, 100},
         5.6, 3, {0, 1.5}, 0.25, true},
        {"wider than the space: the width's share", {300, 400}, fields("white", wide, true, 0.05, 0.8),
         {30, 200 - 120 / wide, 240, 240 / wide}, 12, 6, {0, 4.32}, 0.25, true},
        {"taller than the space: the height's share, centred across", {600, 300}, fields("white", tall, true, 0.05, 0.8),
         {300 - 84, 30, 168, 240}, 8.4, 4.2, {0, 3.024}, 0.25, true},
        {"off the wall the share has no effect", {600, 300}, fields("white", tall, false, 0.05, 0.8),
         {300 - 105, 0, 210, 300}, 10.5, 3, {0, 1.5}, 0.25, true},
        {"an unknown frame: a clear moulding with sheen and inner shadow", {70, 50}, fields("walnut", tall, false, 0.08, 1),
         {17.5, 0, 35, 50}, 3, 3, {0, 1.5}, 0.25, true},
    };
    for (const Case& each : cases) {
        const FramedPoster::Geometry geometry = FramedPoster::geometry(each.space, each.fields);
        const auto check = [&](const char* what, bool ok) {
            QVERIFY2(ok, qPrintable(QStringLiteral("%1: %2").arg(each.name, what)));
        };
        check("outer", std::abs(geometry.outer.x() - each.outer.x()) < 1e-6 &&
                           std::abs(geometry.outer.y() - each.outer.y()) < 1e-6 &&
                           std::abs(geometry.outer.width() - each.outer.width()) < 1e-6 &&
                           std::abs(geometry.outer.height() - each.outer.height()) < 1e-6);
        check("moulding", closeTo(geometry.moulding, each.moulding));
        check("poster inset by the moulding",
              geometry.poster == geometry.outer.adjusted(each.moulding, each.moulding, -each.moulding, -each.moulding) ||
                  closeTo(geometry.poster.width(), geometry.outer.width() - 2 * geometry.moulding));
        check("shadow radius", closeTo(geometry.shadowRadius, each.shadowRadius));
        check("shadow offset", closeTo(geometry.shadowOffset.y(), each.shadowOffset.y()) && geometry.shadowOffset.x() == 0);
        check("inner shadow", closeTo(geometry.innerShadowOpacity, each.innerShadow));
        check("sheen", geometry.sheen == each.sheen);
    }

    // The looks of the mouldings.
    QVERIFY(!FramedPoster::moulding("none").gradient && !FramedPoster::moulding("walnut").gradient);
    QVERIFY(!FramedPoster::moulding("Black").gradient);
    QVERIFY(FramedPoster::moulding("white").border && !FramedPoster::moulding("black").border);
    QVERIFY(FramedPoster::moulding("oak").grain && !FramedPoster::moulding("white").grain);

    // One element for assistive technology, named after the frame.
    FramedPoster oak(fields("oak", tall, true, 0.035, 0.84));
    QCOMPARE(oak.accessibleName(), QStringLiteral("Natural wood look"));
    FramedPoster walnut(fields("walnut", tall, true, 0.035, 0.84));
    QCOMPARE(walnut.accessibleName(), QStringLiteral("walnut"));
}

void FramedPosterTest::drawsTheOaksGrain()
{
    // Under 3 points high: no lines.
    QVERIFY(FramedPoster::oakGrain({100, 2.9}).empty());
    QCOMPARE(FramedPoster::oakGrain({100, 3}).size(), std::size_t{1});
    // Every 3 points, starting 0, 1 or 2 below the step and rising or falling by up to 2 over the width.
    const std::vector<QLineF> lines = FramedPoster::oakGrain({50, 17.5});
    const std::vector<QLineF> expected{
        {0, 0, 50, -2}, {0, 4, 50, 5}, {0, 8, 50, 7}, {0, 9, 50, 11}, {0, 13, 50, 13},
    };
    QCOMPARE(lines.size(), expected.size());
    for (std::size_t line = 0; line < lines.size(); ++line)
        QVERIFY2(lines[line] == expected[line], qPrintable(QString::number(line)));
}

void FramedPosterTest::paintsEachFrameStyle()
{
    // A 200 × 200 space, a square poster off the wall with 10 points of moulding; no preview.
    struct Case {
        QString frame;
        QColor moulding;  // near the outer edge's middle, at the left
    };
    const std::vector<Case> cases{
        {"black", QColor::fromRgbF(0.115F, 0.115F, 0.115F)},
        {"white", QColor::fromRgbF(0.945F, 0.945F, 0.945F)},
        {"oak", QColor::fromRgbF(0.75F, 0.605F, 0.41F)},
    };
    for (const Case& each : cases) {
        FramedPoster framed(fields(each.frame, 1, false, 0.05, 1));
        framed.resize(200, 200);
        const QImage picture = framed.grab().toImage();
        const QColor moulding = picture.pixelColor(4, 100);
        QVERIFY2(closeTo(moulding, each.moulding, 14), qPrintable(each.frame + ": " + colourText(moulding)));
        // The poster without a preview: grey 0.9 under the glass's faint light.
        const QColor face = picture.pixelColor(100, 100);
        QVERIFY2(closeTo(face, QColor::fromRgbF(0.9F, 0.9F, 0.9F), 12), qPrintable(each.frame + ": " + colourText(face)));
    }
    // No frame on the wall: the wall's sand in the corner, the grey poster to the edge of its rectangle.
    FramedPoster none(fields("none", 1, true, 0.05, 0.5));
    none.resize(200, 200);
    const QImage picture = none.grab().toImage();
    QVERIFY2(closeTo(picture.pixelColor(2, 2), StudioPalette::wall.resolved(false), 4), qPrintable(colourText(picture.pixelColor(2, 2))));
    QVERIFY2(closeTo(picture.pixelColor(52, 100), QColor::fromRgbF(0.9F, 0.9F, 0.9F), 3),
             qPrintable(colourText(picture.pixelColor(52, 100))));
    QVERIFY(!none.face()->isVisible());
}

void FramedPosterTest::picturesEveryFrame()
{
    testing::TemporaryHome home;
    testing::SessionProject project;
    const fs::path preview = project.root() / "output" / "r0" / "preview.jpg";
    QVERIFY(fs::exists(preview));
    QVERIFY(StudioSession::cachedImage(preview).result());
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        palette.setColor(QPalette::Window, StudioPalette::paper.resolved(dark));
        sheet.setPalette(palette);
        auto* column = new QVBoxLayout(&sheet);
        auto* walls = new QHBoxLayout;
        auto* tiles = new QHBoxLayout;
        column->addLayout(walls);
        column->addLayout(tiles);
        for (const char* frame : {"none", "black", "white", "oak"}) {
            // The print order panel's main preview, and its frame-choice tile.
            auto* onWall = new FramedPoster({preview, frame, 420.0 / 594.0, true, 0.035, 0.84});
            onWall->setFixedSize(300, 380);
            walls->addWidget(onWall);
            auto* tile = new FramedPoster({preview, frame, 420.0 / 594.0, false, 0.08, 0.78});
            tile->setFixedSize(70, 50);
            tiles->addWidget(tile);
        }
        // A landscape poster on the storefront's wall, and one without its preview.
        auto* wide = new FramedPoster({preview, "oak", 594.0 / 420.0, true, 0.05, 0.8});
        wide->setFixedSize(300, 200);
        tiles->addWidget(wide);
        auto* blank = new FramedPoster({std::nullopt, "black", 420.0 / 594.0, true, 0.034, 0.78});
        blank->setFixedSize(200, 200);
        tiles->addWidget(blank);
        sheet.resize(1260, 640);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::qWait(50);
        testing::saveScreenshot(sheet, dark ? "framed-posters-dark" : "framed-posters-light");
    }
}

RIRAZOVAR_QT_TEST(FramedPosterTest)

}  // namespace rirazovar

#include "framed_poster_test.moc"
