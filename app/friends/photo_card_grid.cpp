#include "app/friends/photo_card_grid.h"

#include <algorithm>
#include <cmath>

#include "app/session/studio_session.h"

namespace rirazovar {

// --- The model ---

PhotoCardModel::PhotoCardModel(QObject* parent) : QAbstractListModel(parent) {}

void PhotoCardModel::setCards(std::vector<PhotoCard> cards)
{
    const bool samePhotos = std::equal(cards.begin(), cards.end(), cards_.begin(), cards_.end(),
                                       [](const PhotoCard& a, const PhotoCard& b) { return a.id() == b.id(); });
    if (samePhotos) {
        cards_ = std::move(cards);
        if (!cards_.empty())
            emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
}

int PhotoCardModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(cards_.size());
}

QVariant PhotoCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return card(index.row()).accessibilityLabel();
    default: return {};
    }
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
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { unreadable_.clear(); });
}

PhotoCardGrid::~PhotoCardGrid()
{
    for (auto& [file, watcher] : reading_)
        watcher->disconnect(this);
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
    if (auto cached = StudioSession::imageCache().image(*file))
        return cached;
    if (reading_.contains(*file) || unreadable_.contains(*file))
        return std::nullopt;
    auto watcher = std::make_unique<QFutureWatcher<std::optional<QImage>>>();
    connect(watcher.get(), &QFutureWatcher<std::optional<QImage>>::finished, this,
            [this, path = *file] { finishRead(path); });
    watcher->setFuture(StudioSession::cachedImage(*file));
    reading_.emplace(*file, std::move(watcher));
    return std::nullopt;
}

void PhotoCardGrid::finishRead(const std::filesystem::path& file)
{
    const auto found = reading_.find(file);
    if (found == reading_.end())
        return;
    const QFuture<std::optional<QImage>> future = found->second->future();
    const bool read = future.resultCount() > 0 && future.result().has_value();
    // The watcher sends the signal being handled: it goes once the handling is over.
    found->second.release()->deleteLater();
    reading_.erase(found);
    if (!read)
        unreadable_.insert(file);
    // Only cards on screen ask for thumbnails: those draw again.
    viewport()->update();
    emit thumbnailRead();
}

}  // namespace rirazovar
