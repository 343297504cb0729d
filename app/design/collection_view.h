#pragma once
// The Photos tab of the studio window: every photo of the open project, listed by scope, filter and sort
// (the PhotoPool), chosen with the mouse and the keyboard and acted on.
//
// A header (the title with "Add more photos", a status line or the active filters as chips, and the
// controls: scope picker, filter menu, sort picker, "Select all") lies above a divider; below it the grid
// of photo tiles, or the list's empty state. The controls take one row, or two when the tab is narrow,
// and the scope picker becomes a drop-down list when even that does not fit.
//
// The tab shares the window's one selection: the session's selection (photo ids) beside its focus (a
// mosaic tile or a photo under review, which the drawer shows). The tab writes the selection directly and
// sets the focus only through StudioSession::focus() and clearSelection(). Of its own it keeps the anchor
// a Shift-click or Shift-arrow extends a range from (held by the pool, since a change of scope clears it)
// and the cursor the keys move. Every photo edit goes through the session: removePhotos, restorePhotos,
// putBack, addPhotos, and run("expand") for more photos.
//
// The view reacts once to what the session published in one turn of the event loop: the lists, the
// tiles and the header are made again then (sync() does it at once).
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/design/photo_pool.h"
#include "app/design/pool_tile.h"
#include "app/session/studio_session.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace rirazovar {

class FilterChip;
class Placeholder;
class PoolTileGrid;
class ScopeSegments;
class StudioLabel;
class StudioLink;
class TintedButton;

class CollectionView : public QWidget {
    Q_OBJECT
public:
    // The widths the header's controls need at their ideal sizes; 0 until measured.
    struct HeaderNeeds {
        double segmented = 0;  // the scope picker as a row of segments
        double menu = 0;       // the scope picker as a drop-down list
        double tools = 0;      // filter menu, sort picker and select-all button, 10 apart
        friend bool operator==(const HeaderNeeds&, const HeaderNeeds&) = default;
    };
    // How the control row is laid out.
    enum class HeaderLayout { segmentedOneRow, segmentedTwoRows, menuOneRow, menuTwoRows };
    enum class Direction { up, down, left, right };
    // An active filter shown as a chip; a click on it turns it off.
    struct Chip {
        enum class Kind { favorites, friends, crops, year, place };
        Kind kind;
        QString text;
        friend bool operator==(const Chip&, const Chip&) = default;
    };
    // What the grid area says when a scope lists nothing.
    struct EmptyTexts {
        QString title;
        QString detail;
    };
    using MosaicIDs = PhotoPool::MosaicIDs;
    using PhotoIDs = StudioSession::PhotoIDs;

    // --- Measures, in points ---
    static constexpr double headerSidePadding = 20;
    static constexpr double headerTopPadding = 14;
    static constexpr double headerBottomPadding = 10;
    static constexpr double headerRowSpacing = 8;
    static constexpr double controlSpacing = 10;
    static constexpr double minimumColumn = 124;
    static constexpr double maximumColumn = 240;
    static constexpr double gridPadding = 20;
    // The scroll to a target the keys moved to.
    static constexpr int scrollMilliseconds = 120;

    // The tab of the session, listing its photos with the session's own places.
    explicit CollectionView(StudioSession& session, QWidget* parent = nullptr);
    // The same with the places of another finder (tests); both must outlive the view.
    CollectionView(StudioSession& session, PhotoPlaces& places, QWidget* parent = nullptr);
    ~CollectionView() override;

    [[nodiscard]] StudioSession& session() const { return session_; }
    // The scope, sort, filter and anchor.
    [[nodiscard]] PhotoPool& pool() { return pool_; }
    [[nodiscard]] const PhotoPool& pool() const { return pool_; }

    // --- The view's own state ---

    [[nodiscard]] const std::optional<std::string>& anchor() const { return pool_.anchor(); }
    [[nodiscard]] const std::optional<std::string>& cursor() const { return cursor_; }
    void setCursor(std::optional<std::string> id);
    // The grid has the keyboard: the cursor's tile shows the keyboard ring.
    [[nodiscard]] bool gridFocused() const { return gridFocused_; }
    // The width of the grid's scrolling content, its padding included; 0 until laid out.
    [[nodiscard]] double gridWidth() const { return gridWidth_; }
    // The width of the control row; 0 until laid out.
    [[nodiscard]] double headerWidth() const { return headerWidth_; }
    [[nodiscard]] const HeaderNeeds& needs() const { return needs_; }

    // --- Layout rules ---

