#include "app/design/collection_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/design/collection_controls.h"
#include "app/design/photos_tab.h"
#include "app/design/pool_tile_grid.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/placeholder.h"
#include "engine/core/json_members.h"
#include "tests/app/design/pool_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::FakeActions;
using testing::PoolProject;
using PhotoIDs = StudioSession::PhotoIDs;
using Direction = CollectionView::Direction;

namespace {

JSON photo(const std::string& id, const std::string& date, JSON::Object extra = {})
{
    JSON record = JSON::object({{"id", id}, {"date", date}});
    for (auto& [key, value] : extra)
        record.set(key, std::move(value));
    return record;
}

// Eight photos, oldest first p1 … p8 (2019: p1–p4, 2020: p5–p8); p1, p2, p3 and p5 on tiles; p2, p4 and
// p6 favourites, p7 a friend's upload, p8 a crop to check. Two removed photos, five left out.
JSON manifest(std::int64_t extraPhotos = 0)
{
    JSON::Array photos{
        photo("p1", "2019-01-01"),
        photo("p2", "2019-02-01", {{"favorite", JSON(true)}}),
        photo("p3", "2019-03-01"),
        photo("p4", "2019-04-01", {{"favorite", JSON(true)}}),
        photo("p5", "2020-01-01"),
        photo("p6", "2020-02-01", {{"favorite", JSON(true)}}),
        photo("p7", "2020-03-01", {{"source_kind", JSON("upload")}}),
        photo("p8", "2020-04-01", {{"crop_needs_review", JSON(true)}}),
    };
    for (std::int64_t i = 0; i < extraPhotos; ++i)
        photos.push_back(photo("x" + std::to_string(1000 + i), "2021-01-01"));
    JSON::Array leftOut;
    const std::pair<const char*, const char*> reasons[] = {
        {"l1", "screenshot"}, {"l2", "blurred"}, {"l3", "blurred"}, {"l4", "burst"}, {"l5", ""}};
    for (const auto& [id, reason] : reasons) {
        // Dated, as the importer writes them: the date texts the tab keeps are shared by the process's tests.
        JSON entry = JSON::object({{"id", id}, {"source_path", "/nowhere/" + std::string(id) + ".jpg"},
                                   {"date", "2017-05-0" + std::string(1, id[1])}});
        if (*reason != '\0')
            entry.set("reason", reason);
        leftOut.push_back(std::move(entry));
    }
    return JSON::object({{"photos", JSON(std::move(photos))}, {"left_out", JSON(std::move(leftOut))}});
}

JSON layout(const std::vector<std::string>& ids = {"p1", "p2", "p3", "p5"})
{
    JSON::Array tiles;
    for (const std::string& id : ids)
        tiles.push_back(JSON::object({{"id", id}}));
    return JSON::object({{"id", "run-1"}, {"tiles", JSON(std::move(tiles))}});
}

JSON::Array removed()
{
    return {JSON::object({{"photo", photo("r1", "2018-01-01")}}), JSON::object({{"photo", photo("r2", "2018-02-01")}})};
}

PoolProject::PlaceNames places()
{
    return {{"p1", {"Amsterdam", "Amsterdam, Netherlands"}},
            {"p2", {"Amsterdam", "Amsterdam, Netherlands"}},
            {"p5", {"Utrecht", "Utrecht, Netherlands"}}};
}

// Records the keys that reach it: what the tab lets pass on.
class KeyCatcher : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// The Photos tab over the fixture project, its edit actions recorded, in a window of its own.
struct Tab {
    FakeActions actions;
    PoolProject project;
    KeyCatcher host;
    CollectionView* view = nullptr;

    explicit Tab(const std::optional<std::string>& scope = std::nullopt, std::int64_t extraPhotos = 0)
        : project(manifest(extraPhotos), layout(), removed(), places(), actions.call())
    {
        // The scope preference (in the project's own home) is read when the view is made.
        setStudioPref(QString::fromLatin1(PhotoPool::scopePreference),
                      scope ? QString::fromStdString(*scope) : QStringLiteral("all"));
        view = new CollectionView(project.session(), project.places(), &host);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(view);
        host.resize(900, 640);
    }

    [[nodiscard]] StudioSession& session() { return project.session(); }

    void show()
    {
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("the tab was not shown");
        view->sync();
    }

    // The grid's scrolling content made exactly that wide.
    void setGridWidth(double width)
    {
        show();
        for (int attempt = 0; attempt < 4 && view->gridWidth() != width; ++attempt) {
            host.resize(host.width() + static_cast<int>(width - view->gridWidth()), host.height());
            QCoreApplication::processEvents();
        }
    }

    // The actions sent so far, once they have run.
    std::vector<FakeActions::Call> calls()
    {
        if (!testing::waitUntilIdle(session()))
            qWarning("the session stayed busy");
        testing::settle();
        return actions.calls();
    }

    void setFilter(PoolFilter filter)
    {
        view->pool().setFilter(std::move(filter));
        view->sync();
    }

    void setScope(PoolScope scope)
    {
        view->pool().setScope(scope);
        view->sync();
    }

    [[nodiscard]] std::vector<std::string> shownIDs()
    {
        std::vector<std::string> ids;
        for (const PoolItem& item : view->shown())
            ids.push_back(item.id);
        return ids;
    }
};

PoolFilter filterOf(bool favorites, bool friends, bool crops, const QString& year, const QString& place)
{
    PoolFilter filter;
    filter.favorites = favorites;
    filter.friends = friends;
    filter.crops = crops;
    filter.year = year;
    filter.place = place;
    return filter;
}

StudioSession::Job busyJob()
{
    StudioSession::Job job;
    job.busy = true;
    job.message = "Working…";
    return job;
}

QString text(const PhotoIDs& ids)
{
    QStringList names;
    for (const std::string& id : ids)
        names.push_back(QString::fromStdString(id));
    return names.join(',');
}

QString text(const std::optional<std::string>& id) { return id ? QString::fromStdString(*id) : QStringLiteral("none"); }

QString text(const JSON& payload) { return QString::fromStdString(payload.pythonCanonicalText()); }

// Every action name sent.
QStringList names(const std::vector<FakeActions::Call>& calls)
{
    QStringList sent;
    for (const auto& call : calls)
        sent.push_back(QString::fromStdString(call.action));
    return sent;
}

QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts.push_back(action->text() + (action->isEnabled() ? "" : " (disabled)"));
    return texts;
}

void pressKey(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &press);
}

}  // namespace

class CollectionViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void choosesPhotosWithClicksAndModifiers();
    void clicksOnTilesReachTheTab();
    void arrowKeysMoveTheCursorByColumns();
    void spaceAndReturnActOnTheCursorAndEmptyListsPassKeysOn();
    void whileTheSessionCannotEditTilesTakeNoClicksButKeysMove();
    void selectsAllThatIsShownOrDeselects();
    void contextMenuActsOnTheSelectionOrThePhoto();
    void tileButtonsAndDeleteKeysRemoveRestoreAndPutBack();
    void addMorePhotosAsksTheEngineForMore();
    void choosesTheHeaderLayoutByWidth();
    void headerFollowsTheWindowWidth();
    void statusLineChipsAndPlaceholders();
    void titleNamesTheSubject();
    void changingTheScopeKeepsTheCursorAndClearsTheSelection();
    void scrollsTheCursorIntoViewByTheLeastItCan();
    void isTheStudioWindowsPhotosTab();
    void looksForPlacesAgainWhenTheEndsOfTheListOrTheLibraryChange();
    void pictures();
};

