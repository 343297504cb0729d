#include "app/design/pool_tile_grid.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolTip>
#include <QVBoxLayout>
#include <chrono>
#include <sys/stat.h>

#include "app/base/app_folders.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// A project folder whose thumbnails a test writes.
struct Thumbnails {
    testing::TemporaryFolder folder;
    std::shared_ptr<const ProjectStore> store;

    Thumbnails() : store(std::make_shared<const ProjectStore>(folder.path()))
    {
        fs::create_directories(store->data() / "thumbs");
    }

    // data/thumbs/<id>.jpg in one colour.
    void write(const std::string& id, QColor colour) const
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(QString::fromStdString((store->data() / "thumbs" / (id + ".jpg")).string()), "JPG"));
    }
};

struct Counts {
    int opened = 0;
    int acted = 0;
};

PoolTile tileOf(const std::string& id, const std::shared_ptr<const ProjectStore>& store, Counts* counts = nullptr)
{
    PoolTile tile;
    tile.item = PoolItem{id, JSON::object({{"id", id}}), {store, {}}, false, std::nullopt};
    tile.date = "Jul 14, 2021";
    tile.place = QString("Place of ") + QString::fromStdString(id);
    if (counts != nullptr) {
        tile.open = [counts] { ++counts->opened; };
        tile.act = [counts] { ++counts->acted; };
    }
    return tile;
}

void moveTo(PoolTileGrid& grid, QPointF point)
{
    QMouseEvent move(QEvent::MouseMove, point, grid.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid.viewport(), &move);
}

void clickAt(PoolTileGrid& grid, QPointF point)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
}

QString tooltipAt(PoolTileGrid& grid, QPointF point)
{
    // A tip fades out after a moment; the next one is asked for once it has gone.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000))
        qWarning("the tooltip stayed");
    QHelpEvent help(QEvent::ToolTip, point.toPoint(), grid.viewport()->mapToGlobal(point.toPoint()));
    QCoreApplication::sendEvent(grid.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A grid three tiles wide, on screen.
struct ShownGrid {
    PoolTileGrid grid;

    explicit ShownGrid(std::vector<PoolTile> tiles)
    {
        const QSizeF cell = PoolTile::cellSize(PoolTileGrid::defaultTileWidth);
        grid.resize(static_cast<int>(cell.width() * 3) + grid.verticalScrollBar()->sizeHint().width() + 4,
                    static_cast<int>(cell.height() * 2) + 4);
        grid.tiles().setTiles(std::move(tiles));
        grid.show();
        if (!QTest::qWaitForWindowExposed(&grid))
            qWarning("the grid was not shown");
    }
};

}  // namespace

class PoolTileGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void redrawsTheSamePhotosAndStartsAnewForOthers();
    void laysTheTilesOutInCells();
    void followsThePointerOverTiles();
    void sendsClicksToTheThumbnailOrItsButton();
    void showsTheTileOrButtonHelp();
    void answersAssistiveTechnologyWithOneItemPerTile();
    void announcesSelectionAndTheKeyboardCursor();
    void readsThumbnailsAsTheyAreDrawn();
    void showsTheFillForUnsafeIdsAndFilesThatAreNoImages();
    void turnsTheSpinnersOfPendingTiles();
    void picturesEveryStateOfATile();
};

void PoolTileGridTest::initTestCase() { Appearance::shared().setOverride(false); }

void PoolTileGridTest::cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }

void PoolTileGridTest::redrawsTheSamePhotosAndStartsAnewForOthers()
{
    const auto store = std::make_shared<const ProjectStore>("/nowhere");
    PoolTileModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setTiles({tileOf("a", store), tileOf("b", store), tileOf("c", store)});
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.row("b"), std::optional(1));
    QVERIFY(!model.row("z"));
    QCOMPARE(model.thumbFile(2), std::optional(fs::path("/nowhere/data/thumbs/c.jpg")));

    // The same photos with other states: the cells redraw.
    std::vector<PoolTile> again{tileOf("a", store), tileOf("b", store), tileOf("c", store)};
    again[1].selected = true;
    model.setTiles(again);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(changes.size(), 1);
    QVERIFY(model.tile(1).selected);

    // Another order, fewer photos, none: the rows start again.
    model.setTiles({tileOf("c", store), tileOf("a", store), tileOf("b", store)});
    model.setTiles({tileOf("c", store)});
    model.setTiles({});
    QCOMPARE(resets.size(), 4);
    QCOMPARE(model.rowCount(), 0);

    PoolTile tile = tileOf("p", store);
    tile.fullPlace = "Jordaan, Amsterdam";
    tile.dimmed = true;
    model.setTiles({tile});
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QString("Jul 14, 2021"));
    QCOMPARE(model.data(model.index(0), Qt::ToolTipRole).toString(), QString("Jul 14, 2021 · Jordaan, Amsterdam"));
    QCOMPARE(model.data(model.index(0), Qt::AccessibleTextRole).toString(),
             QString("Jul 14, 2021, Jordaan, Amsterdam, not in mosaic"));
}

void PoolTileGridTest::laysTheTilesOutInCells()
{
    const auto store = std::make_shared<const ProjectStore>("/nowhere");
    std::vector<PoolTile> tiles;
    for (int i = 0; i < 7; ++i)
        tiles.push_back(tileOf("p" + std::to_string(i), store));
    ShownGrid shown(tiles);
    const QSizeF cell = PoolTile::cellSize(PoolTileGrid::defaultTileWidth);
    // Three cells to a row, each a tile wide plus a column gap.
    QCOMPARE(shown.grid.visualRect(shown.grid.tiles().index(0)).size(), cell.toSize());
    QCOMPARE(shown.grid.visualRect(shown.grid.tiles().index(2)).topLeft(), QPoint(static_cast<int>(cell.width()) * 2, 0));
    QCOMPARE(shown.grid.visualRect(shown.grid.tiles().index(4)).topLeft(),
             QPoint(static_cast<int>(cell.width()), static_cast<int>(cell.height())));
    QCOMPARE(shown.grid.tileGeometry(0).thumbnail.width(), PoolTileGrid::defaultTileWidth);

    // Wider tiles make wider cells.
    shown.grid.setTileWidth(150);
    QCOMPARE(shown.grid.visualRect(shown.grid.tiles().index(1)).topLeft(), QPoint(160, 0));
    QCOMPARE(shown.grid.tileGeometry(1).thumbnail, QRectF(165, PoolTile::captionHeight() + 4, 150, 150));
}

void PoolTileGridTest::followsThePointerOverTiles()
{
    const auto store = std::make_shared<const ProjectStore>("/nowhere");
    std::vector<PoolTile> tiles{tileOf("a", store), tileOf("b", store)};
    tiles[1].dimmed = true;
    ShownGrid shown(tiles);
    PoolTileGrid& grid = shown.grid;
    const auto a = grid.tileGeometry(0);
    const auto b = grid.tileGeometry(1);

    moveTo(grid, a.thumbnail.center());
    QCOMPARE(grid.hoveredID(), std::optional<std::string>("a"));
    moveTo(grid, a.caption.center());
    QCOMPARE(grid.hoveredID(), std::optional<std::string>("a"));
    // The gap between two tiles is no tile's.
    moveTo(grid, QPointF(a.tile.right() + 2, a.thumbnail.center().y()));
    QVERIFY(!grid.hoveredID());
    moveTo(grid, b.thumbnail.center());
    QCOMPARE(grid.hoveredID(), std::optional<std::string>("b"));
    // The dimmed tile brightens while hovered: its pixels change.
    const QImage hovered = testing::picture(grid);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(grid.viewport(), &leave);
    QVERIFY(!grid.hoveredID());
    const QImage left = testing::picture(grid);
    const QPoint centre = grid.viewport()->mapTo(&grid, b.thumbnail.center().toPoint());
    QVERIFY(hovered.pixel(centre) != left.pixel(centre));

    // A new list hovers the tile under the pointer; this pointer is not over the grid.
    moveTo(grid, a.thumbnail.center());
    grid.tiles().setTiles({tileOf("c", store)});
    QVERIFY(!grid.hoveredID());
}

