#include "app/studio/choice_tile.h"

#include <QPainter>

#include "app/look/studio_buttons.h"

namespace rirazovar {

ChoiceTile::Look ChoiceTile::lookFor(bool chosen, double cornerRadius)
{
    using namespace StudioPalette;
    return {card, chosen ? coral : primaryLabel, chosen ? coral : hairline, chosen ? 1.5 : 1.0, cornerRadius};
}

ChoiceTile::ChoiceTile(QAbstractButton& button, bool chosen, double cornerRadius)
    : ButtonLook(button), chosen_(chosen), cornerRadius_(cornerRadius)
{
    refresh();
}

ChoiceTile& ChoiceTile::apply(QAbstractButton& button, bool chosen, double cornerRadius)
{
    if (auto* tile = qobject_cast<ChoiceTile*>(ButtonLook::of(button))) {
        tile->setChosen(chosen);
        tile->setCornerRadius(cornerRadius);
        return *tile;
    }
    return *new ChoiceTile(button, chosen, cornerRadius);
}

void ChoiceTile::setChosen(bool chosen)
{
    if (chosen_ == chosen)
        return;
    chosen_ = chosen;
    refresh();
}

void ChoiceTile::setCornerRadius(double radius)
{
    if (cornerRadius_ == radius)
        return;
    cornerRadius_ = radius;
    refresh();
}

void ChoiceTile::paint(QPainter& painter) const
{
    const Look look = this->look();
    const QRectF bounds(button().rect());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill.resolved());
    painter.drawRoundedRect(bounds, look.cornerRadius, look.cornerRadius);
    if (!button().text().isEmpty() || !button().icon().isNull())
        paintButtonLabel(painter, button(), bounds, look.content.resolved());
    // The border lies inside the edge, following the card's corners.
    const double inset = look.borderWidth / 2;
    const double radius = std::max(0.0, look.cornerRadius - inset);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.border.resolved(), look.borderWidth));
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
    paintKeyboardFocus(painter, button(), bounds.adjusted(0.5, 0.5, -0.5, -0.5), look.cornerRadius);
}

}  // namespace rirazovar