void CollectionViewTest::initTestCase()
{
    Appearance::shared().setOverride(false);
    // English's catalogue gives the texts with a count their singular.
    installInterfaceLanguage("en");
}

void CollectionViewTest::cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }

void CollectionViewTest::choosesPhotosWithClicksAndModifiers()
{
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto shift = Qt::ShiftModifier;
    struct Click {
        const char* id;
        Qt::KeyboardModifiers modifiers;
    };
    const struct {
        const char* name;
        PoolScope scope;
        std::function<void(Tab&)> setup;
        std::vector<Click> clicks;
        PhotoIDs selection;
        std::optional<std::string> anchor;
        std::optional<std::string> focused;
    } cases[] = {
        {"plain click on a tile's photo", PoolScope::all, {}, {{"p2", {}}}, {"p2"}, "p2", "p2"},
        {"plain click on a photo off the mosaic", PoolScope::all, {}, {{"p4", {}}}, {"p4"}, "p4", "p4"},
        {"plain click twice in All", PoolScope::all, {}, {{"p2", {}}, {"p2", {}}}, {"p2"}, "p2", "p2"},
        {"Ctrl on two", PoolScope::all, {}, {{"p2", ctrl}, {"p4", ctrl}}, {"p2", "p4"}, "p4", std::nullopt},
        {"Ctrl twice on one", PoolScope::all, {}, {{"p2", ctrl}, {"p2", ctrl}}, {}, "p2", std::nullopt},
        {"Ctrl twice beside a focused photo", PoolScope::all, [](Tab& tab) { tab.session().focus("p1"); },
         {{"p3", ctrl}, {"p3", ctrl}}, {"p1"}, "p3", "p1"},
        {"Ctrl once beside a focused photo", PoolScope::all, [](Tab& tab) { tab.session().focus("p1"); },
         {{"p3", ctrl}}, {"p1", "p3"}, "p3", std::nullopt},
        {"Shift without an anchor or focus", PoolScope::all, {}, {{"p3", shift}}, {"p3"}, "p3", "p3"},
        {"Shift from the anchor", PoolScope::all, {}, {{"p2", {}}, {"p5", shift}}, {"p2", "p3", "p4", "p5"}, "p2",
         std::nullopt},
        {"Shift backwards from the anchor", PoolScope::all, {}, {{"p5", {}}, {"p3", shift}}, {"p3", "p4", "p5"}, "p5",
         std::nullopt},
        {"Shift adds to the selection", PoolScope::all, {}, {{"p1", ctrl}, {"p7", ctrl}, {"p5", shift}},
         {"p1", "p5", "p6", "p7"}, "p7", std::nullopt},
        {"Shift from the focused photo", PoolScope::all, [](Tab& tab) { tab.session().focus("p6"); },
         {{"p8", shift}}, {"p6", "p7", "p8"}, std::nullopt, std::nullopt},
        {"Shift whose anchor is filtered out",
         PoolScope::all,
         [](Tab& tab) {
             tab.view->click("p1", tab.view->shown(), {});
             tab.setFilter(filterOf(true, false, false, "", ""));
         },
         {{"p4", shift}}, {"p4"}, "p4", "p4"},
        {"Removed: a click selects without focus", PoolScope::removed, {}, {{"r1", {}}}, {"r1"}, "r1", std::nullopt},
        {"Removed: the only selected photo again", PoolScope::removed, {}, {{"r1", {}}, {"r1", {}}}, {}, "r1",
         std::nullopt},
        {"Removed: Ctrl on two", PoolScope::removed, {}, {{"r1", ctrl}, {"r2", ctrl}}, {"r1", "r2"}, "r2", std::nullopt},
        {"Left out: a click selects without focus", PoolScope::leftOut, {}, {{"l2", {}}}, {"l2"}, "l2", std::nullopt},
        {"Not in the mosaic: Shift over two", PoolScope::unused, {}, {{"p4", {}}, {"p6", shift}}, {"p4", "p6"}, "p4",
         std::nullopt},
    };
    for (const auto& c : cases) {
        Tab tab;
        tab.setScope(c.scope);
        if (c.setup)
            c.setup(tab);
        for (const Click& click : c.clicks) {
            tab.view->sync();
            tab.view->click(click.id, tab.view->shown(), click.modifiers);
        }
        QVERIFY2(tab.session().selection() == c.selection,
                 qPrintable(QString("%1: selection %2").arg(c.name, text(tab.session().selection()))));
        QVERIFY2(tab.view->anchor() == c.anchor, qPrintable(QString("%1: anchor %2").arg(c.name, text(tab.view->anchor()))));
        QVERIFY2(tab.view->cursor() == std::optional<std::string>(c.clicks.back().id), c.name);
        QVERIFY2(tab.session().focusedPhotoID() == c.focused,
                 qPrintable(QString("%1: focus %2").arg(c.name, text(tab.session().focusedPhotoID()))));
        QVERIFY2(tab.view->gridFocused(), c.name);
        // A photo on a tile is focused as the tile, another for review.
        if (c.focused)
            QVERIFY2(tab.session().selectedSlot().has_value() == (*c.focused != "p4" && *c.focused != "p6"), c.name);
    }
}

