#include "app/studio/drawer/corner_pin.h"

#include <QEvent>
#include <QWidget>

namespace rirazovar {

CornerPin::CornerPin(QWidget& pinned) : QObject(&pinned), pinned_(pinned)
{
    if (QWidget* thumbnail = pinned.parentWidget()) {
        thumbnail->installEventFilter(this);
        place();
    }
}

void CornerPin::place()
{
    const QWidget* thumbnail = pinned_.parentWidget();
    if (thumbnail == nullptr)
        return;
    const bool leftToRight = thumbnail->layoutDirection() == Qt::LeftToRight;
    pinned_.move(leftToRight ? thumbnail->width() - pinned_.width() : 0, 0);
    pinned_.raise();
}

bool CornerPin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pinned_.parentWidget()
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    return false;
}

}  // namespace rirazovar
