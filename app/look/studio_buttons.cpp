#include "app/look/studio_buttons.h"

#include <algorithm>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/look/appearance.h"
#include "app/look/button_title.h"
#include "app/look/system_images.h"
#include "app/look/wrapped_lines.h"

namespace rirazovar {

namespace {

// The desktop style in every respect but the width of a push button.
class ButtonSizing : public QProxyStyle {
public:
    [[nodiscard]] QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                         const QWidget* widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button != nullptr && type == CT_PushButton)
            size.setWidth(studioButtonWidth(*button, size.width()));
        return size;
    }
};

}  // namespace

int studioButtonWidth(const QAbstractButton& button, int styleWidth)
{
    const bool hasIcon = !button.icon().isNull();
    const bool hasText = !button.text().isEmpty();
    const int label = (hasIcon ? button.iconSize().width() : 0) + (hasIcon && hasText ? 4 : 0) +
                      (hasText ? button.fontMetrics().horizontalAdvance(button.text()) : 0);
    return std::max(styleWidth, label + 2 * studioButtonPadding);
}

QStyle* studioButtonSizing()
{
    // Goes with the application, after the last window that used it.
    static ButtonSizing* const style = [] {
        auto* made = new ButtonSizing;
        made->setParent(qApp);
        return made;
    }();
    return style;
}

void paintKeyboardFocus(QPainter& painter, const QWidget& widget, const QRectF& shape, double radius)
{
    QStyleOption option;
    option.initFrom(&widget);
    if (!(option.state & QStyle::State_HasFocus) || !(option.state & QStyle::State_KeyboardFocusChange))
        return;
    const QColor ring = keyboardFocusColour.resolved();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2));
    painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void paintSegmentTrack(QPainter& painter, const QWidget& track, double radius,
                       const std::vector<QAbstractButton*>& segments)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(track.rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::card.resolved());
    painter.drawRoundedRect(bounds, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    for (std::size_t i = 1; i < segments.size(); ++i) {
        if (segments[i - 1]->isChecked() || segments[i]->isChecked())
            continue;
        const double x = segments[i]->geometry().left();
        painter.drawLine(QPointF(x, 6), QPointF(x, bounds.height() - 6));
    }
}

void paintSegment(QPainter& painter, const QAbstractButton& segment, double trackRadius, double inset)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(segment.rect()).adjusted(inset, inset, -inset, -inset);
    const double radius = trackRadius - inset;
    QColor text = StudioPalette::primaryLabel.resolved();
    if (segment.isChecked()) {
        QColor fill = StudioPalette::blue.resolved();
        if (segment.isDown())
            fill = fill.darker(115);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(shape, radius, radius);
        text = Qt::white;  // the desktop's text on a tinted selection, in both appearances
    } else if (segment.isDown() || segment.underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(StudioPalette::primaryLabel.withOpacity(segment.isDown() ? 0.08 : 0.04).resolved());
        painter.drawRoundedRect(shape, radius, radius);
    }
    if (!segment.isEnabled())
        text = StudioPalette::disabledInk.resolved();
    painter.setPen(text);
    painter.setFont(segment.font());
    const QString shown =
        segment.fontMetrics().elidedText(segment.text(), Qt::ElideRight, std::max(0, segment.width() - 8));
    painter.drawText(segment.rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    paintKeyboardFocus(painter, segment, shape, radius);
}

QStringList buttonTitleLines(const QAbstractButton& button, double width)
{
    const double room = std::max(0.0, width - 2 * studioButtonPadding);
    if (button.text().isEmpty() || QFontMetricsF(button.font()).horizontalAdvance(button.text()) <= room)
        return {button.text()};
    return wrappedLines(button.text(), button.font(), room, buttonTitleLineLimit);
}

