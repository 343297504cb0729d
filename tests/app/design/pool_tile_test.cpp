#include "app/design/pool_tile.h"

#include <QPainter>
#include <QTest>

#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/studio/drawer/favorite_badge.h"
#include "app/studio/drawer/project_image.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using Corner = PoolTile::Look::Corner;

namespace {

// Photo records, as JSON texts.
constexpr const char* plain = R"({"id": "p"})";
constexpr const char* favourite = R"({"id": "p", "favorite": true})";
constexpr const char* upload = R"({"id": "p", "source_kind": "upload"})";
constexpr const char* favouriteUpload = R"({"id": "p", "favorite": 1, "source_kind": "upload"})";

struct Inputs {
    const char* photo = plain;
    bool selected = false;
    bool dimmed = false;
    bool pending = false;
    bool clickable = true;
    bool actionEnabled = true;
    bool forceAction = false;
    bool keyboard = false;
};

PoolTile poolTileOf(const Inputs& in)
{
    PoolTile tile;
    tile.item = PoolItem{"p", JSON::parse(in.photo), {}, false, std::nullopt};
    tile.date = "Jul 14, 2021";
    tile.selected = in.selected;
    tile.dimmed = in.dimmed;
    tile.pending = in.pending;
    tile.clickable = in.clickable;
    tile.actionEnabled = in.actionEnabled;
    tile.forceAction = in.forceAction;
    tile.keyboard = in.keyboard;
    return tile;
}

PoolTile::Look lookOf(double opacity, bool dashed, bool accent, bool keyboardRing, Corner corner, bool heart,
                      bool spinner, bool thumbnail, bool actionShown, bool actionEnabled)
{
    PoolTile::Look look;
    look.opacity = opacity;
    look.dashedBorder = dashed;
    look.accentRing = accent;
    look.keyboardRing = keyboardRing;
    look.corner = corner;
    look.heart = heart;
    look.spinner = spinner;
    look.thumbnailEnabled = thumbnail;
    look.actionShown = actionShown;
    look.actionEnabled = actionEnabled;
    return look;
}

QString describe(const PoolTile::Look& l)
{
    return QStringLiteral("opacity %1 dashed %2 accent %3 keyboard %4 corner %5 heart %6 spinner %7 thumbnail %8 "
                          "action shown %9 enabled %10")
        .arg(l.opacity).arg(l.dashedBorder).arg(l.accentRing).arg(l.keyboardRing).arg(static_cast<int>(l.corner))
        .arg(l.heart).arg(l.spinner).arg(l.thumbnailEnabled).arg(l.actionShown).arg(l.actionEnabled);
}

constexpr double tileWidth = 124;

// A tile painted at one pixel per point on the paper of the light appearance, its photo all red.
struct Painted {
    QImage image;
    PoolTile::Geometry at;

    Painted(const PoolTile& tile, bool hovering, bool withPhoto = true)
    {
        const QSizeF cell = PoolTile::cellSize(tileWidth);
        image = QImage(cell.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(StudioPalette::paper.resolved());
        at = PoolTile::geometry(QRectF(QPointF(0, 0), cell));
        QImage photo(200, 100, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QPainter painter(&image);
        tile.paint(painter, at, hovering, withPhoto ? std::optional(photo) : std::nullopt, 0.25);
    }

    [[nodiscard]] QColor pixel(QPointF point) const { return QColor(image.pixel(point.toPoint())); }
    [[nodiscard]] QColor pixel(double x, double y) const { return pixel(QPointF(x, y)); }
};

QColor paper() { return StudioPalette::paper.resolved(); }

QString colourName(const QColor& colour) { return colour.name(); }

}  // namespace

class PoolTileTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void namesItsThreeActions();
    void showsEachStateAsThePhotoAndTheCollectionSay();
    void takesClicksAndActionsOnlyWhenTheyWork();
    void helpsWithDateAndPlaceAndTellsAssistiveTechnologyMore();
    void laysItsPartsOutInTheCell();
    void drawsTheFadedSquareWithItsBorders();
    void drawsTheRingsBadgesButtonAndSpinner();
};

void PoolTileTest::initTestCase() { Appearance::shared().setOverride(false); }

void PoolTileTest::cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }

void PoolTileTest::namesItsThreeActions()
{
    const struct {
        PoolTile::Action action;
        const char* label;
        const char* help;
        const char* image;
    } cases[] = {
        {PoolTile::Action::remove, "Remove",
         "Remove from this poster’s photos (Delete). A tile it filled gets the best unused photo; Undo brings it back.",
         "trash"},
        {PoolTile::Action::restore, "Restore", "Restore: back among the choices for the mosaic", "arrow.uturn.backward"},
        {PoolTile::Action::putBack, "Put back", "Put back among the choices for the mosaic", "arrow.uturn.backward"},
    };
    for (const auto& c : cases) {
        QCOMPARE(c.action.label(), QString::fromUtf8(c.label));
        QCOMPARE(c.action.help(), QString::fromUtf8(c.help));
        QCOMPARE(std::string_view(c.action.systemImage()), std::string_view(c.image));
    }
}

void PoolTileTest::showsEachStateAsThePhotoAndTheCollectionSay()
{
    const struct {
        const char* name;
        Inputs in;
        bool hovering;
        PoolTile::Look look;
    } cases[] = {
        {"at rest", {}, false, lookOf(1, false, false, false, Corner::none, false, false, true, false, true)},
        {"hovered", {}, true, lookOf(1, false, false, false, Corner::none, false, false, true, true, true)},
        {"dimmed", {.dimmed = true}, false, lookOf(0.45, true, false, false, Corner::none, false, false, true, false, true)},
        // Hovering lifts the opacity and keeps the dashes.
        {"dimmed, hovered", {.dimmed = true}, true, lookOf(1, true, false, false, Corner::none, false, false, true, true, true)},
        // Selecting lifts the opacity and trades the dashes for the accent ring.
        {"dimmed, selected", {.selected = true, .dimmed = true}, false,
         lookOf(1, false, true, false, Corner::tick, false, false, true, true, true)},
        // A removal under way: faded, spinning, no click, no button whatever else holds; the heart stays.
        {"pending, selected, forced", {.photo = favourite, .selected = true, .pending = true, .forceAction = true}, true,
         lookOf(0.35, false, true, false, Corner::tick, true, true, false, false, true)},
        {"pending, dimmed", {.dimmed = true, .pending = true}, true,
         lookOf(0.35, true, false, false, Corner::none, false, true, false, false, true)},
        // The tick takes the corner from the friends' badge.
        {"selected upload", {.photo = upload, .selected = true}, false,
         lookOf(1, false, true, false, Corner::tick, false, false, true, true, true)},
        {"upload", {.photo = upload}, false, lookOf(1, false, false, false, Corner::friends, false, false, true, false, true)},
        {"favourite upload", {.photo = favouriteUpload}, false,
         lookOf(1, false, false, false, Corner::friends, true, false, true, false, true)},
        {"favourite, selected", {.photo = favourite, .selected = true}, false,
         lookOf(1, false, true, false, Corner::tick, true, false, true, true, true)},
        {"not a favourite, no upload", {.photo = R"({"favorite": 0, "source_kind": "Upload"})"}, false,
         lookOf(1, false, false, false, Corner::none, false, false, true, false, true)},
        {"favourite as text", {.photo = R"({"favorite": "yes"})"}, false,
         lookOf(1, false, false, false, Corner::none, true, false, true, false, true)},
        {"favourite as an empty list", {.photo = R"({"favorite": []})"}, false,
         lookOf(1, false, false, false, Corner::none, false, false, true, false, true)},
        // Forced, the button shows at rest; disabled, it still shows.
        {"forced, disabled", {.actionEnabled = false, .forceAction = true}, false,
         lookOf(1, false, false, false, Corner::none, false, false, true, true, false)},
        {"not clickable, hovered", {.clickable = false}, true,
         lookOf(1, false, false, false, Corner::none, false, false, false, true, true)},
        {"keyboard, selected", {.selected = true, .keyboard = true}, false,
         lookOf(1, false, true, true, Corner::tick, false, false, true, true, true)},
        {"keyboard", {.keyboard = true}, false, lookOf(1, false, false, true, Corner::none, false, false, true, false, true)},
    };
    for (const auto& c : cases) {
        const PoolTile::Look look = poolTileOf(c.in).look(c.hovering);
        QVERIFY2(look == c.look, qPrintable(QStringLiteral("%1: %2").arg(c.name, describe(look))));
    }
}

