#include "app/studio/studio_divider.h"

#include <QPainter>

#include "app/look/appearance.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

StudioDivider::StudioDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnAppearance(this);
}

void StudioDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::hairline.resolved());
}

}  // namespace rirazovar