    // The control row's form for the widths the controls need and the width there is: the segmented
    // picker in one row, else in two, else the drop-down in one row, else in two; one segmented row
    // while nothing is measured.
    [[nodiscard]] static HeaderLayout headerLayout(const HeaderNeeds& needs, double headerWidth);
    [[nodiscard]] HeaderLayout headerLayout() const { return headerLayout(needs_, headerWidth_); }
    // Grid columns for a grid of that width: as many columns of at least 124 points, 10 apart, as fit
    // within the padding; at least 1.
    [[nodiscard]] static int columns(double gridWidth);
    [[nodiscard]] int columns() const { return columns(gridWidth_); }
    // The width of each tile when the grid is that wide: the columns share the room, none wider than 240.
    [[nodiscard]] static double tileWidth(double gridWidth);

    // --- Texts ---

    // "Photos of %@" for people or no subject, "Photos in %@" for an album, an event or a search.
    [[nodiscard]] QString title() const;
    // The help of "Add more photos".
    [[nodiscard]] QString addMoreHelp() const;
    // The status line while no filter is active.
    [[nodiscard]] QString subtitle(const MosaicIDs& mosaicIDs) const;
    // "Showing %lld of %lld" while a filter is active.
    [[nodiscard]] static QString filterSummary(std::int64_t shown, std::int64_t items);
    // One chip per active filter: Favorites, From friends, Crops to check, the year, the place.
    [[nodiscard]] std::vector<Chip> filterChips() const;
    // Turns the chip's filter off.
    void removeChip(Chip::Kind kind);
    // The status line of Left out: why the import left photos out, counted by reason.
    [[nodiscard]] static QString leftOutSummary(const JSON& manifest);
    // "%lld screenshots", "%lld blurred", "%lld burst leftovers", "%lld panoramas"; empty for other codes.
    [[nodiscard]] static QString leftOutPhrase(std::string_view code, std::int64_t count);
    [[nodiscard]] static EmptyTexts emptyTexts(PoolScope scope);

    // --- The lists, as of the last sync ---

    [[nodiscard]] const std::vector<PoolItem>& items();
    [[nodiscard]] const std::vector<PoolItem>& shown();
    [[nodiscard]] const MosaicIDs& mosaicIDs();

    // --- Choosing photos and acting on them ---

    // A click on a tile's thumbnail with the modifiers held: Shift extends a range from the anchor (or
    // the photo in focus), Ctrl toggles, a plain click chooses.
    void click(const std::string& id, const std::vector<PoolItem>& shown, Qt::KeyboardModifiers modifiers);
    // Just this photo: selected and in focus, or in Removed and Left out selected without focus (a second
    // choice of the only selected photo deselects it).
    void choose(const std::string& id);
    // The photo joins the selection or leaves it (the photo in focus joins an empty selection first).
    void toggle(const std::string& id);
    // The focus that follows the selection: the one selected photo, none for several.
    void syncFocus();
    // An arrow key: the cursor moves by one, or by a row of columns, and the selection follows it
    // (with extend, the range from the anchor).
    void step(Direction direction, bool extend, const std::vector<PoolItem>& shown);
    // step() with Shift read from the modifiers, then the target scrolled into view.
    void move(Direction direction, Qt::KeyboardModifiers modifiers);
    // Space (toggle) and Return or Enter (choose) on the cursor, else the first photo; false when the key
    // is not handled (nothing listed, another key), so it passes on.
    bool keyPress(int key, const std::vector<PoolItem>& shown);
    // "Deselect" when several photos are selected or the drawer shows the selection panel.
    [[nodiscard]] bool selectAllDeselects() const;
    [[nodiscard]] bool selectAllEnabled();
    // Selects every photo shown, or deselects.
    void selectAll();
    // The tile's button: remove, restore or put back its photo.
    void perform(PoolTile::Action action, const std::string& id);
    // The tile's context menu, on the selection when it holds the photo, else on the photo alone.
    [[nodiscard]] QMenu* contextMenu(const std::string& id, const MosaicIDs& mosaicIDs, QWidget* parent);
    // Clears the selection and removes the photos.
    void removeTargets(const PhotoIDs& ids);
    // What the Delete keys remove: the selection, else the photo in focus; none in Removed and Left out.
    [[nodiscard]] PhotoIDs deleteKeyTargets() const;
    // The two hidden commands of Delete (or Backspace) and Ctrl+Delete (or Ctrl+Backspace).
    [[nodiscard]] const std::array<QAction*, 2>& deleteKeyButtons() const { return deleteKeys_; }
    // "Add more photos": asks the engine for more of the subject's photos.
    void addMorePhotos();