void PoolTileGridTest::sendsClicksToTheThumbnailOrItsButton()
{
    const auto store = std::make_shared<const ProjectStore>("/nowhere");
    const struct {
        const char* name;
        bool clickable;
        bool pending;
        bool actionEnabled;
        bool onButton;
        int opened;
        int acted;
    } cases[] = {
        {"thumbnail", true, false, true, false, 1, 0},
        {"button", true, false, true, true, 0, 1},
        {"thumbnail, not clickable", false, false, true, false, 0, 0},
        // The button still works when the thumbnail takes no clicks.
        {"button, not clickable", false, false, true, true, 0, 1},
        // A disabled button takes the click and does nothing.
        {"button, disabled", true, false, false, true, 0, 0},
        // A pending tile has no button: its place is the thumbnail's, which takes no clicks either.
        {"button, pending", true, true, true, true, 0, 0},
        {"thumbnail, pending", true, true, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        Counts counts;
        PoolTile tile = tileOf("a", store, &counts);
        tile.clickable = c.clickable;
        tile.pending = c.pending;
        tile.actionEnabled = c.actionEnabled;
        ShownGrid shown({tile});
        const auto at = shown.grid.tileGeometry(0);
        const QPointF point = c.onButton ? at.action.center() : at.thumbnail.center();
        moveTo(shown.grid, point);
        clickAt(shown.grid, point);
        QVERIFY2(counts.opened == c.opened && counts.acted == c.acted,
                 qPrintable(QStringLiteral("%1: opened %2, acted %3").arg(c.name).arg(counts.opened).arg(counts.acted)));
    }

    // The caption takes no clicks; a press on one tile released on another is no click.
    Counts first;
    Counts second;
    ShownGrid shown({tileOf("a", store, &first), tileOf("b", store, &second)});
    clickAt(shown.grid, shown.grid.tileGeometry(0).caption.center());
    QTest::mousePress(shown.grid.viewport(), Qt::LeftButton, Qt::NoModifier, shown.grid.tileGeometry(0).thumbnail.center().toPoint());
    QTest::mouseRelease(shown.grid.viewport(), Qt::LeftButton, Qt::NoModifier, shown.grid.tileGeometry(1).thumbnail.center().toPoint());
    QCOMPARE(first.opened + second.opened, 0);

    // What a click runs may replace the tiles.
    Counts replacing;
    PoolTile tile = tileOf("a", store);
    tile.open = [&] {
        ++replacing.opened;
        shown.grid.tiles().setTiles({tileOf("z", store)});
    };
    shown.grid.tiles().setTiles({tile});
    clickAt(shown.grid, shown.grid.tileGeometry(0).thumbnail.center());
    QCOMPARE(replacing.opened, 1);
    QCOMPARE(shown.grid.tiles().tile(0).item.id, std::string("z"));
}

void PoolTileGridTest::showsTheTileOrButtonHelp()
{
    const auto store = std::make_shared<const ProjectStore>("/nowhere");
    std::vector<PoolTile> tiles{tileOf("a", store), tileOf("b", store)};
    tiles[0].fullPlace = "<b>Jordaan</b>, Amsterdam";
    tiles[1].action = PoolTile::Action::restore;
    tiles[1].date.clear();
    tiles[1].place.reset();
    ShownGrid shown(tiles);
    PoolTileGrid& grid = shown.grid;
    const auto a = grid.tileGeometry(0);
    const auto b = grid.tileGeometry(1);

    // Names are shown as written, never as markup.
    moveTo(grid, a.thumbnail.center());
    const QString tileHelp = tooltipAt(grid, a.thumbnail.center());
    QVERIFY2(tileHelp.contains("&lt;b&gt;Jordaan&lt;/b&gt;"), qPrintable(tileHelp));
    QVERIFY(tileHelp.contains("Jul 14, 2021 · "));
    moveTo(grid, a.action.center());
    QVERIFY(tooltipAt(grid, a.action.center()).contains("Remove from this poster’s photos (Delete)."));
    moveTo(grid, b.action.center());
    QVERIFY(tooltipAt(grid, b.action.center()).contains("Restore: back among the choices for the mosaic"));
    // A tile with neither date nor place has no tooltip; nor has the gap between tiles.
    QCOMPARE(tooltipAt(grid, b.thumbnail.center()), QString());
    QCOMPARE(tooltipAt(grid, QPointF(a.tile.right() + 2, a.thumbnail.center().y())), QString());
}

void PoolTileGridTest::answersAssistiveTechnologyWithOneItemPerTile()
{
    const auto store = std::make_shared<const ProjectStore>("/nowhere");
    Counts counts;
    std::vector<PoolTile> tiles{tileOf("a", store, &counts), tileOf("b", store, &counts), tileOf("c", store, &counts)};
    tiles[0].selected = true;
    tiles[0].item = PoolItem{"a", JSON::object({{"id", "a"}, {"favorite", true}}), {store, {}}, false, std::nullopt};
    tiles[1].action = PoolTile::Action::putBack;
    tiles[1].actionEnabled = false;
    tiles[2].keyboard = true;
    tiles[2].dimmed = true;
    ShownGrid shown(tiles);
    PoolTileGrid& grid = shown.grid;

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(list != nullptr);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 3);
    const struct {
        const char* text;
        bool selected;
        bool focused;
        const char* action;
    } items[] = {
        {"Jul 14, 2021, Place of a, Favorite", true, false, "Remove"},
        {"Jul 14, 2021, Place of b", false, false, "Put back"},
        {"Jul 14, 2021, Place of c, not in mosaic", false, true, "Remove"},
    };
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* item = list->child(i);
        QVERIFY(item != nullptr && item->isValid());
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), QString(items[i].text));
        QCOMPARE(item->state().selected, items[i].selected);
        QCOMPARE(item->state().focused, items[i].focused);
        QCOMPARE(item->parent(), list);
        QCOMPARE(list->indexOfChild(item), i);
        const QRect tile = grid.tileGeometry(i).tile.toAlignedRect();
        QCOMPARE(item->rect(), QRect(grid.viewport()->mapToGlobal(tile.topLeft()), tile.size()));
        QVERIFY(item->actionInterface() != nullptr);
        QCOMPARE(item->actionInterface()->actionNames(), QStringList{items[i].action});
        // The same item on every ask.
        QCOMPARE(list->child(i), item);
    }
    QCOMPARE(list->focusChild(), list->child(2));
    QCOMPARE(list->childAt(list->child(1)->rect().center().x(), list->child(1)->rect().center().y()), list->child(1));

    // The named action runs the tile's act when it works, and only then.
    list->child(0)->actionInterface()->doAction("Remove");
    QCOMPARE(counts.acted, 1);
    list->child(1)->actionInterface()->doAction("Put back");
    QCOMPARE(counts.acted, 1);
    list->child(2)->actionInterface()->doAction("Restore");
    QCOMPARE(counts.acted, 1);
    QCOMPARE(counts.opened, 0);

    // The same photos keep their items; a photo no longer listed loses its.
    QAccessibleInterface* a = list->child(0);
    const QAccessible::Id aID = QAccessible::uniqueId(a);
    tiles[0].selected = false;
    grid.tiles().setTiles(tiles);
    QCOMPARE(list->child(0), a);
    QVERIFY(!a->state().selected);
    grid.tiles().setTiles({tiles[2], tiles[1]});
    QCOMPARE(list->childCount(), 2);
    QVERIFY(QAccessible::accessibleInterface(aID) == nullptr);
    QCOMPARE(list->child(0)->text(QAccessible::Name), QString("Jul 14, 2021, Place of c, not in mosaic"));
}