void CollectionViewTest::clicksOnTilesReachTheTab()
{
    Tab tab;
    tab.show();
    PoolTileGrid& grid = tab.view->grid();
    const auto at = [&](const char* id) {
        return grid.tileGeometry(*grid.tiles().row(id)).thumbnail.center().toPoint();
    };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at("p2"));
    QCOMPARE(text(tab.session().selection()), QString("p2"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, at("p4"));
    QCOMPARE(text(tab.session().selection()), QString("p2,p3,p4"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, at("p3"));
    QCOMPARE(text(tab.session().selection()), QString("p2,p4"));
    QCOMPARE(text(tab.view->cursor()), QString("p3"));
    // The cursor's tile shows the keyboard ring while the grid has the keyboard.
    tab.view->sync();
    QVERIFY(grid.tiles().tile(*grid.tiles().row("p3")).keyboard);
    QVERIFY(!grid.tiles().tile(*grid.tiles().row("p2")).keyboard);
}

void CollectionViewTest::arrowKeysMoveTheCursorByColumns()
{
    const struct {
        double width;
        int columns;
        std::vector<std::pair<Qt::Key, const char*>> keys;  // each key and where the cursor is after it
    } cases[] = {
        {174, 1, {{Qt::Key_Down, "p1"}, {Qt::Key_Down, "p2"}, {Qt::Key_Right, "p3"}, {Qt::Key_Up, "p2"},
                  {Qt::Key_Left, "p1"}, {Qt::Key_Up, "p1"}, {Qt::Key_Left, "p1"}}},
        {308, 2, {{Qt::Key_Right, "p1"}, {Qt::Key_Down, "p3"}, {Qt::Key_Down, "p5"}, {Qt::Key_Right, "p6"},
                  {Qt::Key_Up, "p4"}, {Qt::Key_Up, "p2"}, {Qt::Key_Up, "p1"}}},
        {442, 3, {{Qt::Key_Up, "p1"}, {Qt::Key_Down, "p4"}, {Qt::Key_Down, "p7"}, {Qt::Key_Down, "p8"},
                  {Qt::Key_Right, "p8"}, {Qt::Key_Up, "p5"}, {Qt::Key_Left, "p4"}}},
    };
    for (const auto& c : cases) {
        Tab tab;
        tab.setGridWidth(c.width);
        QCOMPARE(tab.view->gridWidth(), c.width);
        QCOMPARE(tab.view->columns(), c.columns);
        QCOMPARE(CollectionView::columns(c.width), c.columns);
        // The cells lie as many to a row as the keys count with.
        PoolTileGrid& grid = tab.view->grid();
        QCOMPARE(grid.tileGeometry(c.columns - 1).tile.top(), grid.tileGeometry(0).tile.top());
        QVERIFY(grid.tileGeometry(c.columns).tile.top() > grid.tileGeometry(0).tile.top());
        for (const auto& [key, expected] : c.keys) {
            pressKey(grid, key);
            QVERIFY2(tab.view->cursor() == std::optional<std::string>(expected),
                     qPrintable(QString("%1 columns, key %2: cursor %3, not %4")
                                    .arg(c.columns)
                                    .arg(key)
                                    .arg(text(tab.view->cursor()), expected)));
            // Without Shift the selection is the cursor, and nothing was in focus to follow it.
            QCOMPARE(text(tab.session().selection()), QString(expected));
            QCOMPARE(tab.view->anchor(), std::optional<std::string>(expected));
            QVERIFY(!tab.session().focusedPhotoID());
        }
    }

    // With a photo in focus the drawer follows the cursor; Shift-arrows replace the selection by the range
    // from the anchor and take the focus away.
    Tab tab;
    tab.setGridWidth(442);
    tab.view->click("p2", tab.view->shown(), {});
    QCOMPARE(text(tab.session().focusedPhotoID()), QString("p2"));
    PoolTileGrid& grid = tab.view->grid();
    pressKey(grid, Qt::Key_Right);
    QCOMPARE(text(tab.session().focusedPhotoID()), QString("p3"));
    QCOMPARE(text(tab.session().selection()), QString("p3"));
    pressKey(grid, Qt::Key_Right, Qt::ShiftModifier);
    pressKey(grid, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(text(tab.view->cursor()), QString("p7"));
    QCOMPARE(text(tab.session().selection()), QString("p3,p4,p5,p6,p7"));
    QVERIFY(!tab.session().focusedPhotoID());
    pressKey(grid, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(text(tab.session().selection()), QString("p3,p4"));
    QCOMPARE(text(tab.view->anchor()), QString("p3"));
    // Shift-arrow without an anchor starts the range where the cursor was, and anchors it there.
    tab.view->pool().setAnchor(std::nullopt);
    tab.view->setCursor("p5");
    pressKey(grid, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(text(tab.session().selection()), QString("p4,p5"));
    QCOMPARE(text(tab.view->anchor()), QString("p5"));
    // A cursor that is not listed starts again from the first photo.
    tab.view->setCursor("gone");
    tab.view->pool().setAnchor(std::nullopt);
    tab.session().clearSelection();
    pressKey(grid, Qt::Key_Down);
    QCOMPARE(text(tab.view->cursor()), QString("p1"));
}

void CollectionViewTest::spaceAndReturnActOnTheCursorAndEmptyListsPassKeysOn()
{
    Tab tab;
    tab.show();
    PoolTileGrid& grid = tab.view->grid();
    // Without a cursor the first photo is the target.
    pressKey(grid, Qt::Key_Space);
    QCOMPARE(text(tab.view->cursor()), QString("p1"));
    QCOMPARE(text(tab.session().selection()), QString("p1"));
    QCOMPARE(text(tab.session().focusedPhotoID()), QString("p1"));
    tab.view->setCursor("p3");
    pressKey(grid, Qt::Key_Space);
    QCOMPARE(text(tab.session().selection()), QString("p1,p3"));
    QVERIFY(!tab.session().focusedPhotoID());
    pressKey(grid, Qt::Key_Return);
    QCOMPARE(text(tab.session().selection()), QString("p3"));
    QCOMPARE(text(tab.session().focusedPhotoID()), QString("p3"));
    QVERIFY(tab.host.keys.empty());

    // Nothing listed: the keys pass on to the window.
    tab.setFilter(filterOf(false, false, false, "1999", ""));
    QVERIFY(tab.view->shown().empty());
    QVERIFY(!tab.view->keyPress(Qt::Key_Space, tab.view->shown()));
    tab.view->setCursor(std::nullopt);
    pressKey(grid, Qt::Key_Space);
    pressKey(grid, Qt::Key_Return);
    pressKey(grid, Qt::Key_Down);
    pressKey(grid, Qt::Key_A);
    QCOMPARE(tab.host.keys, (std::vector<int>{Qt::Key_Space, Qt::Key_Return, Qt::Key_Down, Qt::Key_A}));
    QVERIFY(!tab.view->cursor());
}

void CollectionViewTest::whileTheSessionCannotEditTilesTakeNoClicksButKeysMove()
{
    Tab tab;
    tab.show();
    tab.session().setJob(busyJob());
    tab.view->sync();
    PoolTileGrid& grid = tab.view->grid();
    const int row = *grid.tiles().row("p2");
    QVERIFY(!grid.tiles().tile(row).clickable);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.tileGeometry(row).thumbnail.center().toPoint());
    QVERIFY(tab.session().selection().empty());
    // Removing a photo still works: the removal waits for the job.
    QVERIFY(grid.tiles().tile(row).actionEnabled);
    QVERIFY(!tab.view->selectAllButton().isEnabled());
    QVERIFY(!tab.view->addMoreButton().isEnabled());
    pressKey(grid, Qt::Key_Right);
    pressKey(grid, Qt::Key_Right);
    QCOMPARE(text(tab.view->cursor()), QString("p2"));
    QCOMPARE(text(tab.session().selection()), QString("p2"));
    pressKey(grid, Qt::Key_Space);
    QCOMPARE(text(tab.session().selection()), QString());
    // The focus is the session's to give, and it gives none now.
    pressKey(grid, Qt::Key_Return);
    QCOMPARE(text(tab.session().selection()), QString("p2"));
    QVERIFY(!tab.session().focusedPhotoID());
    tab.setScope(PoolScope::removed);
    QVERIFY(!grid.tiles().tile(0).actionEnabled);
}

void CollectionViewTest::selectsAllThatIsShownOrDeselects()
{
    Tab tab;
    tab.show();
    QCOMPARE(tab.view->selectAllButton().text(), QString("Select all"));
    QVERIFY(tab.view->selectAllAction().isEnabled());
    QVERIFY(!tab.view->deselectAction().isEnabled());
    QCOMPARE(tab.view->selectAllButton().toolTip(), QString("Ctrl-click or Shift-click photos to choose several"));
    tab.session().focus("p1");
    tab.setFilter(filterOf(true, false, false, "", ""));
    tab.view->selectAllButton().click();
    QCOMPARE(text(tab.session().selection()), QString("p2,p4,p6"));
    QVERIFY(!tab.session().focusedPhotoID());
    tab.view->sync();
    QCOMPARE(tab.view->selectAllButton().text(), QString("Deselect"));
    QVERIFY(!tab.view->selectAllAction().isEnabled());
    QVERIFY(tab.view->deselectAction().isEnabled());
    tab.view->deselectAction().trigger();
    QVERIFY(tab.session().selection().empty());
    tab.view->sync();
    QCOMPARE(tab.view->selectAllButton().text(), QString("Select all"));
    // The shortcut selects too.
    tab.view->selectAllAction().trigger();
    QCOMPARE(text(tab.session().selection()), QString("p2,p4,p6"));
    // One photo that is no manifest photo shows the selection panel: the button deselects.
    tab.setScope(PoolScope::removed);
    tab.session().setSelection({"r1"});
    tab.view->sync();
    QCOMPARE(tab.view->selectAllButton().text(), QString("Deselect"));

    // Disabled while the session cannot edit, and with nothing listed.
    tab.session().setJob(busyJob());
    tab.view->sync();
    QVERIFY(!tab.view->selectAllButton().isEnabled());
    QVERIFY(!tab.view->selectAllAction().isEnabled() && !tab.view->deselectAction().isEnabled());
    tab.view->selectAll();
    QCOMPARE(text(tab.session().selection()), QString("r1"));
    tab.session().setJob({});
    tab.setFilter(filterOf(false, false, false, "1999", ""));
    QVERIFY(!tab.view->selectAllButton().isEnabled());
}

void CollectionViewTest::contextMenuActsOnTheSelectionOrThePhoto()
{
    {
        Tab tab;
        tab.session().setSelection({"p2", "p4", "p6"});
        std::unique_ptr<QMenu> inside(tab.view->contextMenu("p4", tab.view->mosaicIDs(), nullptr));
        QCOMPARE(actionTexts(*inside), (QStringList{"Add 2 photos to the mosaic", "Remove 3 photos"}));
        std::unique_ptr<QMenu> outside(tab.view->contextMenu("p7", tab.view->mosaicIDs(), nullptr));
        QCOMPARE(actionTexts(*outside), (QStringList{"Add 1 photo to the mosaic", "Remove 1 photo"}));
        std::unique_ptr<QMenu> onTile(tab.view->contextMenu("p1", tab.view->mosaicIDs(), nullptr));
        QCOMPARE(actionTexts(*onTile), (QStringList{"Add 0 photos to the mosaic (disabled)", "Remove 1 photo"}));
        inside->actions().at(0)->trigger();
        auto calls = tab.calls();
        QCOMPARE(names(calls), QStringList{"add-photos"});
        QCOMPARE(text(calls[0].payload), QString(R"({"ids": ["p4", "p6"], "layout_id": "run-1"})"));
        tab.session().setSelection({"p2", "p4", "p6"});
        inside->actions().at(1)->trigger();
        QVERIFY(tab.session().selection().empty());
        calls = tab.calls();
        QCOMPARE(names(calls), (QStringList{"add-photos", "remove-photos"}));
        QCOMPARE(text(calls[1].payload), QString(R"({"ids": ["p2", "p4", "p6"], "layout_id": "run-1"})"));

        // While the session cannot edit, adding is disabled; removing waits for the job.
        tab.session().setJob(busyJob());
        std::unique_ptr<QMenu> busy(tab.view->contextMenu("p7", tab.view->mosaicIDs(), nullptr));
        QCOMPARE(actionTexts(*busy), (QStringList{"Add 1 photo to the mosaic (disabled)", "Remove 1 photo"}));
        tab.session().setJob({});
    }
    {
        // The grid opens the menu of the tile under the pointer, or from the menu key that of the cursor's.
        Tab tab;
        tab.show();
        PoolTileGrid& grid = tab.view->grid();
        const auto shownMenu = [&]() -> QMenu* {
            for (QMenu* menu : tab.view->findChildren<QMenu*>())
                if (menu->isVisible())
                    return menu;
            return nullptr;
        };
        const QPoint overP6 = grid.tileGeometry(*grid.tiles().row("p6")).thumbnail.center().toPoint();
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, overP6, grid.viewport()->mapToGlobal(overP6));
        QCoreApplication::sendEvent(grid.viewport(), &byMouse);
        QMenu* menu = shownMenu();
        QVERIFY(menu != nullptr);
        QCOMPARE(actionTexts(*menu), (QStringList{"Add 1 photo to the mosaic", "Remove 1 photo"}));
        menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tab.view->setCursor("p3");
        QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(), grid.viewport()->mapToGlobal(QPoint()));
        QCoreApplication::sendEvent(grid.viewport(), &byKey);
        menu = shownMenu();
        QVERIFY(menu != nullptr);
        QCOMPARE(actionTexts(*menu), (QStringList{"Add 0 photos to the mosaic (disabled)", "Remove 1 photo"}));
        menu->close();
    }
    {
        Tab tab;
        tab.setScope(PoolScope::removed);
        tab.session().setSelection({"r1", "r2"});
        std::unique_ptr<QMenu> menu(tab.view->contextMenu("r2", tab.view->mosaicIDs(), nullptr));
        QCOMPARE(actionTexts(*menu), QStringList{"Restore 2 photos"});
        menu->actions().at(0)->trigger();
        const auto calls = tab.calls();
        QCOMPARE(names(calls), QStringList{"restore-photos"});
        QCOMPARE(text(calls[0].payload), QString(R"({"ids": ["r1", "r2"]})"));
        tab.session().setSelection({"r1", "r2"});
        tab.session().setJob(busyJob());
        std::unique_ptr<QMenu> busy(tab.view->contextMenu("r1", tab.view->mosaicIDs(), nullptr));
        QCOMPARE(actionTexts(*busy), QStringList{"Restore 2 photos (disabled)"});
    }
    {
        Tab tab;
        tab.setScope(PoolScope::leftOut);
        tab.session().setSelection({"l1", "l2"});
        std::unique_ptr<QMenu> menu(tab.view->contextMenu("l3", tab.view->mosaicIDs(), nullptr));
        QCOMPARE(actionTexts(*menu), QStringList{"Put 1 photo back"});
        menu->actions().at(0)->trigger();
        const auto calls = tab.calls();
        QCOMPARE(names(calls), QStringList{"put-back"});
        QCOMPARE(text(calls[0].payload), QString(R"({"ids": ["l3"]})"));
    }
}

void CollectionViewTest::tileButtonsAndDeleteKeysRemoveRestoreAndPutBack()
{
    // Each tile's button, through the grid.
    const struct {
        PoolScope scope;
        const char* id;
        const char* action;
    } buttons[] = {{PoolScope::all, "p4", "remove-photos"}, {PoolScope::removed, "r2", "restore-photos"},
                   {PoolScope::leftOut, "l4", "put-back"}};
    for (const auto& b : buttons) {
        Tab tab;
        tab.setScope(b.scope);
        tab.show();
        PoolTileGrid& grid = tab.view->grid();
        const int row = *grid.tiles().row(b.id);
        // The button shows under the pointer.
        const PoolTile::Geometry geometry = grid.tileGeometry(row);
        QMouseEvent move(QEvent::MouseMove, geometry.thumbnail.center(), grid.viewport()->mapToGlobal(geometry.thumbnail.center()),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid.viewport(), &move);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, geometry.action.center().toPoint());
        QCOMPARE(names(tab.calls()), QStringList{b.action});
    }

    // The Delete keys in each scope: the selection, else the photo in focus; nothing in Removed and Left
    // out.
    const struct {
        PoolScope scope;
        PhotoIDs selection;
        std::optional<std::string> focus;
        PhotoIDs targets;
    } keys[] = {
        {PoolScope::all, {"p2", "p4"}, std::nullopt, {"p2", "p4"}},
        {PoolScope::all, {}, "p5", {"p5"}},
        {PoolScope::all, {}, std::nullopt, {}},
        {PoolScope::used, {"p1"}, "p3", {"p1"}},
        {PoolScope::unused, {}, "p6", {"p6"}},
        {PoolScope::removed, {"r1"}, std::nullopt, {}},
        {PoolScope::leftOut, {"l1"}, std::nullopt, {}},
    };
    for (const auto& k : keys) {
        Tab tab;
        tab.setScope(k.scope);
        if (k.focus)
            tab.session().focus(*k.focus);
        if (!k.selection.empty())
            tab.session().setSelection(k.selection);
        tab.view->sync();
        const QString name = k.scope.label() + ": " + text(k.selection);
        QVERIFY2(tab.view->deleteKeyTargets() == k.targets, qPrintable(name));
        for (QAction* button : tab.view->deleteKeyButtons())
            QVERIFY2(button->isEnabled() == !k.targets.empty(), qPrintable(name));
        QCOMPARE(tab.view->deleteKeyButtons()[0]->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
        QCOMPARE(tab.view->deleteKeyButtons()[1]->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Backspace)}));
        tab.view->deleteKeyButtons()[1]->trigger();
        const auto calls = tab.calls();
        if (k.targets.empty()) {
            QVERIFY2(calls.empty(), qPrintable(name));
            continue;
        }
        QCOMPARE(names(calls), QStringList{"remove-photos"});
        JSON::Array ids;
        for (const std::string& id : k.targets)
            ids.emplace_back(id);
        QCOMPARE(text(*calls[0].payload.find("ids")), text(JSON(std::move(ids))));
        QVERIFY(tab.session().selection().empty());
        QVERIFY(!tab.session().focusedPhotoID());
    }

    // The key itself, while the tab's window is active.
    Tab tab;
    tab.show();
    QApplication::setActiveWindow(&tab.host);
    if (!QTest::qWaitForWindowActive(&tab.host))
        QSKIP("the window cannot be made active here");
    tab.view->grid().setFocus();
    tab.session().setSelection({"p7"});
    tab.view->sync();
    QTest::keyClick(&tab.view->grid(), Qt::Key_Backspace);
    QCOMPARE(names(tab.calls()), QStringList{"remove-photos"});
}

