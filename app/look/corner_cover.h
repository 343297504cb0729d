#pragma once
// Rounded corners for a view that draws square ones (a browser page, a framed poster): a cover over it,
// filled with the colour behind it outside a rounded rectangle of its bounds, optionally with a hairline
// inside that edge. It lets every press through to the view under it.
#include <QWidget>
#include <optional>

#include "app/look/studio_palette.h"

namespace rirazovar {

class CornerCover : public QWidget {
    Q_OBJECT
public:
    // Covers the whole of `parent`, following its size, above its other children.
    CornerCover(double radius, AdaptiveColour outside, std::optional<AdaptiveColour> edge, QWidget& parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    AdaptiveColour outside_;
    std::optional<AdaptiveColour> edge_;
};

}  // namespace rirazovar
