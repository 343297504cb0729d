#include "app/design/collection_view.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/design/collection_controls.h"
#include "app/design/pool_date_text.h"
#include "app/design/pool_tile_grid.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/session/photo_places.h"
#include "app/studio/choice_style.h"
#include "app/studio/placeholder.h"
#include "app/studio/studio_divider.h"
#include "engine/core/json_members.h"
#include "engine/core/subject.h"

namespace rirazovar {

namespace {

QString number(std::int64_t value) { return QString::number(value); }

// "%@ (%lld)": a choice's text and its count.
QString counted(const QString& text, std::int64_t count)
{
    return ui::localized("%@ (%lld)", {text, number(count)});
}

QLabel* plainLabel(QWidget* parent, const QFont& font, AdaptiveColour colour)
{
    auto* label = new QLabel(parent);
    // Names, places and years come from documents: never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    keepTextColour(*label, colour);
    return label;
}

// Where the photo stands in the list; none for no photo or one the list does not hold.
std::optional<std::int64_t> indexIn(const std::vector<PoolItem>& shown, std::optional<std::string_view> id)
{
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(shown.begin(), shown.end(), [&](const PoolItem& item) { return item.id == *id; });
    return found != shown.end() ? std::optional(static_cast<std::int64_t>(found - shown.begin())) : std::nullopt;
}

// The grid's padding inside the list view: the cells carry half a column gap on either side and a row
// gap below, so the view adds what remains of the 20 points.
constexpr int sidePadding = static_cast<int>(CollectionView::gridPadding - PoolTile::columnGap / 2);
constexpr int topPadding = static_cast<int>(CollectionView::gridPadding);
constexpr int bottomPadding = static_cast<int>(CollectionView::gridPadding - PoolTile::rowGap);

}  // namespace

// The grid of the tab: the pool's tile grid, with the tab's keys, its context menu and the modifiers of
// the click being handled. (No Q_OBJECT: assistive technology keeps finding the tile grid's interface by
// its class name.)
class CollectionGrid : public PoolTileGrid {
public:
    CollectionGrid(CollectionView& view, QWidget* parent) : PoolTileGrid(parent), view_(view)
    {
        setFocusPolicy(Qt::StrongFocus);
        // The tiles draw the keyboard ring; the desktop's ring round the whole grid is not wanted.
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setViewportMargins(sidePadding, topPadding, sidePadding, bottomPadding);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

    [[nodiscard]] Qt::KeyboardModifiers clickModifiers() const
    {
        return clickModifiers_.value_or(QGuiApplication::queryKeyboardModifiers());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const auto direction = [&]() -> std::optional<CollectionView::Direction> {
            switch (event->key()) {
            case Qt::Key_Up: return CollectionView::Direction::up;
            case Qt::Key_Down: return CollectionView::Direction::down;
            case Qt::Key_Left: return layoutDirection() == Qt::RightToLeft ? CollectionView::Direction::right
                                                                           : CollectionView::Direction::left;
            case Qt::Key_Right: return layoutDirection() == Qt::RightToLeft ? CollectionView::Direction::left
                                                                            : CollectionView::Direction::right;
            default: return std::nullopt;
            }
        }();
        if (direction) {
            // With nothing listed the arrows pass on, as every key does.
            if (view_.shown().empty()) {
                event->ignore();
                return;
            }
            view_.move(*direction, event->modifiers());
            event->accept();
            return;
        }
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (view_.keyPress(event->key(), view_.shown()))
                event->accept();
            else
                event->ignore();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Scrolls by a page without moving the cursor.
            QAbstractScrollArea::keyPressEvent(event);
            return;
        default:
            // Every other key passes on to the tab and the window (their shortcuts included).
            event->ignore();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        clickModifiers_ = event->modifiers();
        PoolTileGrid::mouseReleaseEvent(event);
        clickModifiers_.reset();
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QPoint position = event->pos();
        // From the keyboard (the menu key): the menu of the cursor's tile.
        if (event->reason() == QContextMenuEvent::Keyboard) {
            const auto row = view_.cursor() ? tiles().row(*view_.cursor()) : std::nullopt;
            if (!row) {
                event->ignore();
                return;
            }
            position = tileGeometry(*row).thumbnail.center().toPoint();
        }
        view_.showContextMenu(position);
        event->accept();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        PoolTileGrid::focusInEvent(event);
        view_.setGridFocused(true);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        PoolTileGrid::focusOutEvent(event);
        // A menu or a popup of the window keeps the grid's place; the focus comes back to it.
        if (event->reason() != Qt::PopupFocusReason)
            view_.setGridFocused(false);
    }

private:
    CollectionView& view_;
    std::optional<Qt::KeyboardModifiers> clickModifiers_;
};

// --- Making the view ---

CollectionView::CollectionView(StudioSession& session, QWidget* parent)
    : CollectionView(session, session.places(), parent)
{
}

CollectionView::CollectionView(StudioSession& session, PhotoPlaces& places, QWidget* parent)
    : QWidget(parent), session_(session), places_(places), pool_(session, places)
{
    setObjectName(QStringLiteral("collectionView"));
    build();

    for (const auto changed :
         {&StudioSession::layoutChanged, &StudioSession::manifestChanged, &StudioSession::removedChanged,
          &StudioSession::selectionChanged, &StudioSession::selectedSlotChanged, &StudioSession::reviewingIDChanged,
          &StudioSession::jobChanged, &StudioSession::printJobChanged, &StudioSession::pendingRemovalChanged,
          &StudioSession::removingNowChanged, &StudioSession::settingsChanged})
        connect(&session_, changed, this, &CollectionView::scheduleSync);
    connect(&session_, &StudioSession::manifestChanged, this, [this] {
        if (isVisible())
            loadPlaces();
    });
    connect(&session_, &StudioSession::removedChanged, this, [this] {
        if (isVisible())
            loadPlaces();
    });
    connect(&places_, &PhotoPlaces::byIDChanged, this, &CollectionView::scheduleSync);
    connect(&pool_, &PhotoPool::changed, this, &CollectionView::scheduleSync);
    sync();
}

CollectionView::~CollectionView() = default;

void CollectionView::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(*column);
    column->addWidget(new StudioDivider(this));
    buildContent(*column);