void PoolTileTest::takesClicksAndActionsOnlyWhenTheyWork()
{
    const struct {
        const char* name;
        Inputs in;
        bool opens;
        bool acts;
    } cases[] = {
        {"ready", {}, true, true},
        {"not clickable", {.clickable = false}, false, true},
        {"pending", {.pending = true}, false, true},
        {"action disabled", {.actionEnabled = false}, true, false},
    };
    for (const auto& c : cases) {
        int opened = 0;
        int acted = 0;
        PoolTile tile = poolTileOf(c.in);
        tile.open = [&] { ++opened; };
        tile.act = [&] { ++acted; };
        QVERIFY2(tile.click() == c.opens, c.name);
        QVERIFY2(tile.perform() == c.acts, c.name);
        QVERIFY2(opened == (c.opens ? 1 : 0) && acted == (c.acts ? 1 : 0), c.name);
    }
    // Without closures nothing runs.
    QVERIFY(!poolTileOf({}).click());
    QVERIFY(!poolTileOf({}).perform());
}

void PoolTileTest::helpsWithDateAndPlaceAndTellsAssistiveTechnologyMore()
{
    using Text = std::optional<QString>;
    const struct {
        QString date;
        Text place;
        Text fullPlace;
        Inputs in;
        const char* help;
        const char* accessible;
    } cases[] = {
        {"Jul 14, 2021", "Amsterdam", "Jordaan, Amsterdam", {}, "Jul 14, 2021 · Jordaan, Amsterdam",
         "Jul 14, 2021, Jordaan, Amsterdam"},
        // Without the full name the short one serves; without either the date stands alone.
        {"Jul 14, 2021", "Amsterdam", std::nullopt, {}, "Jul 14, 2021 · Amsterdam", "Jul 14, 2021, Amsterdam"},
        {"Jul 14, 2021", std::nullopt, std::nullopt, {}, "Jul 14, 2021", "Jul 14, 2021"},
        // A full name that is empty is dropped, not replaced by the short one.
        {"Jul 14, 2021", "Amsterdam", "", {}, "Jul 14, 2021", "Jul 14, 2021"},
        {"", "Screenshot", std::nullopt, {}, "Screenshot", "Screenshot"},
        {"Date unknown", std::nullopt, std::nullopt, {.photo = favourite, .dimmed = true}, "Date unknown",
         "Date unknown, Favorite, not in mosaic"},
        // The badge gives way to the tick, the words do not.
        {"Jul 14, 2021", "Ghent", "Ghent, Belgium", {.photo = favouriteUpload, .selected = true},
         "Jul 14, 2021 · Ghent, Belgium", "Jul 14, 2021, Ghent, Belgium, Favorite, From friends"},
    };
    for (const auto& c : cases) {
        PoolTile tile = poolTileOf(c.in);
        tile.date = c.date;
        tile.place = c.place;
        tile.fullPlace = c.fullPlace;
        QCOMPARE(tile.helpText(), QString::fromUtf8(c.help));
        QCOMPARE(tile.accessibilityText(), QString::fromUtf8(c.accessible));
    }
}