void paintButtonLabel(QPainter& painter, const QAbstractButton& button, const QRectF& area, const QColor& colour,
                      bool iconAfterText)
{
    painter.save();
    painter.setPen(colour);
    painter.setFont(button.font());
    // A button made taller than one line for its title (a wrapping command) shows the title's lines.
    const QFontMetricsF metrics(button.font());
    if (button.icon().isNull() && area.height() >= 2 * metrics.lineSpacing() + 4) {
        const QStringList lines = buttonTitleLines(button, area.width());
        if (lines.size() > 1) {
            const double height = metrics.lineSpacing() * static_cast<double>(lines.size());
            double top = area.center().y() - height / 2;
            for (const QString& line : lines) {
                painter.drawText(QRectF(area.left(), top, area.width(), metrics.lineSpacing()),
                                 Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
                top += metrics.lineSpacing();
            }
            painter.restore();
            return;
        }
    }
    const QIcon icon = button.icon();
    const QSize iconSize = icon.isNull() ? QSize() : button.iconSize();
    const double gap = icon.isNull() || button.text().isEmpty() ? 0 : 4;  // as the desktop style sizes it
    const int room = static_cast<int>(area.width()) - 8 - iconSize.width() - static_cast<int>(gap);
    const QString text = button.fontMetrics().elidedText(button.text(), Qt::ElideRight, std::max(0, room));
    const double textWidth = text.isEmpty() ? 0 : button.fontMetrics().horizontalAdvance(text);
    const double width = iconSize.width() + gap + textWidth;
    const double left = area.center().x() - width / 2;
    const double textX = iconAfterText || icon.isNull() ? left : left + iconSize.width() + gap;
    if (!icon.isNull()) {
        const double ratio = button.devicePixelRatioF();
        const double iconX = iconAfterText ? left + textWidth + gap : left;
        const QRectF place(iconX, area.center().y() - iconSize.height() / 2.0, iconSize.width(), iconSize.height());
        const std::string name = icon.name().toStdString();
        if (SystemImage::find(name) != nullptr) {
            painter.drawPixmap(place.topLeft(), SystemImage::pixmap(name, iconSize.height(), colour, ratio));
        } else {
            const QIcon::Mode mode = button.isEnabled() ? QIcon::Normal : QIcon::Disabled;
            icon.paint(&painter, place.toAlignedRect(), Qt::AlignCenter, mode);
        }
    }
    if (!text.isEmpty())
        painter.drawText(QRectF(textX, area.top(), textWidth + 1, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void paintQuietButton(QPainter& painter, const QAbstractButton& button, const StudioQuietButton::Look& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(button.rect());
    const QRectF shape = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = studioButtonCornerRadius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill.resolved());
    painter.drawRoundedRect(shape, radius, radius);
    if (look.tintOpacity > 0) {
        painter.setBrush(StudioPalette::primaryLabel.withOpacity(look.tintOpacity).resolved());
        painter.drawRoundedRect(shape, radius, radius);
    }
    paintButtonLabel(painter, button, bounds, look.label.resolved());
    // The border lies inside the edge: its middle is half its width in.
    const double inset = look.borderWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.border.resolved(), look.borderWidth));
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    paintKeyboardFocus(painter, button, shape, radius);
    painter.restore();
}

// ---- StudioFilledButton ----

StudioFilledButton::Look StudioFilledButton::lookFor(ButtonState state)
{
    using namespace StudioPalette;
    if (!state.enabled)
        return {disabledFill, disabledInk};
    if (state.pressed)
        return {buttonFillPressed, darkInk};
    if (state.hovering)
        return {buttonFillHover, darkInk};
    return {buttonFill, darkInk};
}

StudioFilledButton::StudioFilledButton(const QString& text, QWidget* parent) : HoverFollowing(text, parent)
{
    setAttribute(Qt::WA_Hover);
    repaintOnAppearance(this);
}

QSize StudioFilledButton::sizeHint() const
{
    const QSize hint = HoverFollowing::sizeHint();
    return {studioButtonWidth(*this, hint.width()), hint.height()};
}

void StudioFilledButton::paintEvent(QPaintEvent*)
{
    const auto look = lookFor(state());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill.resolved());
    painter.drawRoundedRect(shape, studioButtonCornerRadius, studioButtonCornerRadius);
    paintButtonLabel(painter, *this, rect(), look.label.resolved(), iconAfterText_);
    paintKeyboardFocus(painter, *this, shape, studioButtonCornerRadius);
}

