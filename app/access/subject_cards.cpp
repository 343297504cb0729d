#include "app/access/subject_cards.h"

#include <QFuture>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"

namespace rirazovar {

namespace {

QString keyOf(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

QFont weighted(QFont font, bool semibold)
{
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    return font;
}

// The image scaled to cover the frame, centred, cut to the frame, at the device's pixels; kept in
// Qt's pixmap cache, so that repainting a card does not scale its image again.
QPixmap coverPixmap(const QImage& image, QSizeF frame, double ratio)
{
    const QSize pixels = (frame * ratio).toSize();
    if (image.isNull() || pixels.isEmpty())
        return {};
    const QString key = QStringLiteral("subjectCard:%1:%2x%3").arg(image.cacheKey()).arg(pixels.width()).arg(pixels.height());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        const QImage scaled = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect cut((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2, pixels.width(),
                        pixels.height());
        pixmap = QPixmap::fromImage(scaled.copy(cut));
        QPixmapCache::insert(key, pixmap);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The text in at most `lines` lines of the width, the last one cut with an ellipsis when more remains;
// each line centred or at the left. Gives the number of lines drawn.
int drawLines(QPainter& painter, const QString& text, const QFont& font, const QRectF& area, int lines, bool centred)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> pieces;
    while (static_cast<int>(pieces.size()) < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        pieces.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    painter.setFont(font);
    double y = area.top();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        QString piece = last ? text.mid(pieces[i].first) : text.mid(pieces[i].first, pieces[i].second);
        piece = metrics.elidedText(last ? piece.simplified() : piece.trimmed(), Qt::ElideRight, area.width());
        painter.drawText(QRectF(area.left(), y, area.width(), metrics.height()),
                         (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine, piece);
        y += metrics.lineSpacing();
    }
    return static_cast<int>(pieces.size());
}

double cardLineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

}  // namespace

// ---- SubjectCardModel ----

SubjectCardModel::SubjectCardModel(QObject* parent) : QAbstractListModel(parent) {}

void SubjectCardModel::setCards(std::vector<SubjectCard> cards)
{
    if (cards == cards_)
        return;
    const bool sameCards = cards.size() == cards_.size() &&
                           std::equal(cards.begin(), cards.end(), cards_.begin(),
                                      [](const SubjectCard& a, const SubjectCard& b) { return a.uuid == b.uuid; });
    if (sameCards) {
        cards_ = std::move(cards);
        if (!cards_.empty())
            emit dataChanged(index(0), index(static_cast<int>(cards_.size()) - 1));
        return;
    }
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
}

int SubjectCardModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(cards_.size());
}

QVariant SubjectCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(cards_.size()))
        return {};
    const SubjectCard& card = cards_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return card.title;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return card.accessibleName;
    case imageRole: {
        if (!card.image)
            return QImage();
        if (auto image = StudioSession::imageCache().image(*card.image))
            return *image;
        const QString key = keyOf(*card.image);
        if (unreadable_.contains(key) || !loading_.insert(key).second)
            return QImage();
        // Read off the GUI thread; the answer comes back while the model exists.
        StudioSession::cachedImage(*card.image)
            .then(const_cast<SubjectCardModel*>(this),
                  [model = const_cast<SubjectCardModel*>(this), key](const std::optional<QImage>& image) {
                      model->imageLoaded(key, image.has_value());
                  });
        return QImage();
    }
    default:
        return {};
    }
}

void SubjectCardModel::imageLoaded(const QString& key, bool ok)
{
    loading_.erase(key);
    if (!ok) {
        unreadable_.insert(key);
        return;
    }
    for (std::size_t row = 0; row < cards_.size(); ++row) {
        if (cards_[row].image && keyOf(*cards_[row].image) == key)
            emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), {imageRole});
    }
}

// ---- SubjectCardDelegate ----

SubjectCardDelegate::SubjectCardDelegate(AdaptiveColour accent, QObject* parent)
    : QStyledItemDelegate(parent), accent_(accent)
{
}

int SubjectCardDelegate::cardHeight(SubjectCard::Kind kind)
{
    if (kind == SubjectCard::Kind::person)
        return static_cast<int>(shadowRoom + faceSide + faceGap + nameArea);
    return static_cast<int>(coverHeight + coverGap + cardLineHeight(PlatformText::callout()) + coverGap +
                            cardLineHeight(PlatformText::caption()));
}