void PoolTileTest::laysItsPartsOutInTheCell()
{
    const double caption = PoolTile::captionHeight();
    QVERIFY(caption >= 10);
    QCOMPARE(PoolTile::cellSize(124), QSizeF(134, caption + 4 + 124 + 14));
    const QRectF cell(QPointF(100, 50), PoolTile::cellSize(124));

    const PoolTile::Geometry ltr = PoolTile::geometry(cell);
    QCOMPARE(ltr.tile, QRectF(105, 50, 124, caption + 4 + 124));
    QCOMPARE(ltr.caption, QRectF(105, 50, 124, caption));
    QCOMPARE(ltr.thumbnail, QRectF(105, 50 + caption + 4, 124, 124));
    QCOMPARE(ltr.keyboardRing, QRectF(101, 50 + caption, 132, 132));
    QCOMPARE(ltr.action, QRectF(105 + 124 - 5 - 24, 50 + caption + 4 + 5, 24, 24));
    QCOMPARE(ltr.corner.topLeft(), QPointF(105, 50 + caption + 4));

    // Leading and trailing swap in a right-to-left layout.
    const PoolTile::Geometry rtl = PoolTile::geometry(cell, Qt::RightToLeft);
    QVERIFY(!rtl.leftToRight);
    QCOMPARE(rtl.thumbnail, ltr.thumbnail);
    QCOMPARE(rtl.action, QRectF(105 + 5, 50 + caption + 4 + 5, 24, 24));
    QCOMPARE(rtl.corner.topLeft(), QPointF(105 + 124, 50 + caption + 4));
}

void PoolTileTest::drawsTheFadedSquareWithItsBorders()
{
    const QColor red(Qt::red);
    const auto faded = [&](double opacity) {
        QColor top = red;
        top.setAlphaF(static_cast<float>(opacity));
        return testing::over(top, paper());
    };
    const struct {
        const char* name;
        Inputs in;
        bool hovering;
        QColor centre;
        bool dashes;
        bool accent;
    } cases[] = {
        {"at rest", {}, false, red, false, false},
        {"dimmed", {.dimmed = true}, false, faded(0.45), true, false},
        {"dimmed, hovered", {.dimmed = true}, true, red, true, false},
        {"dimmed, selected", {.selected = true, .dimmed = true}, false, red, false, true},
        {"pending", {.pending = true}, true, faded(0.35), false, false},
    };
    for (const auto& c : cases) {
        const Painted painted(poolTileOf(c.in), c.hovering);
        const QRectF& square = painted.at.thumbnail;
        // Below the centre, clear of the spinner.
        const QColor centre = painted.pixel(square.center().x(), square.center().y() + 30);
        QVERIFY2(testing::near(centre, c.centre), qPrintable(QStringLiteral("%1: %2").arg(c.name, colourName(centre))));
        // Along the left edge: dashes are some pixels drawn and some not; no dashes leave the fill alone.
        const QColor inside = painted.pixel(square.left() + 8, square.center().y());
        int drawn = 0;
        for (double y = square.top() + 10; y < square.bottom() - 10; ++y)
            drawn += testing::near(painted.pixel(square.left(), y), inside) ? 0 : 1;
        const int span = static_cast<int>(square.height()) - 20;
        if (c.dashes)
            QVERIFY2(drawn > span / 3 && drawn < span * 3 / 4, qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(drawn)));
        else if (!c.accent)
            QVERIFY2(drawn == 0, qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(drawn)));
        const QColor ring = painted.pixel(square.left() + 1, square.center().y());
        QVERIFY2(testing::near(ring, StudioPalette::coral.resolved()) == c.accent, c.name);
    }
    // Without its image the square shows the fills alone.
    const Painted empty(poolTileOf({}), false, false);
    const QColor fill = testing::over(ProjectImage::fillColour.resolved(), testing::over(StudioPalette::faintFill.resolved(), paper()));
    QVERIFY(testing::near(empty.pixel(empty.at.thumbnail.center()), fill));
}