namespace {

// What assistive technology was told while the value lives.
struct HeardEvents {
    struct Heard {
        QAccessible::Event type;
        QString item;  // the name of the tile it is about
        bool selected = false;
    };
    static inline std::vector<Heard>* heard = nullptr;
    std::vector<Heard> events;
    QAccessible::UpdateHandler before;

    HeardEvents()
    {
        heard = &events;
        before = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            QAccessibleInterface* item = event->accessibleInterface();
            if (item == nullptr || item->role() != QAccessible::ListItem)
                return;
            if (event->type() == QAccessible::StateChanged || event->type() == QAccessible::Focus)
                heard->push_back({event->type(), item->text(QAccessible::Name), item->state().selected != 0});
        });
        QAccessible::setActive(true);
    }
    ~HeardEvents()
    {
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(before);
        heard = nullptr;
    }
};

}  // namespace

void PoolTileGridTest::announcesSelectionAndTheKeyboardCursor()
{
    const auto store = std::make_shared<const ProjectStore>("/nowhere");
    std::vector<PoolTile> tiles{tileOf("a", store), tileOf("b", store), tileOf("c", store)};
    tiles[0].selected = true;
    ShownGrid shown(tiles);
    shown.grid.activateWindow();
    shown.grid.setFocus();
    QTRY_VERIFY(shown.grid.hasFocus());
    HeardEvents heard;
    // Events reach assistive technology only through a bridge, which the offscreen platform lacks.
    if (!QAccessible::isActive())
        QSKIP("No accessibility bridge is active on this platform");
    // b joins the selection, a leaves it; the cursor comes to c.
    tiles[0].selected = false;
    tiles[1].selected = true;
    tiles[2].keyboard = true;
    shown.grid.tiles().setTiles(tiles);
    QCOMPARE(heard.events.size(), std::size_t{3});
    QCOMPARE(heard.events[0].type, QAccessible::StateChanged);
    QCOMPARE(heard.events[0].item, QString("Jul 14, 2021, Place of a"));
    QVERIFY(!heard.events[0].selected);
    QCOMPARE(heard.events[1].type, QAccessible::StateChanged);
    QCOMPARE(heard.events[1].item, QString("Jul 14, 2021, Place of b"));
    QVERIFY(heard.events[1].selected);
    QCOMPARE(heard.events[2].type, QAccessible::Focus);
    QCOMPARE(heard.events[2].item, QString("Jul 14, 2021, Place of c"));
    // The same states again say nothing.
    shown.grid.tiles().setTiles(tiles);
    QCOMPARE(heard.events.size(), std::size_t{3});
}