void StudioFilledButton::setIconAfterText(bool after)
{
    iconAfterText_ = after;
    update();
}

// ---- StudioQuietButton ----

StudioQuietButton::Look StudioQuietButton::lookFor(ButtonState state, bool chosen)
{
    using namespace StudioPalette;
    Look look;
    look.fill = card;
    if (state.pressed)
        look.tintOpacity = 0.08;
    else if (state.hovering && state.enabled)
        look.tintOpacity = 0.04;
    look.label = !state.enabled ? disabledInk : chosen ? coral : primaryLabel;
    look.border = chosen ? coral : hairline;
    look.borderWidth = chosen ? 1.5 : 1;
    return look;
}

StudioQuietButton::StudioQuietButton(const QString& text, bool chosen, QWidget* parent)
    : HoverFollowing(text, parent), chosen_(chosen)
{
    setAttribute(Qt::WA_Hover);
    repaintOnAppearance(this);
}

void StudioQuietButton::setChosen(bool chosen)
{
    chosen_ = chosen;
    update();
}

QSize StudioQuietButton::sizeHint() const
{
    const QSize hint = HoverFollowing::sizeHint();
    return {studioButtonWidth(*this, hint.width()), hint.height()};
}

void StudioQuietButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintQuietButton(painter, *this, lookFor(state(), chosen_));
}

// ---- StudioLink ----

StudioLink::Look StudioLink::lookFor(ButtonState state)
{
    Look look;
    look.colour = state.enabled ? StudioPalette::coralInk : StudioPalette::disabledInk;
    look.underlined = state.hovering && state.enabled;
    look.opacity = state.pressed ? 0.7 : 1;
    return look;
}

StudioLink::StudioLink(const QString& text, QWidget* parent) : HoverFollowing(parent)
{
    setText(text);
    // The widget's own cursor: Qt shows it while the pointer is over the link and restores the one
    // before when it leaves, so entering and leaving never unbalance it.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    repaintOnAppearance(this);
}

QSize StudioLink::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 1};
}

void StudioLink::paintEvent(QPaintEvent*)
{
    const auto look = lookFor(state());
    QPainter painter(this);
    painter.setOpacity(look.opacity);
    QFont font = this->font();
    font.setUnderline(look.underlined);
    painter.setFont(font);
    painter.setPen(look.colour.resolved());
    painter.drawText(rect().adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    paintKeyboardFocus(painter, *this, QRectF(rect()).adjusted(-1, -1, 1, 1), 3);
}

// ---- StudioCheckbox ----

StudioCheckbox::StudioCheckbox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    repaintOnAppearance(this);
}

void StudioCheckbox::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const double side = std::min(indicator.width(), indicator.height()) - 1;
    const QRectF box(indicator.x() + (indicator.width() - side) / 2, indicator.y() + (indicator.height() - side) / 2,
                     side, side);
    const bool on = checkState() != Qt::Unchecked;
    if (on) {
        QColor fill = tint.resolved();
        if (isDown())
            fill = fill.darker(115);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 3, 3);
        QPen mark(Qt::white, std::max(1.5, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        if (checkState() == Qt::PartiallyChecked) {
            painter.drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                             QPointF(box.right() - side * 0.25, box.center().y()));
        } else {
            QPainterPath check;
            check.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
            check.lineTo(box.left() + side * 0.42, box.top() + side * 0.70);
            check.lineTo(box.left() + side * 0.76, box.top() + side * 0.30);
            painter.drawPath(check);
        }
    } else {
        painter.setPen(QPen(StudioPalette::strongHairline.resolved(), 1));
        painter.setBrush(isDown() ? StudioPalette::hairline.resolved() : StudioPalette::card.resolved());
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    paintKeyboardFocus(painter, *this, box.adjusted(-2, -2, 2, 2), 4);
    painter.setOpacity(1);
    style()->drawItemText(&painter, contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::WindowText);
}

}  // namespace rirazovar