void CollectionViewTest::addMorePhotosAsksTheEngineForMore()
{
    Tab tab;
    tab.show();
    QVERIFY(tab.view->addMoreButton().isVisible());
    QVERIFY(tab.view->addMoreButton().isEnabled());
    tab.view->addMoreButton().click();
    const auto calls = tab.calls();
    QCOMPARE(names(calls), QStringList{"expand"});
    QCOMPARE(text(calls[0].payload), QString("{}"));
    // Disabled while an edit runs.
    tab.actions.held = true;
    FakeActions held;
    tab.session().setJob(busyJob());
    tab.view->sync();
    QVERIFY(!tab.view->addMoreButton().isEnabled());
    tab.view->addMorePhotos();
    tab.session().setJob({});
    QCOMPARE(tab.actions.calls().size(), std::size_t{1});
    // Missing in Removed and Left out.
    for (const PoolScope scope : {PoolScope::used, PoolScope::unused, PoolScope::removed, PoolScope::leftOut}) {
        tab.setScope(scope);
        const bool offered = scope == PoolScope::used || scope == PoolScope::unused;
        QVERIFY2(tab.view->addMoreButton().isVisible() == offered, qPrintable(scope.label()));
    }
}

void CollectionViewTest::choosesTheHeaderLayoutByWidth()
{
    using Layout = CollectionView::HeaderLayout;
    const CollectionView::HeaderNeeds needs{400, 150, 300};
    const struct {
        CollectionView::HeaderNeeds needs;
        double width;
        Layout layout;
    } cases[] = {
        {{}, 100, Layout::segmentedOneRow},        // nothing measured yet
        {needs, 0, Layout::segmentedOneRow},       // no width yet
        {needs, 728, Layout::segmentedOneRow},     // 400 + 28 + 300
        {needs, 727, Layout::segmentedTwoRows},
        {needs, 400, Layout::segmentedTwoRows},    // the wider of 400 and 318
        {needs, 399, Layout::menuTwoRows},         // 150 + 28 + 300 > 399
        {needs, 478, Layout::segmentedTwoRows},
        {{300, 150, 400}, 418, Layout::segmentedTwoRows},
        {{300, 150, 400}, 417, Layout::menuTwoRows},  // 150 + 28 + 400 > 417
        {{500, 150, 200}, 378, Layout::menuOneRow},
        {{500, 150, 200}, 377, Layout::menuTwoRows},
    };
    for (const auto& c : cases)
        QVERIFY2(CollectionView::headerLayout(c.needs, c.width) == c.layout,
                 qPrintable(QString("%1/%2/%3 at %4").arg(c.needs.segmented).arg(c.needs.menu).arg(c.needs.tools).arg(c.width)));

    // Columns and tile widths: 124 to 240 points, 10 apart, 20 of padding either side.
    QCOMPARE(CollectionView::columns(0), 1);
    QCOMPARE(CollectionView::columns(297), 1);
    QCOMPARE(CollectionView::columns(298), 2);
    QCOMPARE(CollectionView::tileWidth(308), 128.0);
    QCOMPARE(CollectionView::tileWidth(174), 133.0);
    QCOMPARE(CollectionView::tileWidth(1000), 128.0);  // 7 columns of 128, 10 apart
    QCOMPARE(CollectionView::tileWidth(297), 240.0);   // one column, no wider than 240
}

