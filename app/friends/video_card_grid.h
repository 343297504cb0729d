#pragma once
// The grid of the project's videos in the uploads tab: one VideoCard per row of its model, columns at
// least 220 points wide and 14 apart, 14 between rows, 20 around. A click on a card's "Download
// original", or the keyboard on a card, saves a copy of its video.
#include <optional>
#include <vector>

#include "app/friends/upload_card_grid.h"
#include "app/friends/upload_card_model.h"
#include "app/friends/video_card.h"

namespace rirazovar {

// The cards of the grid, in the order shown; the same videos (by their "id") in the same order only
// redraw.
class VideoCardModel : public UploadCardModel<VideoCard> {
    Q_OBJECT
public:
    explicit VideoCardModel(QObject* parent = nullptr);
};

class VideoCardGrid : public UploadCardGrid {
    Q_OBJECT
public:
    static constexpr Columns videoColumns{220, 14, 14, 20};

    explicit VideoCardGrid(QWidget* parent = nullptr);

    [[nodiscard]] VideoCardModel& cards() { return model_; }
    [[nodiscard]] const VideoCardModel& cards() const { return model_; }
    // The row whose "Download original" the pointer is over.
    [[nodiscard]] const std::optional<int>& linkUnderPointer() const { return hoveredLink_; }
    // "Download original" of a row's card, in the viewport's coordinates.
    [[nodiscard]] QRect linkRect(int row) const;

protected:
    [[nodiscard]] int cardHeight(int width) const override;
    void paintCard(QPainter& painter, int row, const QRectF& bounds, bool keyboardFocus) override;
    void pointerMoved() override;

private:
    [[nodiscard]] std::optional<int> linkAt(const QPoint& position) const;

    VideoCardModel model_;
    std::optional<int> hoveredLink_;
};

}  // namespace rirazovar