void PoolTileGridTest::readsThumbnailsAsTheyAreDrawn()
{
    Thumbnails thumbs;
    thumbs.write("a", Qt::red);
    thumbs.write("b", Qt::blue);
    std::vector<PoolTile> tiles;
    for (const char* id : {"a", "b", "missing"})
        tiles.push_back(tileOf(id, thumbs.store));
    PoolTileGrid grid;
    QSignalSpy reads(&grid, &PoolTileGrid::imageRead);
    grid.resize(500, 400);
    grid.tiles().setTiles(tiles);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTRY_COMPARE(reads.size(), 3);
    QVERIFY(grid.image(0).has_value());
    QVERIFY(grid.image(1).has_value());
    QVERIFY(!grid.image(2).has_value());
    QTest::qWait(50);
    const QImage picture = testing::picture(grid);
    const QPoint a = grid.viewport()->mapTo(&grid, grid.tileGeometry(0).thumbnail.center().toPoint());
    const QPoint b = grid.viewport()->mapTo(&grid, grid.tileGeometry(1).thumbnail.center().toPoint());
    QVERIFY(testing::near(QColor(picture.pixel(a)), Qt::red, 12));
    QVERIFY(testing::near(QColor(picture.pixel(b)), Qt::blue, 12));

    // A missing file is asked for again only when the tiles change.
    QVERIFY(!grid.image(2));
    QTest::qWait(50);
    QCOMPARE(reads.size(), 3);
    thumbs.write("missing", Qt::green);
    grid.tiles().setTiles({tileOf("missing", thumbs.store)});
    QTRY_VERIFY(grid.image(0).has_value());
}