void CollectionViewTest::headerFollowsTheWindowWidth()
{
    using Layout = CollectionView::HeaderLayout;
    Tab tab;
    tab.show();
    const CollectionView::HeaderNeeds needs = tab.view->needs();
    QVERIFY(needs.segmented > needs.menu && needs.menu > 0 && needs.tools > 0);
    // The measured widths are the controls' own ideal widths.
    QCOMPARE(needs.segmented, double(tab.view->scopeSegments().sizeHint().width()));
    QCOMPARE(needs.menu, double(tab.view->scopeMenu().sizeHint().width()));
    const auto widthFor = [](double header) { return static_cast<int>(header + 2 * CollectionView::headerSidePadding); };
    // Narrowing the window passes every threshold; widening comes back the same way.
    const int oneRow = widthFor(needs.segmented + 28 + needs.tools);
    const int segmentedRows = widthFor(std::max(needs.segmented, needs.tools + 18));
    const int menuRow = widthFor(needs.menu + 28 + needs.tools);
    struct Step {
        int width;
        Layout layout;
    };
    std::vector<Step> steps;
    for (const int width : {oneRow, oneRow - 1, segmentedRows, segmentedRows - 1, menuRow, menuRow - 1, 240})
        steps.push_back({width, CollectionView::headerLayout(needs, width - 2 * CollectionView::headerSidePadding)});
    for (const int width : {menuRow, segmentedRows, oneRow})
        steps.push_back({width, CollectionView::headerLayout(needs, width - 2 * CollectionView::headerSidePadding)});
    QCOMPARE(steps[0].layout, Layout::segmentedOneRow);
    QCOMPARE(steps[1].layout, Layout::segmentedTwoRows);
    QCOMPARE(steps[6].layout, Layout::menuTwoRows);
    QCOMPARE(steps.back().layout, Layout::segmentedOneRow);
    int oneRowHeight = 0;
    for (const Step& s : steps) {
        tab.host.resize(s.width, 640);
        QCoreApplication::processEvents();
        QCOMPARE(tab.view->width(), s.width);
        QVERIFY2(tab.view->headerLayout() == s.layout,
                 qPrintable(QString("%1: %2 (needs %3 %4 %5, header %6)")
                                .arg(s.width)
                                .arg(int(tab.view->headerLayout()))
                                .arg(tab.view->needs().segmented)
                                .arg(tab.view->needs().menu)
                                .arg(tab.view->needs().tools)
                                .arg(tab.view->headerWidth())));
        const bool segmented = s.layout == Layout::segmentedOneRow || s.layout == Layout::segmentedTwoRows;
        QCOMPARE(tab.view->scopeSegments().isVisible(), segmented);
        QCOMPARE(tab.view->scopeMenu().isVisible(), !segmented);
        const bool twoRows = s.layout == Layout::segmentedTwoRows || s.layout == Layout::menuTwoRows;
        const QWidget& picker = segmented ? static_cast<QWidget&>(tab.view->scopeSegments()) : tab.view->scopeMenu();
        const QRect pickerAt(picker.mapTo(tab.view, QPoint(0, 0)), picker.size());
        const QWidget& filter = tab.view->filterButton();
        const QRect filterAt(filter.mapTo(tab.view, QPoint(0, 0)), filter.size());
        QVERIFY2((filterAt.top() > pickerAt.bottom()) == twoRows, qPrintable(QString::number(s.width)));
        // The select-all button ends the row at the padding.
        const QWidget& selectAll = tab.view->selectAllButton();
        QCOMPARE(selectAll.mapTo(tab.view, QPoint(selectAll.width(), 0)).x(),
                 s.width - static_cast<int>(CollectionView::headerSidePadding));
        if (s.layout == Layout::segmentedOneRow)
            oneRowHeight = tab.view->grid().mapTo(tab.view, QPoint()).y();
        else if (twoRows)
            QVERIFY2(tab.view->grid().mapTo(tab.view, QPoint()).y() > oneRowHeight,
                     qPrintable(QString("%1 %2 %3").arg(tab.view->grid().mapTo(tab.view, QPoint()).y()).arg(oneRowHeight).arg(tab.view->findChild<QWidget*>("collectionControls")->height())));
    }
}

