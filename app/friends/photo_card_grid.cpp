#include "app/friends/photo_card_grid.h"

#include <algorithm>
#include <cmath>

#include "app/session/studio_session.h"

namespace rirazovar {

// --- The model ---

PhotoCardModel::PhotoCardModel(QObject* parent)
    : UploadCardModel([](const PhotoCard& a, const PhotoCard& b) { return a.id() == b.id(); }, parent)
{
}

Qt::ItemFlags PhotoCardModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    return card(index.row()).isEnabled() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// --- The grid ---

PhotoCardGrid::PhotoCardGrid(QWidget* parent) : UploadCardGrid(photoColumns, parent)
{
    setModel(&model_);
    relayOut();
    connect(this, &UploadCardGrid::cardClicked, this, [this](int row, QPoint) {
        // A copy: what the card opens may replace the list, and with it the card.
        const PhotoCard card = model_.card(row);
        card.click();
    });
    connect(this, &UploadCardGrid::cardActivated, this, [this](int row) {
        const PhotoCard card = model_.card(row);
        card.click();
    });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { reads_.forgetUnreadable(); });
    // Only cards on screen ask for thumbnails: those draw again.
    connect(&reads_, &CachedImageReads::read, this, [this] {
        viewport()->update();
        emit thumbnailRead();
    });
}

int PhotoCardGrid::cardHeight(int width) const { return static_cast<int>(std::ceil(PhotoCard::height(width))); }

void PhotoCardGrid::paintCard(QPainter& painter, int row, const QRectF& bounds, bool)
{
    model_.card(row).paint(painter, bounds, thumbnail(row));
}

std::optional<QImage> PhotoCardGrid::thumbnail(int row)
{
    const auto file = model_.card(row).thumbnailFile();
    if (!file)
        return std::nullopt;
    return reads_.image(*file);
}

}  // namespace rirazovar