    // --- Parts, for tests ---

    [[nodiscard]] StudioLabel& titleLabel() const { return *title_; }
    [[nodiscard]] TintedButton& addMoreButton() const { return *addMore_; }
    [[nodiscard]] QLabel& statusLabel() const { return *status_; }
    [[nodiscard]] QWidget& filterSummaryRow() const { return *summaryRow_; }
    [[nodiscard]] QLabel& filterSummaryLabel() const { return *summaryLabel_; }
    [[nodiscard]] std::vector<FilterChip*> chips() const;
    [[nodiscard]] StudioLink& clearFiltersLink() const { return *clearFilters_; }
    [[nodiscard]] ScopeSegments& scopeSegments() const { return *segments_; }
    [[nodiscard]] QComboBox& scopeMenu() const { return *scopeMenu_; }
    [[nodiscard]] QToolButton& filterButton() const { return *filterButton_; }
    [[nodiscard]] QMenu& filterMenu() const { return *filterMenu_; }
    [[nodiscard]] QComboBox& sortPicker() const { return *sortPicker_; }
    [[nodiscard]] TintedButton& selectAllButton() const { return *selectAll_; }
    [[nodiscard]] QAction& selectAllAction() const { return *selectAllAction_; }
    [[nodiscard]] QAction& deselectAction() const { return *deselectAction_; }
    [[nodiscard]] PoolTileGrid& grid() const { return *grid_; }
    // What the content area shows: the grid, the "no match" state or the scope's placeholder.
    [[nodiscard]] QWidget& shownContent() const;
    [[nodiscard]] QWidget& noMatches() const { return *noMatches_; }
    [[nodiscard]] Placeholder& placeholder() const { return *placeholder_; }

    // Reads the session now instead of at the end of this turn of the event loop.
    void sync();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CollectionGrid;

    void build();
    void buildHeader(QVBoxLayout& column);
    void buildContent(QVBoxLayout& column);
    void scheduleSync();
    void syncIfScheduled();
    void loadPlaces();

    void updateHeader();
    void updateFilterMenu();
    void updateTiles();
    void placeControls();

    // A listed photo's tile; `focused` and `canEdit` are the session's, read once for the whole list.
    [[nodiscard]] PoolTile tileFor(const PoolItem& item, const std::optional<std::string>& focused, bool canEdit);
    // Measures the controls again; true when a width changed.
    bool measureHeader();
    [[nodiscard]] bool scopeIsMosaic() const;
    void clearFocus();
    void scrollToCursor(bool animated);
    void setGridFocused(bool focused);
    void gridResized();
    void chooseScope(PoolScope scope);
    void showContextMenu(const QPoint& position);

    StudioSession& session_;
    PhotoPlaces& places_;
    PhotoPool pool_;
    std::optional<std::string> cursor_;
    bool gridFocused_ = false;
    double gridWidth_ = 0;
    double headerWidth_ = 0;
    HeaderNeeds needs_;
    std::optional<HeaderLayout> placedLayout_;

    // The lists of the last sync.
    bool syncScheduled_ = false;
    bool dirty_ = true;
    MosaicIDs mosaicIDs_;
    std::vector<PoolItem> items_;
    std::vector<PoolItem> shown_;
    std::vector<PoolScope> offered_;

    StudioLabel* title_ = nullptr;
    TintedButton* addMore_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* summaryRow_ = nullptr;
    QHBoxLayout* summaryLayout_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    std::vector<FilterChip*> chips_;
    std::vector<Chip> shownChips_;
    StudioLink* clearFilters_ = nullptr;
    QWidget* controls_ = nullptr;
    QVBoxLayout* controlRows_ = nullptr;
    QHBoxLayout* firstRow_ = nullptr;
    QHBoxLayout* secondRow_ = nullptr;
    ScopeSegments* segments_ = nullptr;
    QComboBox* scopeMenu_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QWidget* sortRow_ = nullptr;
    QComboBox* sortPicker_ = nullptr;
    TintedButton* selectAll_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* deselectAction_ = nullptr;
    std::array<QAction*, 2> deleteKeys_{};
    QStackedWidget* content_ = nullptr;
    PoolTileGrid* grid_ = nullptr;
    QWidget* noMatches_ = nullptr;
    Placeholder* placeholder_ = nullptr;
    bool updatingControls_ = false;
};

}  // namespace rirazovar