void CollectionViewTest::statusLineChipsAndPlaceholders()
{
    Tab tab;
    tab.show();
    // The status line per scope.
    const struct {
        PoolScope scope;
        QString status;
    } lines[] = {
        {PoolScope::all, "4 of 8 in the mosaic · Ctrl-click or Shift-click to choose several"},
        {PoolScope::used, "4 of 8 in the mosaic · Ctrl-click or Shift-click to choose several"},
        {PoolScope::unused, "4 of 8 in the mosaic · Ctrl-click or Shift-click to choose several"},
        {PoolScope::removed, "Removed photos are out of the mosaic and its choices. The Photos library stays untouched."},
        {PoolScope::leftOut, "5 left out on the Photos library’s judgement: 1 screenshot, 2 blurred, 1 burst leftover. "
                             "Favorites are never left out. Put any back with a click; it joins the collection, ready to "
                             "add to the mosaic."},
    };
    for (const auto& l : lines) {
        tab.setScope(l.scope);
        QCOMPARE(tab.view->statusLabel().text(), l.status);
        QVERIFY(tab.view->statusLabel().isVisible());
        QVERIFY(!tab.view->filterSummaryRow().isVisible());
    }
    QCOMPARE(tab.view->scopeSegments().count(), 5);
    QCOMPARE(tab.view->scopeSegments().segment(0).text(), QString("All (8)"));
    QCOMPARE(tab.view->scopeSegments().segment(1).text(), QString("In the mosaic (4)"));
    QCOMPARE(tab.view->scopeSegments().segment(3).text(), QString("Removed (2)"));
    QCOMPARE(tab.view->scopeSegments().segment(4).text(), QString("Left out (5)"));
    QCOMPARE(tab.view->scopeSegments().chosen(), 4);
    QCOMPARE(tab.view->scopeMenu().currentText(), QString("Left out (5)"));

    // Left-out summaries: every entry counted, phrases for the known codes only, in their order.
    const struct {
        std::vector<const char*> reasons;  // "" for an entry without a reason
        QString phrases;
    } summaries[] = {
        {{"panorama", "burst", "burst", "screenshot"}, "4 left out on the Photos library’s judgement: 1 screenshot, 2 burst leftovers, 1 panorama."},
        {{"", "odd"}, "2 left out on the Photos library’s judgement: ."},
        {{"blurred"}, "1 left out on the Photos library’s judgement: 1 blurred."},
    };
    for (const auto& s : summaries) {
        JSON::Array entries;
        for (const char* reason : s.reasons)
            entries.push_back(*reason != '\0' ? JSON::object({{"id", "x"}, {"reason", reason}}) : JSON::object({{"id", "x"}}));
        const QString summary = CollectionView::leftOutSummary(JSON::object({{"left_out", JSON(std::move(entries))}}));
        QVERIFY2(summary.startsWith(s.phrases + " Favorites are never left out."), qPrintable(summary));
    }
    QCOMPARE(CollectionView::leftOutPhrase("panorama", 3), QString("3 panoramas"));
    QVERIFY(CollectionView::leftOutPhrase("odd", 3).isEmpty());

    // Chips while a filter is active, each taking its filter away; "Clear filters" takes them all.
    tab.setScope(PoolScope::all);
    tab.setFilter(filterOf(true, false, true, "2020", "Utrecht"));
    QVERIFY(!tab.view->statusLabel().isVisible());
    QVERIFY(tab.view->filterSummaryRow().isVisible());
    QCOMPARE(tab.view->filterSummaryLabel().text(), QString("Showing 0 of 8"));
    QStringList chipTexts;
    for (const FilterChip* chip : tab.view->chips())
        chipTexts.push_back(chip->label());
    QCOMPARE(chipTexts, (QStringList{"Favorites", "Crops to check", "2020", "Utrecht"}));
    QCOMPARE(tab.view->chips().front()->toolTip(), QString("Remove this filter"));
    QCOMPARE(&tab.view->shownContent(), &tab.view->noMatches());
    tab.view->chips().at(1)->click();
    QCoreApplication::processEvents();
    tab.view->sync();
    QCOMPARE(tab.view->pool().filter(), (filterOf(true, false, false, "2020", "Utrecht")));
    tab.view->removeChip(CollectionView::Chip::Kind::favorites);
    tab.view->sync();
    QCOMPARE(tab.view->filterSummaryLabel().text(), QString("Showing 1 of 8"));
    QCOMPARE(&tab.view->shownContent(), static_cast<QWidget*>(&tab.view->grid()));
    QCOMPARE(tab.view->chips().size(), std::size_t{2});
    tab.view->clearFiltersLink().click();
    tab.view->sync();
    QVERIFY(!tab.view->pool().filter().isActive());
    QVERIFY(tab.view->chips().empty());
    QVERIFY(tab.view->statusLabel().isVisible());

    // The filter menu: counts of the scope's whole list, the years, the places; "Clear filters" only
    // while filtering.
    tab.setFilter(filterOf(false, true, false, "", ""));
    tab.view->filterMenu().aboutToShow();
    QStringList menu;
    for (const QAction* action : tab.view->filterMenu().actions()) {
        if (action->isSeparator()) {
            menu.push_back("—");
            continue;
        }
        QString entry = action->text() + (action->isChecked() ? " ✓" : "");
        if (action->menu() != nullptr) {
            QStringList choices;
            for (const QAction* choice : action->menu()->actions())
                choices.push_back(choice->text() + (choice->isChecked() ? " ✓" : ""));
            entry += ": " + choices.join(", ");
        }
        menu.push_back(entry);
    }
    QCOMPARE(menu, (QStringList{"Favorites (3)", "From friends (1) ✓", "Crops to check (1)", "—",
                                "Year: Every year ✓, 2020 (4), 2019 (4)",
                                "Place: Every place ✓, Amsterdam (2), Utrecht (1)", "—", "Clear filters"}));
    tab.view->filterMenu().actions().at(4)->menu()->actions().at(1)->trigger();
    QCOMPARE(tab.view->pool().filter(), (filterOf(false, true, false, "2020", "")));
    tab.view->filterMenu().actions().at(0)->trigger();
    QCOMPARE(tab.view->pool().filter(), (filterOf(true, true, false, "2020", "")));
    // Place names are shown as written: an ampersand is no shortcut, markup no markup.
    {
        PoolProject project(manifest(), layout(), removed(),
                            {{"p1", {"Trinidad & <b>Tobago</b>", "Port of Spain, Trinidad & Tobago"}}});
        CollectionView view(project.session(), project.places());
        view.pool().setFilter(filterOf(false, false, false, "", "Trinidad & <b>Tobago</b>"));
        view.sync();
        QCOMPARE(view.chips().size(), std::size_t{1});
        QCOMPARE(view.chips().front()->label(), QString("Trinidad & <b>Tobago</b>"));
        QVERIFY(view.chips().front()->shortcut().isEmpty());
        QCOMPARE(view.filterSummaryLabel().textFormat(), Qt::PlainText);
        view.filterMenu().aboutToShow();
        const QMenu* placeMenu = view.filterMenu().actions().at(5)->menu();
        QVERIFY(placeMenu != nullptr);
        QCOMPARE(placeMenu->actions().at(1)->text(), QString("Trinidad && <b>Tobago</b> (1)"));
        QVERIFY(placeMenu->actions().at(1)->isChecked());
    }
    // Opened again, the menu is made anew: its old pickers go.
    tab.view->filterMenu().aboutToShow();
    tab.view->filterMenu().aboutToShow();
    QCOMPARE(tab.view->filterMenu().findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), qsizetype{2});
    // No place known in the scope: no place picker.
    tab.setFilter({});
    tab.setScope(PoolScope::removed);
    tab.view->filterMenu().aboutToShow();
    for (const QAction* action : tab.view->filterMenu().actions())
        QVERIFY(action->text() != "Place");

    // The placeholder of each scope when it lists nothing.
    const struct {
        PoolScope scope;
        const char* title;
        const char* detail;
    } empties[] = {
        {PoolScope::all, "Nothing here", "No photographs match this filter."},
        {PoolScope::used, "The mosaic is empty", "Recalculate the mosaic to fill it with photos."},
        {PoolScope::unused, "Every photo is in the mosaic", "Add more photos (above) for more to choose from."},
        {PoolScope::removed, "No removed photos",
         "The trash icon removes wrong matches from this project. The Photos library stays untouched."},
        {PoolScope::leftOut, "Nothing left out",
         "Screenshots, burst leftovers, panoramas and blurred photos that the Photos library marks would be listed "
         "here, each with a way back in."},
    };
    PoolProject empty(JSON::object({{"left_out", JSON::array()}}), JSON::object(), {}, {});
    setStudioPref(QString::fromLatin1(PhotoPool::scopePreference), "left_out");
    CollectionView view(empty.session(), empty.places());
    for (const auto& e : empties) {
        view.pool().setScope(e.scope);
        view.sync();
        QCOMPARE(&view.shownContent(), static_cast<QWidget*>(&view.placeholder()));
        QCOMPARE(view.placeholder().title(), QString(e.title));
        QCOMPARE(view.placeholder().detail(), QString(e.detail));
    }
    // A filter that matches nothing says so instead, with its chips.
    view.pool().setFilter(filterOf(true, false, false, "", ""));
    view.sync();
    QCOMPARE(&view.shownContent(), &view.noMatches());
    QCOMPARE(view.filterSummaryLabel().text(), QString("Showing 0 of 0"));
    QCOMPARE(view.chips().size(), std::size_t{1});
    auto* clear = view.noMatches().findChild<QPushButton*>("noMatchesClearFilters");
    QVERIFY(clear != nullptr);
    clear->click();
    view.sync();
    QVERIFY(!view.pool().filter().isActive());
}