    // The hidden commands of the Delete keys and the select-all button's shortcuts: they work wherever
    // the keyboard is inside the tab.
    const auto command = [this](const QString& text, const QList<QKeySequence>& keys) {
        auto* action = new QAction(text, this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    deleteKeys_[0] = command(ui::localized("Remove"), {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    deleteKeys_[1] = command(ui::localized("Remove"), {QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                                       QKeySequence(Qt::CTRL | Qt::Key_Backspace)});
    for (QAction* action : deleteKeys_)
        connect(action, &QAction::triggered, this, [this] { removeTargets(deleteKeyTargets()); });
    selectAllAction_ = command(ui::localized("Select all"), {QKeySequence(QKeySequence::SelectAll)});
    deselectAction_ = command(ui::localized("Deselect"), {QKeySequence(Qt::Key_Escape)});
    connect(selectAllAction_, &QAction::triggered, this, [this] {
        if (!selectAllDeselects())
            selectAll();
    });
    connect(deselectAction_, &QAction::triggered, this, [this] {
        if (selectAllDeselects())
            selectAll();
    });
}

void CollectionView::buildHeader(QVBoxLayout& column)
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("collectionHeader"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(static_cast<int>(headerSidePadding), static_cast<int>(headerTopPadding),
                             static_cast<int>(headerSidePadding), static_cast<int>(headerBottomPadding));
    rows->setSpacing(static_cast<int>(headerRowSpacing));
    // The header never makes the tab wider: its controls take the room there is.
    rows->setSizeConstraint(QLayout::SetNoConstraint);

    // The title row.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    title_ = new StudioLabel(header);
    title_->setObjectName(QStringLiteral("collectionTitle"));
    title_->setHeading(true);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addMore_ = new TintedButton(ui::localized("Add more photos"), StudioPalette::coralInk, header);
    addMore_->setObjectName(QStringLiteral("addMorePhotos"));
    connect(addMore_, &QPushButton::clicked, this, &CollectionView::addMorePhotos);
    titleRow->addWidget(title_, 1, Qt::AlignVCenter);
    titleRow->addWidget(addMore_, 0, Qt::AlignVCenter);
    auto* titleHolder = new QWidget(header);
    titleHolder->setLayout(titleRow);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleHolder->setMinimumHeight(24);
    titleHolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rows->addWidget(titleHolder);

    // The status line, or the active filters.
    status_ = plainLabel(header, PlatformText::callout(), StudioPalette::secondaryInk);
    status_->setObjectName(QStringLiteral("collectionStatus"));
    status_->setWordWrap(true);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rows->addWidget(status_);
    summaryRow_ = new QWidget(header);
    summaryRow_->setObjectName(QStringLiteral("filterSummary"));
    summaryRow_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    summaryLayout_ = new QHBoxLayout(summaryRow_);
    summaryLayout_->setContentsMargins(0, 0, 0, 0);
    summaryLayout_->setSpacing(8);
    summaryLayout_->setSizeConstraint(QLayout::SetNoConstraint);
    summaryLabel_ = plainLabel(summaryRow_, PlatformText::callout(), StudioPalette::secondaryInk);
    summaryLayout_->addWidget(summaryLabel_);
    clearFilters_ = new StudioLink(ui::localized("Clear filters"), summaryRow_);
    clearFilters_->setFont(PlatformText::callout());
    connect(clearFilters_, &QAbstractButton::clicked, this, [this] { pool_.clearFilters(); });
    summaryLayout_->addWidget(clearFilters_);
    summaryLayout_->addStretch(1);
    rows->addWidget(summaryRow_);

    // The controls.
    controls_ = new QWidget(header);
    controls_->setObjectName(QStringLiteral("collectionControls"));
    controls_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    controlRows_ = new QVBoxLayout(controls_);
    controlRows_->setContentsMargins(0, 0, 0, 0);
    controlRows_->setSpacing(static_cast<int>(headerRowSpacing));
    controlRows_->setSizeConstraint(QLayout::SetNoConstraint);
    firstRow_ = new QHBoxLayout;
    secondRow_ = new QHBoxLayout;
    for (QHBoxLayout* row : {firstRow_, secondRow_}) {
        row->setSpacing(static_cast<int>(controlSpacing));
        controlRows_->addLayout(row);
    }

    segments_ = new ScopeSegments(controls_);
    segments_->setAccessibleName(ui::localized("Show"));
    connect(segments_, &ScopeSegments::segmentChosen, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(offered_.size()))
            chooseScope(offered_[static_cast<std::size_t>(index)]);
    });
    scopeMenu_ = new QComboBox(controls_);
    scopeMenu_->setAccessibleName(ui::localized("Show"));
    scopeMenu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    scopeMenu_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(scopeMenu_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(offered_.size()))
            chooseScope(offered_[static_cast<std::size_t>(index)]);
    });