void PoolTileGridTest::showsTheFillForUnsafeIdsAndFilesThatAreNoImages()
{
    Thumbnails thumbs;
    thumbs.write("a", Qt::red);
    // A FIFO where a left-out photo's file should be: nothing ever writes to it.
    const fs::path fifo = thumbs.folder.path() / "photo.jpg";
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    // A link out of the thumbnails' folder.
    fs::create_symlink(thumbs.store->data() / "thumbs" / "a.jpg", thumbs.folder.path() / "outside.jpg");
    fs::create_symlink(thumbs.folder.path() / "outside.jpg", thumbs.store->data() / "thumbs" / "link.jpg");
    fs::remove(thumbs.folder.path() / "outside.jpg");
    fs::copy_file(thumbs.store->data() / "thumbs" / "a.jpg", thumbs.folder.path() / "outside.jpg");

    std::vector<PoolTile> tiles{tileOf("../outside", thumbs.store), tileOf("a/b", thumbs.store),
                                tileOf("", thumbs.store), tileOf("link", thumbs.store), tileOf("x", thumbs.store)};
    tiles[4].item.thumb = {nullptr, fifo};
    PoolTileGrid grid;
    QSignalSpy reads(&grid, &PoolTileGrid::imageRead);
    grid.resize(500, 400);
    const auto started = std::chrono::steady_clock::now();
    grid.tiles().setTiles(tiles);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Ids that are no safe file name name no file; nothing is read for them.
    for (int row = 0; row < 3; ++row)
        QVERIFY2(!grid.tiles().thumbFile(row), grid.tiles().tile(row).item.id.c_str());
    QVERIFY(!grid.tiles().thumbFile(3));
    QCOMPARE(grid.tiles().thumbFile(4), std::optional(fifo));
    // The FIFO answers at once with no image, and the pool's threads are free again.
    QTRY_COMPARE(reads.size(), 1);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::seconds(5));
    for (int row = 0; row < 5; ++row)
        QVERIFY(!grid.image(row));
    // Each shows the fill.
    const QImage picture = testing::picture(grid);
    const QPoint centre = grid.viewport()->mapTo(&grid, grid.tileGeometry(4).thumbnail.center().toPoint());
    QVERIFY(!testing::near(QColor(picture.pixel(centre)), Qt::red, 40));
}

void PoolTileGridTest::turnsTheSpinnersOfPendingTiles()
{
    const auto store = std::make_shared<const ProjectStore>("/nowhere");
    std::vector<PoolTile> tiles{tileOf("a", store), tileOf("b", store)};
    tiles[1].pending = true;
    ShownGrid shown(tiles);
    QVERIFY(shown.grid.spinning());
    const QPoint centre = shown.grid.viewport()->mapTo(&shown.grid, shown.grid.tileGeometry(1).thumbnail.center().toPoint());
    const QRect spinner(centre - QPoint(10, 10), QSize(20, 20));
    const QImage before = testing::picture(shown.grid).copy(spinner);
    QTest::qWait(PoolTileGrid::spinnerInterval * 4);
    QTRY_VERIFY(testing::picture(shown.grid).copy(spinner) != before);
    shown.grid.hide();
    QVERIFY(!shown.grid.spinning());
    shown.grid.show();
    QVERIFY(shown.grid.spinning());
    tiles[1].pending = false;
    shown.grid.tiles().setTiles(tiles);
    QVERIFY(!shown.grid.spinning());
}