void CollectionViewTest::titleNamesTheSubject()
{
    const struct {
        JSON subject;  // null: none
        const char* title;
        const char* help;
    } cases[] = {
        {JSON(), "Photos of Mila", "Adds up to 500 more local previews of Mila from the Photos library to choose from"},
        {JSON::object({{"kind", "person"}, {"persons", JSON::array({"u1"})}}), "Photos of Mila",
         "Adds up to 500 more local previews of Mila from the Photos library to choose from"},
        {JSON::object({{"kind", "album"}, {"album", "a1"}, {"title", "Summer"}}), "Photos in Mila",
         "Adds up to 500 more local previews from the album to choose from"},
    };
    for (const auto& c : cases) {
        JSON list = manifest();
        if (!c.subject.isNull())
            list.set("subject", c.subject);
        PoolProject project(list, layout());
        JSON settings = project.session().settings();
        // The name is shown as written, markup and all.
        settings.set("display_name", "Mila");
        settings.writePythonFile(project.root() / "data" / "project.json");
        project.session().reload();
        CollectionView view(project.session(), project.places());
        QCOMPARE(view.title(), QString(c.title));
        QCOMPARE(view.titleLabel().plainText(), QString(c.title));
        QCOMPARE(view.addMoreHelp(), QString(c.help));
    }
}

void CollectionViewTest::changingTheScopeKeepsTheCursorAndClearsTheSelection()
{
    Tab tab;
    tab.show();
    tab.view->click("p2", tab.view->shown(), {});
    tab.setFilter(filterOf(true, false, false, "", ""));
    tab.view->sortPicker().setCurrentIndex(1);
    emit tab.view->sortPicker().activated(1);
    QCOMPARE(tab.view->pool().sort(), PoolSort::newest);
    QCOMPARE(studioPref(QString::fromLatin1(PhotoPool::sortPreference)), std::optional<QString>("newest"));
    emit tab.view->scopeSegments().segmentChosen(3);
    tab.view->sync();
    QCOMPARE(tab.view->pool().scope(), PoolScope::removed);
    QCOMPARE(studioPref(QString::fromLatin1(PhotoPool::scopePreference)), std::optional<QString>("removed"));
    QVERIFY(tab.session().selection().empty());
    QVERIFY(!tab.session().focusedPhotoID());
    QVERIFY(!tab.view->anchor());
    QCOMPARE(text(tab.view->cursor()), QString("p2"));
    QVERIFY(tab.view->pool().filter().favorites);
    // The drop-down form chooses the same way.
    emit tab.view->scopeMenu().activated(0);
    QCOMPARE(tab.view->pool().scope(), PoolScope::all);
    // A cursor not listed matches no tile; the next arrow starts from the first photo shown, and space
    // acts on the first photo shown, never on the photo of another list.
    tab.setFilter({});
    tab.setScope(PoolScope::leftOut);
    QVERIFY(tab.view->keyPress(Qt::Key_Space, tab.view->shown()));
    QCOMPARE(text(tab.session().selection()), QString(tab.shownIDs().front().c_str()));
    tab.view->setCursor("p2");
    for (const PoolTile& tile : tab.view->grid().tiles().tiles())
        QVERIFY(!tile.keyboard);
    pressKey(tab.view->grid(), Qt::Key_Right);
    QCOMPARE(text(tab.view->cursor()), QString(tab.shownIDs().front().c_str()));
}