void PoolTileTest::drawsTheRingsBadgesButtonAndSpinner()
{
    const QColor red(Qt::red);
    // The keyboard ring lies outside the thumbnail, around the accent ring.
    {
        const Painted painted(poolTileOf({.selected = true, .keyboard = true}), false);
        const QRectF& square = painted.at.thumbnail;
        const QColor ring = painted.pixel(square.left() - 3, square.center().y());
        QVERIFY2(testing::near(ring, testing::over(keyboardFocusColour.resolved(), paper())), qPrintable(colourName(ring)));
        QVERIFY(testing::near(painted.pixel(square.left() + 1, square.center().y()), StudioPalette::coral.resolved()));
        const Painted without(poolTileOf({.selected = true}), false);
        QVERIFY(testing::near(without.pixel(square.left() - 3, square.center().y()), paper()));
    }
    // The tick: a navy disc in the top-leading corner, 6 points in.
    {
        const Painted painted(poolTileOf({.photo = upload, .selected = true}), false);
        const QPointF disc = painted.at.thumbnail.topLeft() + QPointF(6 + 9, 6 + 3);
        QVERIFY2(testing::near(painted.pixel(disc), StudioPalette::blue.resolved()), qPrintable(colourName(painted.pixel(disc))));
        const Painted unselected(poolTileOf({.photo = upload}), false);
        // There the friends' badge: a butter capsule 5 points in.
        const QPointF capsule = unselected.at.thumbnail.topLeft() + QPointF(5 + 3, 5 + 7);
        QVERIFY2(testing::near(unselected.pixel(capsule), StudioPalette::butter.resolved()),
                 qPrintable(colourName(unselected.pixel(capsule))));
        const Painted plainTile(poolTileOf({}), false);
        QVERIFY(testing::near(plainTile.pixel(capsule), red));
        QVERIFY(testing::near(plainTile.pixel(disc), red));
    }
    // The heart, bottom-trailing, in every state.
    for (const Inputs& in : {Inputs{.photo = favourite}, Inputs{.photo = favourite, .selected = true},
                             Inputs{.photo = favourite, .pending = true}}) {
        const Painted painted(poolTileOf(in), false);
        const double side = FavoriteBadge::side;
        const QPointF disc = painted.at.thumbnail.bottomRight() - QPointF(side / 2, side / 2 + 6);
        QVERIFY2(!testing::near(painted.pixel(disc), painted.pixel(disc - QPointF(30, 0))), qPrintable(colourName(painted.pixel(disc))));
    }
    // The button: a dark disc in the top-trailing corner while hovered; faded when it does not work.
    {
        const Painted hovered(poolTileOf({}), true);
        const QPointF face = hovered.at.action.center() + QPointF(0, 9);
        const QColor dark = testing::over(QColor(0, 0, 0, 158), red);
        QVERIFY2(testing::near(hovered.pixel(face), dark), qPrintable(colourName(hovered.pixel(face))));
        const Painted rest(poolTileOf({}), false);
        QVERIFY(testing::near(rest.pixel(face), red));
        const Painted disabled(poolTileOf({.actionEnabled = false, .forceAction = true}), false);
        QVERIFY(!testing::near(disabled.pixel(face), red) && !testing::near(disabled.pixel(face), dark));
        const Painted pending(poolTileOf({.pending = true, .forceAction = true}), true);
        QVERIFY(!testing::near(pending.pixel(face), dark, 20));
    }
    // The spinner: spokes round the centre of a pending tile.
    {
        const Painted pending(poolTileOf({.pending = true}), false);
        const Painted plainTile(poolTileOf({.dimmed = true}), false);
        const QPointF centre = pending.at.thumbnail.center();
        int spokes = 0;
        for (int angle = 0; angle < 360; angle += 15) {
            const QPointF point = centre + 6.5 * QPointF(std::cos(angle * M_PI / 180), std::sin(angle * M_PI / 180));
            spokes += testing::near(pending.pixel(point), pending.pixel(centre + QPointF(0, 30)), 10) ? 0 : 1;
        }
        QVERIFY2(spokes >= 12, qPrintable(QString::number(spokes)));
        QVERIFY(testing::near(plainTile.pixel(centre + QPointF(0, -6.5)), plainTile.pixel(centre + QPointF(0, 30))));
    }
}

RIRAZOVAR_QT_TEST(PoolTileTest)

}  // namespace rirazovar

#include "pool_tile_test.moc"