    filterButton_ = new QToolButton(controls_);
    filterButton_->setObjectName(QStringLiteral("filterButton"));
    filterButton_->setText(ui::localized("Filter"));
    filterButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    filterButton_->setPopupMode(QToolButton::InstantPopup);
    filterButton_->setToolTip(ui::localized("Show only Favorites, photos from friends, crops to check, a year or a place"));
    filterButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    filterMenu_ = new QMenu(filterButton_);
    filterButton_->setMenu(filterMenu_);
    connect(filterMenu_, &QMenu::aboutToShow, this, &CollectionView::updateFilterMenu);

    sortRow_ = new QWidget(controls_);
    sortRow_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* sortLayout = new QHBoxLayout(sortRow_);
    sortLayout->setContentsMargins(0, 0, 0, 0);
    sortLayout->setSpacing(6);
    auto* sortLabel = new QLabel(ui::localized("Sort by"), sortRow_);
    sortPicker_ = new QComboBox(sortRow_);
    sortPicker_->setAccessibleName(ui::localized("Sort by"));
    sortPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sortLabel->setBuddy(sortPicker_);
    for (const PoolSort sort : PoolSort::cases())
        sortPicker_->addItem(sort.label());
    connect(sortPicker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(PoolSort::cases().size()))
            pool_.setSort(PoolSort::cases()[static_cast<std::size_t>(index)]);
    });
    sortLayout->addWidget(sortLabel);
    sortLayout->addWidget(sortPicker_);

    selectAll_ = new TintedButton(ui::localized("Select all"), StudioPalette::coralInk, controls_);
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    selectAll_->setToolTip(ui::localized("Ctrl-click or Shift-click photos to choose several"));
    connect(selectAll_, &QPushButton::clicked, this, &CollectionView::selectAll);

    rows->addWidget(controls_);
    column.addWidget(header);
}

void CollectionView::buildContent(QVBoxLayout& column)
{
    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("collectionContent"));

    auto* grid = new CollectionGrid(*this, content_);
    grid_ = grid;
    grid_->setObjectName(QStringLiteral("collectionGrid"));
    grid_->setAccessibleName(ui::localized("Photos"));
    grid_->viewport()->installEventFilter(this);
    content_->addWidget(grid_);

    noMatches_ = new QWidget(content_);
    noMatches_->setObjectName(QStringLiteral("noMatches"));
    auto* stack = new QVBoxLayout(noMatches_);
    stack->setContentsMargins(40, 40, 40, 40);
    stack->setSpacing(8);
    stack->addStretch(1);
    QFont titleFont = PlatformText::title3();
    titleFont.setWeight(QFont::DemiBold);
    auto* noMatchTitle = plainLabel(noMatches_, titleFont, StudioPalette::primaryLabel);
    noMatchTitle->setText(ui::localized("No photos match these filters"));
    noMatchTitle->setAlignment(Qt::AlignHCenter);
    noMatchTitle->setWordWrap(true);
    auto* noMatchDetail = plainLabel(noMatches_, PlatformText::body(), StudioPalette::secondaryInk);
    noMatchDetail->setText(ui::localized("Clear a filter, or choose another list above."));
    noMatchDetail->setAlignment(Qt::AlignHCenter);
    noMatchDetail->setWordWrap(true);
    auto* clear = new QPushButton(ui::localized("Clear filters"), noMatches_);
    clear->setObjectName(QStringLiteral("noMatchesClearFilters"));
    CommandStyle::apply(*clear);
    connect(clear, &QPushButton::clicked, this, [this] { pool_.clearFilters(); });
    stack->addWidget(noMatchTitle);
    stack->addWidget(noMatchDetail);
    stack->addSpacing(6);
    stack->addWidget(clear, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    content_->addWidget(noMatches_);

    placeholder_ = new Placeholder(QString(), QString(), content_);
    content_->addWidget(placeholder_);
    column.addWidget(content_, 1);
}

// --- Keeping up with the session ---

void CollectionView::scheduleSync()
{
    dirty_ = true;
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] {
        if (syncScheduled_)
            sync();
    }, Qt::QueuedConnection);
}

void CollectionView::syncIfScheduled()
{
    if (dirty_)
        sync();
}

void CollectionView::sync()
{
    syncScheduled_ = false;
    dirty_ = false;
    mosaicIDs_ = pool_.mosaicIDs();
    items_ = pool_.items(pool_.scope(), mosaicIDs_);
    shown_ = pool_.shown(items_);
    offered_ = pool_.offeredScopes();
    updateHeader();
    updateTiles();
    if (!shown_.empty())
        content_->setCurrentWidget(grid_);
    else if (pool_.filter().isActive())
        content_->setCurrentWidget(noMatches_);
    else {
        const EmptyTexts texts = emptyTexts(pool_.scope());
        placeholder_->titleLabel().setText(texts.title);
        placeholder_->detailLabel().setText(texts.detail);
        content_->setCurrentWidget(placeholder_);
    }
}

void CollectionView::loadPlaces()
{
    // The places search again only when their key changes (the library, the number of photos, the
    // first or the last photo); asking costs no more than that key.
    places_.load(session_);
}

const std::vector<PoolItem>& CollectionView::items()
{
    syncIfScheduled();
    return items_;
}

const std::vector<PoolItem>& CollectionView::shown()
{
    syncIfScheduled();
    return shown_;
}

const CollectionView::MosaicIDs& CollectionView::mosaicIDs()
{
    syncIfScheduled();
    return mosaicIDs_;
}

QWidget& CollectionView::shownContent() const { return *content_->currentWidget(); }

void CollectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadPlaces();
    // The grid takes the keyboard when the tab comes on screen; its ring shows on the cursor's tile only.
    if (content_->currentWidget() == grid_)
        grid_->setFocus(Qt::OtherFocusReason);
    setGridFocused(true);
}

void CollectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    headerWidth_ = std::max(0.0, width() - 2 * headerSidePadding);
    placeControls();
}

bool CollectionView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::Resize)
        gridResized();
    return QWidget::eventFilter(watched, event);
}

void CollectionView::gridResized()
{
    const double width = grid_->viewport()->width() + 2.0 * sidePadding;
    if (width == gridWidth_)
        return;
    gridWidth_ = width;
    grid_->setTileWidth(tileWidth(gridWidth_));
}

void CollectionView::setGridFocused(bool focused)
{
    if (focused == gridFocused_)
        return;
    gridFocused_ = focused;
    updateTiles();
}

void CollectionView::setCursor(std::optional<std::string> id)
{
    if (id == cursor_)
        return;
    cursor_ = std::move(id);
    updateTiles();
}

// --- Layout rules ---

CollectionView::HeaderLayout CollectionView::headerLayout(const HeaderNeeds& needs, double headerWidth)
{
    if (needs.segmented <= 0 || headerWidth <= 0)
        return HeaderLayout::segmentedOneRow;
    if (needs.segmented + 28 + needs.tools <= headerWidth)
        return HeaderLayout::segmentedOneRow;
    if (std::max(needs.segmented, needs.tools + 18) <= headerWidth)
        return HeaderLayout::segmentedTwoRows;
    if (needs.menu + 28 + needs.tools <= headerWidth)
        return HeaderLayout::menuOneRow;
    return HeaderLayout::menuTwoRows;
}

int CollectionView::columns(double gridWidth)
{
    const double fitting = std::floor((gridWidth - 2 * gridPadding + PoolTile::columnGap) / (minimumColumn + PoolTile::columnGap));
    return std::max(1, static_cast<int>(fitting));
}

double CollectionView::tileWidth(double gridWidth)
{
    const int count = columns(gridWidth);
    const double room = gridWidth - 2 * gridPadding - PoolTile::columnGap * (count - 1);
    // Whole points, and a point to spare: the list view wraps a row its cells fill exactly.
    return std::clamp(std::floor((room - 1) / count), 1.0, maximumColumn);
}

bool CollectionView::measureHeader()
{
    HeaderNeeds needs;
    needs.segmented = segments_->sizeHint().width();
    needs.menu = scopeMenu_->sizeHint().width();
    needs.tools = filterButton_->sizeHint().width() + controlSpacing + sortRow_->sizeHint().width() + controlSpacing +
                  selectAll_->sizeHint().width();
    return std::exchange(needs_, needs) != needs;
}

void CollectionView::placeControls()
{
    const HeaderLayout layout = headerLayout();
    if (placedLayout_ == layout)
        return;
    placedLayout_ = layout;
    for (QHBoxLayout* row : {firstRow_, secondRow_})
        while (QLayoutItem* item = row->takeAt(0))
            delete item;  // the widgets stay, owned by the control row
    const bool segmented = layout == HeaderLayout::segmentedOneRow || layout == HeaderLayout::segmentedTwoRows;
    const bool twoRows = layout == HeaderLayout::segmentedTwoRows || layout == HeaderLayout::menuTwoRows;
    QWidget* picker = segmented ? static_cast<QWidget*>(segments_) : scopeMenu_;
    segments_->setVisible(segmented);
    scopeMenu_->setVisible(!segmented);
    firstRow_->addWidget(picker);
    QHBoxLayout* tools = twoRows ? secondRow_ : firstRow_;
    if (twoRows)
        firstRow_->addStretch(1);
    tools->addWidget(filterButton_);
    tools->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    tools->addWidget(sortRow_);
    tools->addWidget(selectAll_);
    // The row is as high as its tallest control; two rows 8 apart.
    const auto rowHeight = [](std::initializer_list<const QWidget*> widgets) {
        int height = 0;
        for (const QWidget* widget : widgets)
            height = std::max(height, widget->sizeHint().height());
        return height;
    };
    const int pickerHeight = rowHeight({picker});
    const int toolsHeight = rowHeight({filterButton_, sortRow_, selectAll_});
    controls_->setFixedHeight(twoRows ? pickerHeight + static_cast<int>(headerRowSpacing) + toolsHeight
                                      : std::max(pickerHeight, toolsHeight));
    controlRows_->invalidate();
}

// --- What the header shows ---

QString CollectionView::title() const
{
    const auto subject = Subject::fromManifest(session_.manifest());
    const bool album = subject && subject->isAlbum();
    const QString name = session_.displayName();
    return album ? ui::localized("Photos in %@", {name}) : ui::localized("Photos of %@", {name});
}

QString CollectionView::addMoreHelp() const
{
    const auto subject = Subject::fromManifest(session_.manifest());
    if (subject && subject->isAlbum())
        return ui::localized("Adds up to 500 more local previews from the album to choose from");
    return ui::localized("Adds up to 500 more local previews of %@ from the Photos library to choose from",
                         {session_.displayName()});
}

QString CollectionView::subtitle(const MosaicIDs& mosaicIDs) const
{
    if (pool_.scope() == PoolScope::leftOut)
        return leftOutSummary(session_.manifest());
    if (pool_.scope() == PoolScope::removed)
        return ui::localized("Removed photos are out of the mosaic and its choices. The Photos library stays untouched.");
    const std::int64_t used = pool_.count(PoolScope::used, mosaicIDs);
    const std::int64_t all = pool_.count(PoolScope::all, mosaicIDs);
    return ui::localized("%lld of %lld in the mosaic", {number(used), number(all)}) + QStringLiteral(" · ") +
           ui::localized("Ctrl-click or Shift-click to choose several");
}