void SubjectCardDelegate::setCellSize(QSize size, int columnSpacing, int rowSpacing)
{
    cell_ = size;
    columnSpacing_ = columnSpacing;
    rowSpacing_ = rowSpacing;
}

QSize SubjectCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return cell_; }

QRectF SubjectCardDelegate::cardRect(const QRect& cell) const
{
    return QRectF(cell).adjusted(columnSpacing_ / 2.0, 0, -columnSpacing_ / 2.0, -rowSpacing_);
}

void SubjectCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const SubjectCardModel*>(index.model());
    if (model == nullptr || index.row() >= static_cast<int>(model->cards().size()))
        return;
    const SubjectCard& card = model->cards()[static_cast<std::size_t>(index.row())];
    const QImage image = index.data(SubjectCardModel::imageRole).value<QImage>();
    const bool chosen = option.state.testFlag(QStyle::State_Selected);
    const double ratio = option.widget != nullptr ? option.widget->devicePixelRatioF() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = cardRect(option.rect);
    if (card.kind == SubjectCard::Kind::person)
        paintPerson(*painter, area, card, image, chosen);
    else
        paintCover(*painter, area, card, image, chosen, ratio);
    // The keyboard's place among the cards, in the studio's focus ring, once the keyboard moved the focus.
    if (option.state.testFlag(QStyle::State_HasFocus) && option.widget != nullptr && option.widget->hasFocus() &&
        option.widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter->setPen(QPen(keyboardFocusColour.resolved(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(area.adjusted(-3, -3, 3, 3), 8, 8);
    }
    painter->restore();
}

void SubjectCardDelegate::paintPerson(QPainter& painter, const QRectF& card, const SubjectCard& item,
                                      const QImage& image, bool chosen) const
{
    const QRectF face(card.center().x() - faceSide / 2, card.top() + shadowRoom, faceSide, faceSide);
    // The shadow: black at 12 %, blurred over 6 points, 2 points down.
    const double radius = faceSide / 2;
    const double blur = 6;
    QRadialGradient shadow(face.center() + QPointF(0, 2), radius + blur);
    shadow.setColorAt((radius - blur) / (radius + blur), QColor(0, 0, 0, 31));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(face.center() + QPointF(0, 2), radius + blur, radius + blur);

    QPainterPath circle;
    circle.addEllipse(face);
    if (!image.isNull()) {
        painter.save();
        painter.setClipPath(circle);
        painter.drawPixmap(face.topLeft(), coverPixmap(image, face.size(), painter.device()->devicePixelRatioF()));
        painter.restore();
    } else {
        painter.setBrush(accent_.withOpacity(0.12).resolved());
        painter.drawPath(circle);
        const StudioFont::Outline letter = StudioFont::studioLargeTitle().outline(item.initial);
        const QRectF bounds = letter.path.boundingRect();
        painter.setBrush(accent_.resolved());
        painter.drawPath(letter.path.translated(face.center() - bounds.center()));
    }
    const double line = chosen ? 4 : 1;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen((chosen ? accent_ : StudioPalette::hairline).resolved(), line));
    painter.drawEllipse(face.adjusted(line / 2, line / 2, -line / 2, -line / 2));

    const QFont nameFont = weighted(PlatformText::callout(), chosen);
    const QRectF names(card.left(), face.bottom() + faceGap, card.width(), nameArea);
    painter.setPen((item.quietTitle ? StudioPalette::secondaryInk : StudioPalette::primaryLabel).resolved());
    // The name takes one or two lines; the count follows 2 points under it.
    const int lines = drawLines(painter, item.title, nameFont, names, 2, true);
    const double countTop = names.top() + std::max(1, lines) * QFontMetricsF(nameFont).lineSpacing() + 2;
    painter.setPen(StudioPalette::secondaryInk.resolved());
    drawLines(painter, item.detail, PlatformText::caption(), QRectF(names.left(), countTop, names.width(), 20), 1, true);
}

void SubjectCardDelegate::paintCover(QPainter& painter, const QRectF& card, const SubjectCard& item,
                                     const QImage& image, bool chosen, double ratio) const
{
    const QRectF cover(card.left(), card.top(), card.width(), coverHeight);
    QPainterPath shape;
    shape.addRoundedRect(cover, coverRadius, coverRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::faintFill.resolved());
    painter.drawPath(shape);
    if (!image.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        painter.drawPixmap(cover.topLeft(), coverPixmap(image, cover.size(), ratio));
        painter.restore();
    } else if (!item.symbol.empty()) {
        // The title style's size.
        const double side = 26;
        const QPixmap symbol = SystemImage::pixmap(item.symbol, side, accent_.resolved(), ratio);
        painter.drawPixmap(QPointF(cover.center().x() - side / 2, cover.center().y() - side / 2), symbol);
    }
    const double line = chosen ? 3 : 1;
    QPainterPath border;
    border.addRoundedRect(cover.adjusted(line / 2, line / 2, -line / 2, -line / 2), coverRadius - line / 2,
                          coverRadius - line / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen((chosen ? accent_ : StudioPalette::hairline).resolved(), line));
    painter.drawPath(border);

    const QFont titleFont = weighted(PlatformText::callout(), chosen);
    const double titleTop = cover.bottom() + coverGap;
    painter.setPen(StudioPalette::primaryLabel.resolved());
    drawLines(painter, item.title, titleFont, QRectF(card.left(), titleTop, card.width(), cardLineHeight(titleFont)), 1,
              false);
    const QFont detailFont = PlatformText::caption();
    painter.setPen(StudioPalette::secondaryInk.resolved());
    drawLines(painter, item.detail, detailFont,
              QRectF(card.left(), titleTop + cardLineHeight(titleFont) + coverGap, card.width(), cardLineHeight(detailFont)), 1,
              false);
}

// ---- CardGrid ----

CardGrid::Layout CardGrid::layoutFor(int available, const Columns& columns)
{
    Layout layout;
    const int width = std::max(0, available);
    layout.count = std::max(1, (width + columns.spacing) / (columns.minimum + columns.spacing));
    layout.width = std::clamp((width - (layout.count - 1) * columns.spacing) / layout.count, 1, columns.maximum);
    const int total = layout.count * layout.width + (layout.count - 1) * columns.spacing;
    layout.margin = std::max(0.0, (width - total) / 2.0);
    return layout;
}

CardGrid::CardGrid(SubjectCard::Kind kind, Columns columns, AdaptiveColour accent, QWidget* parent)
    : QListView(parent), kind_(kind), columns_(columns), model_(this), delegate_(accent, this)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setMouseTracking(false);
    // The cards lie on the screen's own background.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setItemDelegate(&delegate_);
    setModel(&model_);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { emit cardPressed(index.row()); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    repaintOnAppearance(viewport());
    relayout(width());
}

void CardGrid::relayout(int width)
{
    layout_ = layoutFor(width, columns_);
    const QSize cell(layout_.width + columns_.spacing, SubjectCardDelegate::cardHeight(kind_) + columns_.rowSpacing);
    delegate_.setCellSize(cell, columns_.spacing, columns_.rowSpacing);
    setGridSize(cell);
    // The cells are spacing wider than the cards: half of it on either side of each.
    const int margin = static_cast<int>(std::floor(layout_.margin - columns_.spacing / 2.0 + 0.5));
    setViewportMargins(std::max(0, margin), 0, 0, 0);
}

int CardGrid::heightForWidth(int width) const
{
    const int count = static_cast<int>(model_.cards().size());
    if (count == 0)
        return 0;
    const Layout layout = layoutFor(width, columns_);
    const int rows = (count + layout.count - 1) / layout.count;
    return rows * (SubjectCardDelegate::cardHeight(kind_) + columns_.rowSpacing);
}

QSize CardGrid::sizeHint() const
{
    const int width = std::max(this->width(), columns_.minimum);
    return {width, heightForWidth(width)};
}

QSize CardGrid::minimumSizeHint() const { return {columns_.minimum, 0}; }

void CardGrid::setChosenRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (const int row : rows) {
        if (row >= 0 && row < model_.rowCount())
            selection.select(model_.index(row), model_.index(row));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> CardGrid::chosenRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CardGrid::resizeEvent(QResizeEvent* event)
{
    relayout(event->size().width());
    QListView::resizeEvent(event);
}

void CardGrid::keyPressEvent(QKeyEvent* event)
{
    // Space presses the current card, as it presses a button.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        emit cardPressed(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CardGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A card is a button: the second click of a double click is one more press.
    QListView::mousePressEvent(event);
}

void CardGrid::wheelEvent(QWheelEvent* event)
{
    // The grid is as tall as its cards: the scroll area round it scrolls.
    event->ignore();
}

}  // namespace rirazovar
