#pragma once
// The grid of the Photos tab: the tiles of the listed photos painted into the cells of one list view,
// so that thousands of photos cost only the cells on screen. The grid tracks which tile the pointer is
// over, reads thumbnails off the GUI thread as their cells are drawn, turns the spinners of tiles being
// removed, shows each tile's tooltips, sends clicks on a thumbnail or its button to the tile's open and
// act, and answers assistive technology with one item per tile (its text, its selected state and its
// button as a named action).
//
// The collection view owns the grid, gives it the tiles (PoolTileModel::setTiles) at every change, and
// sizes its cells (setTileWidth).
#include <QAbstractListModel>
#include <QAccessible>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QTimer>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/design/pool_tile.h"
#include "app/session/cached_image_reads.h"

namespace rirazovar {

// The tiles of the grid, one row each, in the order shown.
class PoolTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PoolTileModel(QObject* parent = nullptr);

    // Replaces the tiles. The same photos in the same order only redraw the cells; any other list
    // starts the view's rows again.
    void setTiles(std::vector<PoolTile> tiles);
    [[nodiscard]] const std::vector<PoolTile>& tiles() const { return tiles_; }
    [[nodiscard]] const PoolTile& tile(int row) const { return tiles_.at(static_cast<std::size_t>(row)); }
    // The row of a photo id; none when no tile shows it.
    [[nodiscard]] std::optional<int> row(std::string_view id) const;
    // The file a row's image is read from, found when first asked and kept while the photo keeps its row.
    [[nodiscard]] const std::optional<std::filesystem::path>& thumbFile(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The date (display), the help text (tooltip) and the accessibility text of a row.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<PoolTile> tiles_;
    std::unordered_map<std::string, int> rows_;
    mutable std::vector<std::optional<std::optional<std::filesystem::path>>> thumbFiles_;
};

class PoolTileGrid : public QListView {
    Q_OBJECT
public:
    static constexpr double defaultTileWidth = 124;
    static constexpr int spinnerInterval = 80;  // milliseconds between two steps of a spinner

    explicit PoolTileGrid(QWidget* parent = nullptr);
    ~PoolTileGrid() override;

    [[nodiscard]] PoolTileModel& tiles() { return model_; }
    [[nodiscard]] const PoolTileModel& tiles() const { return model_; }
    [[nodiscard]] double tileWidth() const { return tileWidth_; }
    // Every cell's tile takes this width; the cells are this wide plus a column gap.
    void setTileWidth(double width);

    // The photo whose tile (caption or thumbnail) the pointer is over.
    [[nodiscard]] const std::optional<std::string>& hoveredID() const { return hoveredID_; }
    // The parts of a row's tile, in the viewport's coordinates.
    [[nodiscard]] PoolTile::Geometry tileGeometry(int row) const;
    // The image a row's tile draws now: none until its file has been read, and for a file that could
    // not be. Asking starts the read.
    [[nodiscard]] std::optional<QImage> image(int row);
    // How far a pending tile's spinner has turned, from 0 to 1.
    [[nodiscard]] double spinnerTurn() const;
    [[nodiscard]] bool spinning() const { return spinner_.isActive(); }

signals:
    // An image file was read, with or without an image.
    void imageRead();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class PoolTileGridAccessible;
    friend class PoolTileAccessible;

    enum class Part { none, thumbnail, action };
    struct Target {
        std::string id;
        Part part = Part::none;
        friend bool operator==(const Target&, const Target&) = default;
    };

    // What lies under a point of the viewport.
    [[nodiscard]] Target targetAt(const QPoint& position) const;
    void setHovered(std::optional<std::string> id);
    void updateTile(std::string_view id);
    void tilesChanged();
    void startSpinnerIfNeeded();
    // The accessible item of a row, made on first ask and kept while its photo is listed.
    [[nodiscard]] QAccessibleInterface* accessibleTile(int row);
    void dropAccessibleTiles(bool all);
    // Tells assistive technology which tiles were selected or deselected, and where the keyboard
    // cursor went, since the tiles were last given.
    void announceChanges();

    PoolTileModel model_;
    double tileWidth_ = defaultTileWidth;
    std::optional<std::string> hoveredID_;
    std::optional<Target> pressed_;
    QTimer spinner_;
    QElapsedTimer clock_;
    // Files that held no image are asked again only when the tiles change.
    CachedImageReads reads_;
    std::map<std::string, QAccessible::Id> accessibleTiles_;
    // The selected photos and the keyboard cursor as last announced.
    std::set<std::string> announcedSelection_;
    std::optional<std::string> announcedCursor_;
};

}  // namespace rirazovar