void CollectionViewTest::scrollsTheCursorIntoViewByTheLeastItCan()
{
    Tab tab(std::nullopt, 40);  // 48 photos
    tab.host.resize(600, 500);
    tab.setGridWidth(442);      // 3 columns
    PoolTileGrid& grid = tab.view->grid();
    QScrollBar& bar = *grid.verticalScrollBar();
    QCOMPARE(bar.value(), 0);
    const auto cellOf = [&](const std::string& id) { return grid.visualRect(grid.tiles().index(*grid.tiles().row(id))); };
    // Down until the cursor's cell leaves the bottom edge: the cell ends exactly at the edge.
    pressKey(grid, Qt::Key_Down);
    int steps = 0;
    while (bar.value() == 0 && steps++ < 20) {
        pressKey(grid, Qt::Key_Down);
        QTest::qWait(CollectionView::scrollMilliseconds + 60);
    }
    QVERIFY(bar.value() > 0);
    QCOMPARE(cellOf(*tab.view->cursor()).bottom() + 1, grid.viewport()->height());
    // Sideways in the same row: no scroll.
    const int kept = bar.value();
    pressKey(grid, Qt::Key_Left);
    QTest::qWait(CollectionView::scrollMilliseconds + 60);
    QCOMPARE(bar.value(), kept);
    // Up until the cursor leaves the top: the cell starts exactly at the edge.
    steps = 0;
    while (bar.value() == kept && steps++ < 20) {
        pressKey(grid, Qt::Key_Up);
        QTest::qWait(CollectionView::scrollMilliseconds + 60);
    }
    QCOMPARE(cellOf(*tab.view->cursor()).top(), 0);
}

void CollectionViewTest::isTheStudioWindowsPhotosTab()
{
    FakeActions actions;
    PoolProject project(manifest(), layout(), removed(), places(), actions.call());
    StudioViews views;
    registerPhotosTab(views);
    NativeStudioView window(project.session(), views);
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setTab(StudioTab::collection);
    QCoreApplication::processEvents();
    auto* tab = window.contentColumn().findChild<CollectionView*>();
    QVERIFY(tab != nullptr);
    QVERIFY(tab->isVisible());
    QCOMPARE(&tab->session(), &project.session());
    QCOMPARE(tab->grid().tiles().rowCount(), 8);
    // The grid has the keyboard when the tab comes on screen; no tile shows the ring before a key.
    QVERIFY(tab->gridFocused());
    for (const PoolTile& tile : tab->grid().tiles().tiles())
        QVERIFY(!tile.keyboard);
    // The shared table the application fills.
    registerPhotosTab();
    QVERIFY(bool(StudioViews::shared().collection));
}

void CollectionViewTest::looksForPlacesAgainWhenTheEndsOfTheListOrTheLibraryChange()
{
    // The tab on screen, its places found for the photos as they are.
    Tab tab;
    tab.show();
    PhotoPlaces& places = tab.project.places();
    const std::string first = places.loaded();
    QVERIFY(first.starts_with(std::string(testing::poolLibrary) + ":"));

    // Each change keeps the number of the project's photos.
    const auto renamed = [](JSON document, const std::string& from, const std::string& to) {
        JSON::Array photos;
        for (const JSON& record : *document.find("photos")->asArray())
            photos.push_back(record);
        for (JSON& record : photos)
            if (stringMember(record, "id") == from)
                record.set("id", to);
        document.set("photos", JSON(std::move(photos)));
        return document;
    };
    JSON other = manifest();
    other.set("library", "/Photos/Other.photoslibrary");
    const struct {
        const char* name;
        JSON manifest;
        bool searched;
    } cases[] = {
        {"another first photo", renamed(manifest(), "p1", "p0"), true},
        {"another library", other, true},
        // Inside the list, away from its ends: the places of the photos at its ends stand.
        {"a photo in the middle replaced", renamed(other, "p4", "p9"), false},
        {"the middle photo back", other, false},
        {"the photos as they were", manifest(), true},
    };
    std::string before = first;
    for (const auto& c : cases) {
        JSON written = c.manifest;
        if (written.find("library") == nullptr)
            written.set("library", testing::poolLibrary);
        written.writePythonFile(tab.project.root() / "data" / "manifest.json");
        tab.session().reload();
        QCoreApplication::processEvents();
        QVERIFY2((places.loaded() != before) == c.searched, c.name);
        before = places.loaded();
    }
    QCOMPARE(places.loaded(), first);
}

void CollectionViewTest::pictures()
{
    // The sample project's photos as the thumbnails of the fixture's photos and many more.
    const fs::path sample = appResourcesFolder() / "Sample" / "Wrenna.rirazovar" / "data" / "tiles";
    std::vector<fs::path> images;
    if (fs::is_directory(sample))
        for (const auto& entry : fs::directory_iterator(sample))
            images.push_back(entry.path());
    std::sort(images.begin(), images.end());
    const auto thumbnails = [&](Tab& tab) {
        std::size_t next = 0;
        for (const JSON& record : tab.session().allPhotos()) {
            if (images.empty())
                break;
            const std::string id = *record.find("id")->asString();
            fs::copy_file(images[next++ % images.size()], tab.project.root() / "data" / "thumbs" / (id + ".jpg"),
                          fs::copy_options::overwrite_existing);
        }
    };
    const auto settle = [](Tab& tab) {
        tab.view->sync();
        QTest::qWait(50);
        testing::waitForPool();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    const auto nameIt = [](Tab& tab) {
        JSON settings = tab.session().settings();
        settings.set("display_name", "Wrenna");
        settings.writePythonFile(tab.project.root() / "data" / "project.json");
        tab.session().reload();
    };

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString suffix = dark ? "-dark" : "-light";
        // The studio window's colours, as the application sets them.
        const auto paper = [dark](QWidget& widget) {
            widget.setPalette(studioPalette(dark));
            widget.setAutoFillBackground(true);
        };
        {
            Tab tab(std::nullopt, 16);
            nameIt(tab);
            thumbnails(tab);
            tab.host.resize(1000, 720);
            paper(tab.host);
            tab.show();
            tab.view->click("p2", tab.view->shown(), {});
            tab.view->click("p5", tab.view->shown(), Qt::ShiftModifier);
            tab.view->click("p7", tab.view->shown(), Qt::ControlModifier);
            settle(tab);
            testing::saveScreenshot(tab.host, "collection-all" + suffix);
        }
        {
            Tab tab;
            nameIt(tab);
            thumbnails(tab);
            tab.host.resize(1000, 560);
            paper(tab.host);
            tab.show();
            tab.setFilter(filterOf(true, false, false, "2019", ""));
            settle(tab);
            testing::saveScreenshot(tab.host, "collection-filtered" + suffix);
        }
        {
            Tab tab("left_out");
            nameIt(tab);
            tab.host.resize(1000, 520);
            paper(tab.host);
            tab.show();
            settle(tab);
            testing::saveScreenshot(tab.host, "collection-left-out" + suffix);
        }
        {
            Tab tab("removed");
            nameIt(tab);
            paper(tab.host);
            tab.show();
            tab.setFilter(filterOf(false, false, true, "", ""));
            settle(tab);
            testing::saveScreenshot(tab.host, "collection-no-match" + suffix);
            tab.setFilter({});
            tab.session().setJob(busyJob());
            PoolProject empty(JSON::object({{"photos", JSON::array()}}), layout({}), {}, {});
            CollectionView view(empty.session(), empty.places());
            view.resize(900, 480);
            paper(view);
            view.show();
            view.pool().setScope(PoolScope::used);
            view.sync();
            QCoreApplication::processEvents();
            testing::saveScreenshot(view, "collection-empty" + suffix);
        }
        {
            Tab tab;
            nameIt(tab);
            thumbnails(tab);
            tab.host.resize(500, 600);
            paper(tab.host);
            tab.show();
            settle(tab);
            QCOMPARE(tab.view->headerLayout(), CollectionView::HeaderLayout::menuTwoRows);
            testing::saveScreenshot(tab.host, "collection-narrow" + suffix);
        }
    }
    Appearance::shared().setOverride(false);
}

RIRAZOVAR_QT_TEST(CollectionViewTest)

}  // namespace rirazovar

#include "collection_view_test.moc"
