#pragma once
// The grid of friends' photos in the uploads tab: one PhotoCard per row of its model, columns at least
// 140 points wide and 12 apart, 14 between rows, 20 around. The thumbnails of the cards in view are read
// off the GUI thread through the project image cache as their cards are first painted; a click or the
// keyboard runs the card's `open`.
#include <QImage>
#include <optional>
#include <vector>

#include "app/friends/upload_card_grid.h"
#include "app/friends/photo_card.h"
#include "app/friends/upload_card_model.h"
#include "app/session/cached_image_reads.h"

namespace rirazovar {

// The cards of the grid, in the order shown (the same photos in the same order only redraw). Each row is
// enabled while its card is.
class PhotoCardModel : public UploadCardModel<PhotoCard> {
    Q_OBJECT
public:
    explicit PhotoCardModel(QObject* parent = nullptr);

    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
};

class PhotoCardGrid : public UploadCardGrid {
    Q_OBJECT
public:
    static constexpr Columns photoColumns{140, 12, 14, 20};

    explicit PhotoCardGrid(QWidget* parent = nullptr);

    [[nodiscard]] PhotoCardModel& cards() { return model_; }
    [[nodiscard]] const PhotoCardModel& cards() const { return model_; }
    // The thumbnail a row's card shows now: none until its file has been read, and for a file that could
    // not be. Asking starts the read.
    [[nodiscard]] std::optional<QImage> thumbnail(int row);

signals:
    // A thumbnail file was read, with or without an image.
    void thumbnailRead();

protected:
    [[nodiscard]] int cardHeight(int width) const override;
    void paintCard(QPainter& painter, int row, const QRectF& bounds, bool keyboardFocus) override;

private:
    PhotoCardModel model_;
    // Files that held no image are asked again only for a new list.
    CachedImageReads reads_;
};

}  // namespace rirazovar
