#include "app/design/pool_tile_grid.h"

#include <QAccessibleWidget>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/base/plain_tooltip.h"
#include "app/session/studio_session.h"

namespace rirazovar {

// --- The model ---

PoolTileModel::PoolTileModel(QObject* parent) : QAbstractListModel(parent) {}

void PoolTileModel::setTiles(std::vector<PoolTile> tiles)
{
    const bool samePhotos = std::equal(tiles.begin(), tiles.end(), tiles_.begin(), tiles_.end(),
                                       [](const PoolTile& a, const PoolTile& b) { return a.item.id == b.item.id; });
    if (samePhotos) {
        // A photo whose image comes from elsewhere now (another project, another file) finds it again.
        for (std::size_t row = 0; row < tiles.size(); ++row) {
            const PoolThumb& before = tiles_[row].item.thumb;
            const PoolThumb& now = tiles[row].item.thumb;
            if (before.project != now.project || before.source != now.source)
                thumbFiles_[row].reset();
        }
        tiles_ = std::move(tiles);
        if (!tiles_.empty())
            emit dataChanged(index(0), index(static_cast<int>(tiles_.size()) - 1));
        return;
    }
    beginResetModel();
    tiles_ = std::move(tiles);
    rows_.clear();
    rows_.reserve(tiles_.size());
    // An id listed twice answers with its first row.
    for (std::size_t row = 0; row < tiles_.size(); ++row)
        rows_.emplace(tiles_[row].item.id, static_cast<int>(row));
    thumbFiles_.assign(tiles_.size(), std::nullopt);
    endResetModel();
}

std::optional<int> PoolTileModel::row(std::string_view id) const
{
    const auto found = rows_.find(std::string(id));
    return found != rows_.end() ? std::optional(found->second) : std::nullopt;
}

const std::optional<std::filesystem::path>& PoolTileModel::thumbFile(int row) const
{
    auto& kept = thumbFiles_.at(static_cast<std::size_t>(row));
    if (!kept)
        kept = tile(row).item.thumbFile();
    return *kept;
}

int PoolTileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(tiles_.size());
}

QVariant PoolTileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PoolTile& shown = tile(index.row());
    switch (role) {
    case Qt::DisplayRole: return shown.date;
    case Qt::ToolTipRole: return shown.helpText();
    case Qt::AccessibleTextRole: return shown.accessibilityText();
    default: return {};
    }
}

// --- Painting the cells ---

namespace {

class PoolTileDelegate : public QStyledItemDelegate {
public:
    explicit PoolTileDelegate(PoolTileGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const PoolTile& tile = grid_.tiles().tile(index.row());
        const bool hovering = grid_.hoveredID() == tile.item.id;
        tile.paint(*painter, PoolTile::geometry(QRectF(option.rect), option.direction), hovering,
                   grid_.image(index.row()), grid_.spinnerTurn());
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return PoolTile::cellSize(grid_.tileWidth()).toSize();
    }

    // The button's tooltip over the button, the tile's elsewhere on the tile.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const PoolTile& tile = grid_.tiles().tile(index.row());
        const PoolTile::Geometry geometry = PoolTile::geometry(QRectF(option.rect), option.direction);
        const QPointF position = event->pos();
        const bool overButton = tile.look(true).actionShown && geometry.action.contains(position);
        const QString text = overButton                         ? tile.action.help()
                             : geometry.tile.contains(position) ? tile.helpText()
                                                                : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const QRect area = (overButton ? geometry.action : geometry.tile).toAlignedRect();
        QToolTip::showText(event->globalPos(), plainToolTip(text), view->viewport(), area);
        return true;
    }

private:
    PoolTileGrid& grid_;
};

}  // namespace

// --- Accessibility: one item per tile ---

class PoolTileAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PoolTileAccessible(PoolTileGrid& grid, std::string id) : grid_(&grid), id_(std::move(id)) {}

    [[nodiscard]] bool isValid() const override { return grid_ && grid_->tiles().row(id_).has_value(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        return grid_ ? grid_->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        const PoolTile* shown = tile();
        return shown != nullptr && kind == QAccessible::Name ? shown->accessibilityText() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override
    {
        const auto row = grid_ ? grid_->tiles().row(id_) : std::nullopt;
        if (!row)
            return {};
        const QRect local = grid_->tileGeometry(*row).tile.toAlignedRect();
        return QRect(grid_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        const PoolTile* shown = tile();
        if (shown == nullptr) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = shown->selected;
        state.focusable = true;
        state.focused = shown->keyboard;
        const auto row = grid_->tiles().row(id_);
        if (!grid_->viewport()->rect().intersects(grid_->tileGeometry(*row).tile.toAlignedRect()))
            state.offscreen = true;
        return state;
    }
    [[nodiscard]] const std::string& id() const { return id_; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // The one named action: the tile's button.
    [[nodiscard]] QStringList actionNames() const override
    {
        const PoolTile* shown = tile();
        return shown != nullptr ? QStringList{shown->action.label()} : QStringList();
    }
    [[nodiscard]] QString localizedActionName(const QString& name) const override { return name; }
    [[nodiscard]] QString localizedActionDescription(const QString& name) const override
    {
        const PoolTile* shown = tile();
        return shown != nullptr && name == shown->action.label() ? shown->action.help() : QString();
    }
    void doAction(const QString& name) override
    {
        const PoolTile* shown = tile();
        if (shown == nullptr || name != shown->action.label())
            return;
        // A copy: the action may change the list, and with it the tile.
        const PoolTile acting = *shown;
        acting.perform();
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    [[nodiscard]] const PoolTile* tile() const
    {
        const auto row = grid_ ? grid_->tiles().row(id_) : std::nullopt;
        return row ? &grid_->tiles().tile(*row) : nullptr;
    }

    QPointer<PoolTileGrid> grid_;
    std::string id_;
};

class PoolTileGridAccessible : public QAccessibleWidget {
public:
    explicit PoolTileGridAccessible(PoolTileGrid& grid) : QAccessibleWidget(&grid, QAccessible::List) {}

    [[nodiscard]] int childCount() const override { return grid().tiles().rowCount(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return grid().accessibleTile(index);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* tile = dynamic_cast<const PoolTileAccessible*>(child);
        const auto row = tile != nullptr ? grid().tiles().row(tile->id()) : std::nullopt;
        return row ? *row : -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = grid().viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = grid().indexAt(local);
        if (!index.isValid() || !grid().tileGeometry(index.row()).tile.contains(local))
            return nullptr;
        return grid().accessibleTile(index.row());
    }
    // The tile with the keyboard cursor.
    [[nodiscard]] QAccessibleInterface* focusChild() const override
    {
        const auto& tiles = grid().tiles().tiles();
        const auto cursor = std::find_if(tiles.begin(), tiles.end(), [](const PoolTile& tile) { return tile.keyboard; });
        if (cursor == tiles.end())
            return nullptr;
        return grid().accessibleTile(static_cast<int>(cursor - tiles.begin()));
    }

private:
    [[nodiscard]] PoolTileGrid& grid() const { return *static_cast<PoolTileGrid*>(widget()); }
};

namespace {

QAccessibleInterface* gridInterface(const QString& className, QObject* object)
{
    if (object == nullptr || className != QLatin1String(PoolTileGrid::staticMetaObject.className()))
        return nullptr;
    return new PoolTileGridAccessible(*static_cast<PoolTileGrid*>(object));
}

}  // namespace

QAccessibleInterface* PoolTileGrid::accessibleTile(int row)
{
    const std::string& id = model_.tile(row).item.id;
    if (const auto kept = accessibleTiles_.find(id); kept != accessibleTiles_.end())
        if (QAccessibleInterface* tile = QAccessible::accessibleInterface(kept->second))
            return tile;
    auto* tile = new PoolTileAccessible(*this, id);
    accessibleTiles_[id] = QAccessible::registerAccessibleInterface(tile);
    return tile;
}

void PoolTileGrid::dropAccessibleTiles(bool all)
{
    for (auto it = accessibleTiles_.begin(); it != accessibleTiles_.end();) {
        if (all || !model_.row(it->first)) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = accessibleTiles_.erase(it);
        } else {
            ++it;
        }
    }
}

void PoolTileGrid::announceChanges()
{
    std::set<std::string> selection;
    std::optional<std::string> cursor;
    for (const PoolTile& tile : model_.tiles()) {
        if (tile.selected)
            selection.insert(tile.item.id);
        if (tile.keyboard && !cursor)
            cursor = tile.item.id;
    }
    const auto before = std::exchange(announcedSelection_, selection);
    const auto cursorBefore = std::exchange(announcedCursor_, cursor);
    if (!QAccessible::isActive())
        return;
    QAccessible::State selected;
    selected.selected = true;
    for (int row = 0; row < model_.rowCount(); ++row) {
        const std::string& id = model_.tile(row).item.id;
        if (before.contains(id) != selection.contains(id)) {
            QAccessibleStateChangeEvent event(accessibleTile(row), selected);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (cursor && cursor != cursorBefore && hasFocus()) {
        if (const auto row = model_.row(*cursor)) {
            QAccessibleEvent event(accessibleTile(*row), QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }
}

// --- The grid ---

PoolTileGrid::PoolTileGrid(QWidget* parent) : QListView(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(gridInterface);
        return true;
    }();
    (void)factoryInstalled;

    setModel(&model_);
    setItemDelegate(new PoolTileDelegate(*this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // The cells paint on the view's own background.
    viewport()->setAutoFillBackground(false);
    setGridSize(PoolTile::cellSize(tileWidth_).toSize());

    // Only cells on screen ask for images: those draw again (the updates of many reads become one paint).
    connect(&reads_, &CachedImageReads::read, this, [this] {
        viewport()->update();
        emit imageRead();
    });
    clock_.start();
    spinner_.setInterval(spinnerInterval);
    connect(&spinner_, &QTimer::timeout, this, [this] {
        for (const PoolTile& tile : model_.tiles())
            if (tile.pending)
                updateTile(tile.item.id);
    });
    connect(&model_, &QAbstractItemModel::modelReset, this, &PoolTileGrid::tilesChanged);
    connect(&model_, &QAbstractItemModel::dataChanged, this, [this] {
        startSpinnerIfNeeded();
        announceChanges();
    });
}

PoolTileGrid::~PoolTileGrid()
{
    dropAccessibleTiles(true);
}

void PoolTileGrid::setTileWidth(double width)
{
    if (width == tileWidth_)
        return;
    tileWidth_ = width;
    setGridSize(PoolTile::cellSize(tileWidth_).toSize());
    doItemsLayout();
}

PoolTile::Geometry PoolTileGrid::tileGeometry(int row) const
{
    return PoolTile::geometry(QRectF(visualRect(model_.index(row))), layoutDirection());
}

double PoolTileGrid::spinnerTurn() const
{
    return std::fmod(static_cast<double>(clock_.elapsed()) / 1000.0, 1.0);
}

void PoolTileGrid::tilesChanged()
{
    // A new list: the tile under the pointer is hovered (another one, where the list moved), images
    // that could not be read are tried again, and the accessible items of photos no longer listed go.
    const Target under = viewport()->underMouse() ? targetAt(viewport()->mapFromGlobal(QCursor::pos())) : Target{};
    setHovered(under.id.empty() ? std::nullopt : std::optional(under.id));
    pressed_.reset();
    reads_.forgetUnreadable();
    dropAccessibleTiles(false);
    startSpinnerIfNeeded();
    announceChanges();
}

void PoolTileGrid::startSpinnerIfNeeded()
{
    const auto& tiles = model_.tiles();
    const bool pending = std::any_of(tiles.begin(), tiles.end(), [](const PoolTile& tile) { return tile.pending; });
    if (pending && isVisible())
        spinner_.start();
    else
        spinner_.stop();
}

void PoolTileGrid::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    startSpinnerIfNeeded();
}

void PoolTileGrid::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    spinner_.stop();
}

// --- Images ---

std::optional<QImage> PoolTileGrid::image(int row)
{
    const auto& file = model_.thumbFile(row);
    if (!file)
        return std::nullopt;
    return reads_.image(*file);
}

// --- The pointer ---

PoolTileGrid::Target PoolTileGrid::targetAt(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return {};
    const PoolTile& tile = model_.tile(index.row());
    const PoolTile::Geometry geometry = tileGeometry(index.row());
    const QPointF point(position);
    if (!geometry.tile.contains(point))
        return {};
    // The button lies over the thumbnail; its circle is its hit area.
    const QPointF fromCentre = point - geometry.action.center();
    const bool onButton = std::hypot(fromCentre.x(), fromCentre.y()) <= PoolTile::actionSide / 2;
    if (onButton && tile.look(true).actionShown)
        return {tile.item.id, Part::action};
    if (geometry.thumbnail.contains(point))
        return {tile.item.id, Part::thumbnail};
    return {tile.item.id, Part::none};
}

void PoolTileGrid::updateTile(std::string_view id)
{
    if (const auto row = model_.row(id))
        viewport()->update(visualRect(model_.index(*row)));
}

void PoolTileGrid::setHovered(std::optional<std::string> id)
{
    if (id == hoveredID_)
        return;
    const auto before = std::exchange(hoveredID_, std::move(id));
    if (before)
        updateTile(*before);
    if (hoveredID_)
        updateTile(*hoveredID_);
}

void PoolTileGrid::mouseMoveEvent(QMouseEvent* event)
{
    const Target target = targetAt(event->position().toPoint());
    setHovered(target.id.empty() ? std::nullopt : std::optional(target.id));
    event->accept();
}

void PoolTileGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const Target target = targetAt(event->position().toPoint());
    pressed_ = target.part != Part::none ? std::optional(target) : std::nullopt;
    event->accept();
}

void PoolTileGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click is a click of its own.
    mousePressEvent(event);
}

void PoolTileGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const auto pressed = std::exchange(pressed_, std::nullopt);
    event->accept();
    if (!pressed || targetAt(event->position().toPoint()) != *pressed)
        return;
    const auto row = model_.row(pressed->id);
    if (!row)
        return;
    // A copy: what the tile runs may replace the list, and with it the tile.
    const PoolTile tile = model_.tile(*row);
    if (pressed->part == Part::action)
        tile.perform();
    else
        tile.click();
}

bool PoolTileGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
        setHovered(std::nullopt);
    return QListView::viewportEvent(event);
}

}  // namespace rirazovar