void PoolTileGridTest::picturesEveryStateOfATile()
{
    // The sample project's photos as thumbnails.
    Thumbnails thumbs;
    const fs::path sample = appResourcesFolder() / "Sample" / "Wrenna.rirazovar" / "data" / "tiles";
    int copied = 0;
    for (const auto& entry : fs::directory_iterator(sample)) {
        if (copied == 12)
            break;
        fs::copy_file(entry.path(), thumbs.store->data() / "thumbs" / ("s" + std::to_string(copied++) + ".jpg"));
    }
    QCOMPARE(copied, 12);
    for (int i = 0; i < 12; ++i)
        QVERIFY(StudioSession::cachedImage(thumbs.store->data() / "thumbs" / ("s" + std::to_string(i) + ".jpg")).result());

    struct State {
        const char* name;
        const char* photo;
        bool selected = false;
        bool dimmed = false;
        bool pending = false;
        bool hovering = false;
        bool keyboard = false;
        bool actionEnabled = true;
        PoolTile::Action action = PoolTile::Action::remove;
        const char* place = "Amsterdam";
    };
    const State states[] = {
        {"At rest", R"({})"},
        {"Hovered", R"({})", false, false, false, true},
        {"Favourite", R"({"favorite": true})"},
        {"From friends", R"({"source_kind": "upload"})"},
        {"Selected", R"({"source_kind": "upload", "favorite": true})", true},
        {"Keyboard", R"({})", true, false, false, false, true},
        {"Not in mosaic", R"({})", false, true},
        {"… hovered", R"({})", false, true, false, true},
        {"Removing", R"({"favorite": true})", true, false, true, true},
        {"Restore", R"({})", false, false, false, true, false, true, PoolTile::Action::restore, nullptr},
        {"Put back, off", R"({})", false, false, false, true, false, false, PoolTile::Action::putBack, "Screenshot"},
        {"No image", R"({})", false, false, false, false, false, true, PoolTile::Action::remove,
         "A place with a long name"},
    };
    constexpr double width = PoolTileGrid::defaultTileWidth;
    const QSizeF cell = PoolTile::cellSize(width);
    constexpr double labelHeight = 16;
    constexpr double margin = 16;

    class Strip : public QWidget {
    public:
        std::function<void(QPainter&)> draw;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            draw(painter);
        }
    };
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        Strip strip;
        strip.resize(static_cast<int>(2 * margin + 6 * cell.width()),
                     static_cast<int>(2 * margin + 2 * (cell.height() + labelHeight)));
        strip.draw = [&](QPainter& painter) {
            painter.fillRect(strip.rect(), StudioPalette::paper.resolved());
            for (std::size_t i = 0; i < std::size(states); ++i) {
                const State& s = states[i];
                const QPointF origin(margin + static_cast<double>(i % 6) * cell.width(),
                                     margin + static_cast<double>(i / 6) * (cell.height() + labelHeight));
                PoolTile tile;
                const std::string id = "s" + std::to_string(i);
                JSON photo = JSON::parse(s.photo);
                photo.set("id", id);
                tile.item = PoolItem{id, photo, {thumbs.store, {}}, false, std::nullopt};
                tile.date = "Jul 14, 2021";
                tile.place = s.place != nullptr ? std::optional(QString::fromUtf8(s.place)) : std::nullopt;
                tile.selected = s.selected;
                tile.dimmed = s.dimmed;
                tile.pending = s.pending;
                tile.keyboard = s.keyboard;
                tile.action = s.action;
                tile.actionEnabled = s.actionEnabled;
                const auto image = i == std::size(states) - 1
                                       ? std::nullopt
                                       : StudioSession::imageCache().image(*tile.item.thumbFile());
                tile.paint(painter, PoolTile::geometry(QRectF(origin, cell)), s.hovering, image, 0.3);
                painter.setPen(StudioPalette::tertiaryInk.resolved());
                painter.setFont(PlatformText::caption2());
                painter.drawText(QRectF(origin.x() + 5, origin.y() + cell.height() - 12, width, labelHeight),
                                 Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(s.name));
            }
        };
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        const auto file = testing::saveScreenshot(strip, dark ? "pool-tiles-dark" : "pool-tiles-light");
        QVERIFY(fs::file_size(file) > 10000);
    }
    Appearance::shared().setOverride(false);

    // And the grid itself, with a few of them.
    std::vector<PoolTile> tiles;
    for (int i = 0; i < 8; ++i) {
        const std::string id = "s" + std::to_string(i);
        PoolTile tile = tileOf(id, thumbs.store);
        tile.dimmed = i % 3 == 2;
        tile.selected = i == 1;
        tile.keyboard = i == 4;
        tile.item = PoolItem{id, JSON::object({{"id", id}, {"favorite", i % 4 == 0}, {"source_kind", i == 5 ? "upload" : "library"}}),
                             {thumbs.store, {}}, false, std::nullopt};
        tiles.push_back(std::move(tile));
    }
    PoolTileGrid grid;
    grid.resize(static_cast<int>(4 * cell.width()) + 20, static_cast<int>(2 * cell.height()) + 10);
    grid.setPalette(studioPalette(false));
    grid.tiles().setTiles(tiles);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTRY_VERIFY(grid.image(7).has_value());
    moveTo(grid, grid.tileGeometry(2).thumbnail.center());
    QTest::qWait(50);
    testing::saveScreenshot(grid, "pool-grid");
}

RIRAZOVAR_QT_TEST(PoolTileGridTest)

}  // namespace rirazovar

#include "pool_tile_grid_test.moc"
