#include "app/studio/quiet_link.h"

#include <QPainter>

#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"

namespace rirazovar {

QuietLink::Look QuietLink::lookFor(bool accent, bool hovering)
{
    return {accent ? StudioPalette::coralInk : StudioPalette::secondaryInk, hovering};
}

QuietLink::QuietLink(const QString& text, bool accent, std::function<void()> action, QWidget* parent)
    : HoverFollowing(parent), accent_(accent)
{
    setText(text);
    setFont(PlatformText::callout());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    repaintOnAppearance(this);
}

QSize QuietLink::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2 * verticalPadding};
}

void QuietLink::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    QPainter painter(this);
    QFont font = this->font();
    font.setUnderline(look.underlined);
    painter.setFont(font);
    painter.setPen(look.colour.resolved());
    painter.drawText(rect().adjusted(1, verticalPadding, -1, -verticalPadding),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    paintKeyboardFocus(painter, *this, QRectF(rect()).adjusted(-1, 2, 1, -2), 3);
}

}  // namespace rirazovar
