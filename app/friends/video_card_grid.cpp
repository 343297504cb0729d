#include "app/friends/video_card_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/json_members.h"

namespace rirazovar {

// --- The model ---

VideoCardModel::VideoCardModel(QObject* parent)
    : UploadCardModel(
          [](const VideoCard& a, const VideoCard& b) {
              return memberOrNull(a.video(), "id") == memberOrNull(b.video(), "id");
          },
          parent)
{
}

// --- The grid ---

VideoCardGrid::VideoCardGrid(QWidget* parent) : UploadCardGrid(videoColumns, parent)
{
    setModel(&model_);
    relayOut();
    connect(this, &UploadCardGrid::cardClicked, this, [this](int row, QPoint position) {
        if (linkRect(row).contains(position))
            model_.card(row).saveVideoFile();
    });
    connect(this, &UploadCardGrid::cardActivated, this, [this](int row) { model_.card(row).saveVideoFile(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        hoveredLink_.reset();
        viewport()->unsetCursor();
    });
}

int VideoCardGrid::cardHeight(int) const { return static_cast<int>(std::ceil(VideoCard::height())); }

QRect VideoCardGrid::linkRect(int row) const
{
    const QRect card = cardRect(row);
    if (!card.isValid())
        return {};
    return model_.card(row).geometry(QRectF(card)).link.toAlignedRect();
}

std::optional<int> VideoCardGrid::linkAt(const QPoint& position) const
{
    const auto row = cardAt(position);
    return row && linkRect(*row).contains(position) ? row : std::nullopt;
}

void VideoCardGrid::paintCard(QPainter& painter, int row, const QRectF& bounds, bool)
{
    const bool pressed = pressedRow() == row && pointer() && linkRect(row).contains(*pointer());
    model_.card(row).paint(painter, bounds, ButtonState{true, pressed, hoveredLink_ == row});
}

void VideoCardGrid::pointerMoved()
{
    const auto over = pointer() ? linkAt(*pointer()) : std::nullopt;
    if (over == hoveredLink_)
        return;
    if (hoveredLink_)
        viewport()->update(cardRect(*hoveredLink_));
    hoveredLink_ = over;
    if (hoveredLink_) {
        viewport()->update(cardRect(*hoveredLink_));
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

}  // namespace rirazovar