QString CollectionView::filterSummary(std::int64_t shown, std::int64_t items)
{
    return ui::localizedCount("Showing %lld of %lld", shown, {number(shown), number(items)});
}

std::vector<CollectionView::Chip> CollectionView::filterChips() const
{
    const PoolFilter& filter = pool_.filter();
    std::vector<Chip> chips;
    if (filter.favorites)
        chips.push_back({Chip::Kind::favorites, ui::localized("Favorites")});
    if (filter.friends)
        chips.push_back({Chip::Kind::friends, ui::localized("From friends")});
    if (filter.crops)
        chips.push_back({Chip::Kind::crops, ui::localized("Crops to check")});
    if (!filter.year.isEmpty())
        chips.push_back({Chip::Kind::year, filter.year});
    if (!filter.place.isEmpty())
        chips.push_back({Chip::Kind::place, filter.place});
    return chips;
}

void CollectionView::removeChip(Chip::Kind kind)
{
    PoolFilter filter = pool_.filter();
    switch (kind) {
    case Chip::Kind::favorites: filter.favorites = false; break;
    case Chip::Kind::friends: filter.friends = false; break;
    case Chip::Kind::crops: filter.crops = false; break;
    case Chip::Kind::year: filter.year.clear(); break;
    case Chip::Kind::place: filter.place.clear(); break;
    }
    pool_.setFilter(std::move(filter));
}

QString CollectionView::leftOutPhrase(std::string_view code, std::int64_t count)
{
    if (code == "screenshot")
        return ui::localizedCount("%lld screenshots", count, {number(count)});
    if (code == "blurred")
        return ui::localizedCount("%lld blurred", count, {number(count)});
    if (code == "burst")
        return ui::localizedCount("%lld burst leftovers", count, {number(count)});
    if (code == "panorama")
        return ui::localizedCount("%lld panoramas", count, {number(count)});
    return {};
}

QString CollectionView::leftOutSummary(const JSON& manifest)
{
    const auto entries = arrayMember(manifest, "left_out");
    std::map<std::string, std::int64_t, std::less<>> counts;
    for (const JSON& entry : entries)
        ++counts[stringMember(entry, "reason").value_or(std::string())];
    QStringList phrases;
    for (const std::string_view code : {"screenshot", "blurred", "burst", "panorama"}) {
        const auto found = counts.find(code);
        if (found != counts.end() && found->second >= 1)
            phrases.push_back(leftOutPhrase(code, found->second));
    }
    return ui::localizedCount("%lld left out on the Photos library’s judgement: %@. Favorites are never left out. Put any "
                         "back with a click; it joins the collection, ready to add to the mosaic.", static_cast<double>(entries.size()),
                         {number(static_cast<std::int64_t>(entries.size())), phrases.join(QStringLiteral(", "))});
}

CollectionView::EmptyTexts CollectionView::emptyTexts(PoolScope scope)
{
    switch (scope.kind()) {
    case PoolScope::Case::all:
        return {ui::localized("Nothing here"), ui::localized("No photographs match this filter.")};
    case PoolScope::Case::used:
        return {ui::localized("The mosaic is empty"), ui::localized("Recalculate the mosaic to fill it with photos.")};
    case PoolScope::Case::unused:
        return {ui::localized("Every photo is in the mosaic"),
                ui::localized("Add more photos (above) for more to choose from.")};
    case PoolScope::Case::removed:
        return {ui::localized("No removed photos"),
                ui::localized("The trash icon removes wrong matches from this project. The Photos library stays untouched.")};
    case PoolScope::Case::leftOut:
        return {ui::localized("Nothing left out"),
                ui::localized("Screenshots, burst leftovers, panoramas and blurred photos that the Photos library marks "
                              "would be listed here, each with a way back in.")};
    }
    return {};
}

std::vector<FilterChip*> CollectionView::chips() const { return chips_; }

void CollectionView::updateHeader()
{
    updatingControls_ = true;
    if (const QString text = title(); text != title_->plainText()) {
        title_->setText({StyledRun{text, StudioFont::studioSmallTitle(), StudioPalette::headlineInk}});
        title_->setAccessibleName(text);
    }
    addMore_->setVisible(scopeIsMosaic());
    addMore_->setEnabled(!session_.job().busy && session_.canEdit());
    addMore_->setToolTip(plainToolTip(addMoreHelp()));

    // The status line, or the filters.
    const bool filtering = pool_.filter().isActive();
    status_->setVisible(!filtering);
    summaryRow_->setVisible(filtering);
    if (!filtering)
        status_->setText(subtitle(mosaicIDs_));
    else
        summaryLabel_->setText(filterSummary(static_cast<std::int64_t>(shown_.size()),
                                             static_cast<std::int64_t>(items_.size())));
    // The chips are made again only when the filter changed.
    if (std::vector<Chip> wanted = filtering ? filterChips() : std::vector<Chip>(); wanted != shownChips_) {
        for (FilterChip* chip : chips_)
            delete chip;
        chips_.clear();
        int at = summaryLayout_->indexOf(clearFilters_);
        for (const Chip& chip : wanted) {
            auto* shown = new FilterChip(chip.text, summaryRow_);
            connect(shown, &QAbstractButton::clicked, this, [this, kind = chip.kind] {
                // The chip goes with its filter: the click is over before the chips are made again.
                QMetaObject::invokeMethod(this, [this, kind] { removeChip(kind); }, Qt::QueuedConnection);
            });
            summaryLayout_->insertWidget(at++, shown);
            chips_.push_back(shown);
        }
        shownChips_ = std::move(wanted);
    }

    // The scope picker, in both forms.
    std::vector<QString> texts;
    std::int64_t chosen = -1;
    for (std::size_t i = 0; i < offered_.size(); ++i) {
        texts.push_back(counted(offered_[i].label(), pool_.count(offered_[i], mosaicIDs_)));
        if (offered_[i] == pool_.scope())
            chosen = static_cast<std::int64_t>(i);
    }
    segments_->setSegments(texts);
    segments_->setChosen(static_cast<int>(chosen));
    bool sameTexts = scopeMenu_->count() == static_cast<int>(texts.size());
    for (int i = 0; sameTexts && i < scopeMenu_->count(); ++i)
        sameTexts = scopeMenu_->itemText(i) == texts[static_cast<std::size_t>(i)];
    if (!sameTexts) {
        scopeMenu_->clear();
        for (const QString& text : texts)
            scopeMenu_->addItem(text);
    }
    scopeMenu_->setCurrentIndex(static_cast<int>(chosen));

    filterButton_->setIcon(SystemImage::icon(
        filtering ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease.circle", StudioPalette::ink));
    const auto& sorts = PoolSort::cases();
    sortPicker_->setCurrentIndex(static_cast<int>(std::find(sorts.begin(), sorts.end(), pool_.sort()) - sorts.begin()));

    const bool deselects = selectAllDeselects();
    const bool enabled = session_.canEdit() && !shown_.empty();
    selectAll_->setText(deselects ? ui::localized("Deselect") : ui::localized("Select all"));
    selectAll_->setEnabled(enabled);
    selectAllAction_->setEnabled(enabled && !deselects);
    deselectAction_->setEnabled(enabled && deselects);
    const bool removable = !deleteKeyTargets().empty();
    for (QAction* action : deleteKeys_)
        action->setEnabled(removable);
    updatingControls_ = false;

    if (measureHeader())
        placedLayout_.reset();
    placeControls();
}

void CollectionView::updateFilterMenu()
{
    // The pickers' submenus are the menu's children, which clearing its actions leaves.
    for (QMenu* submenu : filterMenu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete submenu;
    filterMenu_->clear();
    const PoolFilter filter = pool_.filter();
    const PhotoPool::FlagCounts flags = PhotoPool::flagCounts(items_);
    const auto toggle = [this, &filter](const QString& text, bool PoolFilter::*field) {
        QAction* action = filterMenu_->addAction(text);
        action->setCheckable(true);
        action->setChecked(filter.*field);
        connect(action, &QAction::toggled, this, [this, field](bool checked) {
            PoolFilter changed = pool_.filter();
            changed.*field = checked;
            pool_.setFilter(std::move(changed));
        });
    };
    toggle(counted(ui::localized("Favorites"), flags.favorites), &PoolFilter::favorites);
    toggle(counted(ui::localized("From friends"), flags.friends), &PoolFilter::friends);
    toggle(counted(ui::localized("Crops to check"), flags.crops), &PoolFilter::crops);
    filterMenu_->addSeparator();

    // A picker: the "every" choice (the empty text), then each choice with its count.
    const auto picker = [this](const QString& title, const QString& every, const std::vector<PhotoPool::Choice>& choices,
                               const QString& current, QString PoolFilter::*field) {
        QMenu* menu = filterMenu_->addMenu(title);
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        const auto add = [&](const QString& text, const QString& value) {
            QAction* action = menu->addAction(text);
            action->setCheckable(true);
            action->setChecked(value == current);
            group->addAction(action);
            connect(action, &QAction::triggered, this, [this, field, value] {
                PoolFilter changed = pool_.filter();
                changed.*field = value;
                pool_.setFilter(std::move(changed));
            });
        };
        add(every, QString());
        // Years and places are shown as written: a menu would take an ampersand for a shortcut.
        for (const PhotoPool::Choice& choice : choices)
            add(counted(QString(choice.text).replace('&', QStringLiteral("&&")), choice.count), choice.text);
    };
    picker(ui::localized("Year"), ui::localized("Every year"), PhotoPool::yearChoices(items_), filter.year,
           &PoolFilter::year);
    const auto places = pool_.placeChoices(items_);
    if (!places.empty())
        picker(ui::localized("Place"), ui::localized("Every place"), places, filter.place, &PoolFilter::place);
    if (filter.isActive()) {
        filterMenu_->addSeparator();
        QAction* clear = filterMenu_->addAction(ui::localized("Clear filters"));
        connect(clear, &QAction::triggered, this, [this] { pool_.clearFilters(); });
    }
}

// --- The tiles ---

bool CollectionView::scopeIsMosaic() const
{
    const PoolScope scope = pool_.scope();
    return scope == PoolScope::all || scope == PoolScope::used || scope == PoolScope::unused;
}

PoolTile CollectionView::tileFor(const PoolItem& item, const std::optional<std::string>& focused, bool canEdit)
{
    PoolTile tile;
    tile.item = item;
    tile.date = poolDateText(item.date());
    const auto place = places_.byID().find(item.id);
    if (item.reason)
        tile.place = item.reason;
    else if (place != places_.byID().end())
        tile.place = place->second.shortName;
    if (place != places_.byID().end())
        tile.fullPlace = place->second.full;
    tile.selected = session_.selection().contains(item.id) || focused == item.id;
    tile.dimmed = pool_.scope() == PoolScope::all && !item.inMosaic;
    tile.pending = session_.pendingRemoval().contains(item.id) || session_.removingNow().contains(item.id);
    tile.clickable = canEdit;
    switch (pool_.scope().kind()) {
    case PoolScope::Case::removed: tile.action = PoolTile::Action::restore; break;
    case PoolScope::Case::leftOut: tile.action = PoolTile::Action::putBack; break;
    default: tile.action = PoolTile::Action::remove; break;
    }
    tile.actionEnabled = tile.action == PoolTile::Action::remove || canEdit;
    tile.forceAction = false;
    tile.keyboard = gridFocused_ && cursor_ == item.id;
    QPointer<CollectionView> view(this);
    tile.open = [view, id = item.id] {
        if (view)
            view->click(id, view->shown(), static_cast<CollectionGrid*>(view->grid_)->clickModifiers());
    };
    tile.act = [view, action = tile.action, id = item.id] {
        if (view)
            view->perform(action, id);
    };
    return tile;
}

void CollectionView::updateTiles()
{
    if (dirty_)
        return;  // the sync to come makes them
    // Read once for every tile: the list is made again at each cursor move and session change.
    const std::optional<std::string> focused = session_.focusedPhotoID();
    const bool canEdit = session_.canEdit();
    std::vector<PoolTile> tiles;
    tiles.reserve(shown_.size());
    for (const PoolItem& item : shown_)
        tiles.push_back(tileFor(item, focused, canEdit));
    grid_->tiles().setTiles(std::move(tiles));
}

// --- Choosing photos ---

void CollectionView::clearFocus()
{
    session_.setSelectedSlot(std::nullopt);
    session_.setReviewingID(std::nullopt);
}

void CollectionView::click(const std::string& id, const std::vector<PoolItem>& shown, Qt::KeyboardModifiers modifiers)
{
    const std::optional<std::string> previous = anchor() ? anchor() : session_.focusedPhotoID();
    setCursor(id);
    setGridFocused(true);
    if (!grid_->hasFocus())
        grid_->setFocus(Qt::MouseFocusReason);
    if (modifiers.testFlag(Qt::ShiftModifier) && previous) {
        const auto from = indexIn(shown, previous);
        const auto to = indexIn(shown, id);
        if (from && to) {
            PhotoIDs selection = session_.selection();
            for (std::int64_t i = std::min(*from, *to); i <= std::max(*from, *to); ++i)
                selection.insert(shown[static_cast<std::size_t>(i)].id);
            session_.setSelection(std::move(selection));
            syncFocus();
            return;
        }
    }
    if (modifiers.testFlag(Qt::ControlModifier))
        toggle(id);
    else
        choose(id);
}

void CollectionView::choose(const std::string& id)
{
    pool_.setAnchor(id);
    if (scopeIsMosaic()) {
        session_.setSelection({id});
        session_.focus(id);
        return;
    }
    clearFocus();
    const PhotoIDs& selection = session_.selection();
    const bool onlyThis = selection.size() == 1 && selection.contains(id);
    session_.setSelection(onlyThis ? PhotoIDs{} : PhotoIDs{id});
}

void CollectionView::toggle(const std::string& id)
{
    PhotoIDs selection = session_.selection();
    if (selection.empty())
        if (const auto focused = session_.focusedPhotoID())
            selection.insert(*focused);
    if (!selection.erase(id))
        selection.insert(id);
    session_.setSelection(std::move(selection));
    pool_.setAnchor(id);
    syncFocus();
}

void CollectionView::syncFocus()
{
    if (!scopeIsMosaic()) {
        clearFocus();
        return;
    }
    const PhotoIDs& selection = session_.selection();
    if (selection.size() == 1)
        session_.focus(*selection.begin());
    else if (selection.empty())
        session_.clearSelection();
    else
        clearFocus();
}

void CollectionView::step(Direction direction, bool extend, const std::vector<PoolItem>& shown)
{
    if (shown.empty())
        return;
    const std::optional<std::string> current = cursor_ ? cursor_ : anchor() ? anchor() : session_.focusedPhotoID();
    const std::optional<std::int64_t> currentIndex = indexIn(shown, current);
    const std::int64_t rows = columns();
    std::int64_t delta = 0;
    switch (direction) {
    case Direction::up: delta = -rows; break;
    case Direction::down: delta = rows; break;
    case Direction::left: delta = -1; break;
    case Direction::right: delta = 1; break;
    }
    const auto last = static_cast<std::int64_t>(shown.size()) - 1;
    const std::int64_t target = currentIndex ? std::clamp(*currentIndex + delta, std::int64_t{0}, last) : 0;
    const std::string& targetID = shown[static_cast<std::size_t>(target)].id;
    setCursor(targetID);
    if (!extend) {
        pool_.setAnchor(targetID);
        const bool hadFocus = session_.selectedSlot().has_value() || session_.reviewingID().has_value();
        session_.setSelection({targetID});
        if (scopeIsMosaic() && hadFocus)
            session_.focus(targetID);
        else
            clearFocus();
        return;
    }
    const std::int64_t start = indexIn(shown, anchor()).value_or(currentIndex.value_or(target));
    PhotoIDs selection;
    for (std::int64_t i = std::min(start, target); i <= std::max(start, target); ++i)
        selection.insert(shown[static_cast<std::size_t>(i)].id);
    const bool several = selection.size() >= 2;
    session_.setSelection(std::move(selection));
    if (!anchor())
        pool_.setAnchor(shown[static_cast<std::size_t>(currentIndex.value_or(target))].id);
    if (several)
        clearFocus();
}

void CollectionView::move(Direction direction, Qt::KeyboardModifiers modifiers)
{
    step(direction, modifiers.testFlag(Qt::ShiftModifier), shown());
    scrollToCursor(isVisible());
}

bool CollectionView::keyPress(int key, const std::vector<PoolItem>& shown)
{
    const bool space = key == Qt::Key_Space;
    if (!space && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The cursor when it is listed: after a change of scope it may name a photo of another list.
    std::optional<std::string> target;
    if (indexIn(shown, cursor_))
        target = cursor_;
    else if (!shown.empty())
        target = shown.front().id;
    if (!target)
        return false;
    setCursor(*target);
    if (space)
        toggle(*target);
    else
        choose(*target);
    return true;
}

void CollectionView::scrollToCursor(bool animated)
{
    if (!cursor_)
        return;
    syncIfScheduled();
    const auto row = grid_->tiles().row(*cursor_);
    if (!row)
        return;
    const QRect cell = grid_->visualRect(grid_->tiles().index(*row));
    QScrollBar* bar = grid_->verticalScrollBar();
    const int height = grid_->viewport()->height();
    // The smallest scroll that shows the whole cell.
    int value = bar->value();
    if (cell.top() < 0)
        value += cell.top();
    else if (cell.bottom() + 1 > height)
        value += std::min(cell.top(), cell.bottom() + 1 - height);
    value = std::clamp(value, bar->minimum(), bar->maximum());
    if (value == bar->value())
        return;
    auto* running = bar->findChild<QPropertyAnimation*>(QStringLiteral("cursorScroll"));
    delete running;
    if (!animated) {
        bar->setValue(value);
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setObjectName(QStringLiteral("cursorScroll"));
    animation->setDuration(scrollMilliseconds);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool CollectionView::selectAllDeselects() const
{
    return session_.selection().size() >= 2 || session_.showsSelectionPanel();
}

bool CollectionView::selectAllEnabled() { return session_.canEdit() && !shown().empty(); }

void CollectionView::selectAll()
{
    if (!selectAllEnabled())
        return;
    if (selectAllDeselects()) {
        session_.clearSelection();
        return;
    }
    PhotoIDs ids;
    for (const PoolItem& item : shown())
        ids.insert(item.id);
    session_.setSelection(std::move(ids));
    clearFocus();
}

void CollectionView::chooseScope(PoolScope scope)
{
    if (updatingControls_)
        return;
    pool_.setScope(scope);
}

// --- Acting on photos ---

void CollectionView::perform(PoolTile::Action action, const std::string& id)
{
    switch (action.kind()) {
    case PoolTile::Action::Case::remove: session_.removePhotos({id}); break;
    case PoolTile::Action::Case::restore: session_.restorePhotos({id}); break;
    case PoolTile::Action::Case::putBack: session_.putBack({id}); break;
    }
}

QMenu* CollectionView::contextMenu(const std::string& id, const MosaicIDs& mosaicIDs, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const PhotoIDs targets = session_.selection().contains(id) ? session_.selection() : PhotoIDs{id};
    const auto count = static_cast<std::int64_t>(targets.size());
    const bool canEdit = session_.canEdit();
    switch (pool_.scope().kind()) {
    case PoolScope::Case::leftOut: {
        QAction* putBack = menu->addAction(ui::localizedCount("Put %lld photos back", count, {number(count)}));
        putBack->setEnabled(canEdit);
        connect(putBack, &QAction::triggered, this, [this, targets] { session_.putBack(targets); });
        break;
    }
    case PoolScope::Case::removed: {
        QAction* restore = menu->addAction(ui::localizedCount("Restore %lld photos", count, {number(count)}));
        restore->setEnabled(canEdit);
        connect(restore, &QAction::triggered, this, [this, targets] { session_.restorePhotos(targets); });
        break;
    }
    default: {
        const auto outside = static_cast<std::int64_t>(
            std::count_if(targets.begin(), targets.end(), [&](const std::string& target) { return !mosaicIDs.contains(target); }));
        QAction* add = menu->addAction(ui::localizedCount("Add %lld photos to the mosaic", outside, {number(outside)}));
        add->setEnabled(outside > 0 && canEdit);
        connect(add, &QAction::triggered, this, [this, targets] { session_.addPhotos(targets); });
        QAction* remove = menu->addAction(SystemImage::icon("trash", StudioPalette::red),
                                          ui::localizedCount("Remove %lld photos", count, {number(count)}));
        // The desktop has no destructive role for menu items: the red trash marks it.
        remove->setProperty("destructive", true);
        connect(remove, &QAction::triggered, this, [this, targets] { removeTargets(targets); });
        break;
    }
    }
    return menu;
}

void CollectionView::showContextMenu(const QPoint& position)
{
    const QModelIndex index = grid_->indexAt(position);
    if (!index.isValid() || !grid_->tileGeometry(index.row()).tile.contains(QPointF(position)))
        return;
    const std::string id = grid_->tiles().tile(index.row()).item.id;
    QMenu* menu = contextMenu(id, mosaicIDs(), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(grid_->viewport()->mapToGlobal(position));
}

void CollectionView::removeTargets(const PhotoIDs& ids)
{
    if (ids.empty())
        return;
    session_.clearSelection();
    session_.removePhotos(ids);
}

CollectionView::PhotoIDs CollectionView::deleteKeyTargets() const
{
    if (!scopeIsMosaic())
        return {};
    if (!session_.selection().empty())
        return session_.selection();
    if (const auto focused = session_.focusedPhotoID())
        return {*focused};
    return {};
}

void CollectionView::addMorePhotos()
{
    if (!scopeIsMosaic() || session_.job().busy || !session_.canEdit())
        return;
    // The tab shows the new photos when the session reads the manifest again.
    session_.run(QStringLiteral("expand"), JSON::object());
}

}  // namespace rirazovar
