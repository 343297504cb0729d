#include "app/friends/phone_preview.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/studio/decorative.h"

namespace rirazovar {

namespace {

constexpr double padding = 12;
constexpr double spacing = 10;
constexpr double cornerRadius = 14;
constexpr double bezelWidth = 4;
constexpr double chooseBoxHeight = 70;
constexpr double chooseBoxRadius = 6;
constexpr double pickedHeight = 26;
constexpr double pickedRadius = 3;
constexpr double pickedSpacing = 3;
constexpr int pickedCount = 4;
constexpr double sendPadding = 6;

constexpr AdaptiveColour primary = StudioPalette::primaryLabel;
constexpr AdaptiveColour muted = StudioPalette::secondaryInk;

QFont systemFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font = PlatformText::sized(QApplication::font(), size);
    font.setWeight(weight);
    return font;
}

// A line drawn inside the rounded rectangle's edge, solid or dashed (dash and gap in points).
void strokeInside(QPainter& painter, const QRectF& shape, double radius, double width, const QColor& colour,
                  double dash = 0, double gap = 0)
{
    QPen pen(colour, width);
    if (dash > 0)
        pen.setDashPattern({dash / width, gap / width});  // Qt counts dashes in line widths
    const double half = width / 2;
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(half, half, -half, -half), radius - half, radius - half);
}

// The lines of a wrapping text in the width: one line centred when it fits, else lines from the
// leading edge across the whole width, as a text block centred in a column reads. Returns the height.
double drawWrapped(QPainter& painter, const QString& text, const QFont& font, const QRectF& column)
{
    const QFontMetricsF metrics(font);
    const double oneLine = metrics.horizontalAdvance(text);
    if (oneLine <= column.width()) {
        painter.drawText(QPointF(column.center().x() - oneLine / 2, column.top() + metrics.ascent()), text);
        return metrics.height();
    }
    const QRectF area(column.topLeft(), QSizeF(column.width(), 1e6));
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    painter.drawText(area, flags, text);
    return metrics.boundingRect(area, flags, text).height();
}

}  // namespace

PhonePreview::PhonePreview(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title))
{
    markDecorative(*this);
    setFixedSize(frameWidth, frameHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnAppearance(this);
}

void PhonePreview::setTitle(QString title)
{
    if (title == title_)
        return;
    title_ = std::move(title);
    update();
}

void PhonePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, frameWidth, frameHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::card.resolved());
    painter.drawRoundedRect(frame, cornerRadius, cornerRadius);
    strokeInside(painter, frame, cornerRadius, bezelWidth, primary.withOpacity(0.25).resolved());

    const QRectF stack = frame.adjusted(padding, padding, -padding, -padding);
    double top = stack.top();

    // The page's title, on one line.
    const QFont titleFont = systemFont(11, QFont::DemiBold);
    const QFontMetricsF titleMetrics(titleFont);
    const QString title = titleMetrics.elidedText(title_, Qt::ElideRight, stack.width());
    painter.setFont(titleFont);
    painter.setPen(primary.resolved());
    painter.drawText(QPointF(stack.center().x() - titleMetrics.horizontalAdvance(title) / 2, top + titleMetrics.ascent()),
                     title);
    top += titleMetrics.height() + spacing;

    const QFont hintFont = systemFont(8);
    painter.setFont(hintFont);
    painter.setPen(muted.resolved());
    top += drawWrapped(painter, ui::localized("Add photos and videos for the poster"), hintFont,
                       QRectF(stack.left(), top, stack.width(), 0)) +
           spacing;

    // The box to choose photos in.
    const QRectF box(stack.left(), top, stack.width(), chooseBoxHeight);
    strokeInside(painter, box, chooseBoxRadius, 1, primary.withOpacity(0.25).resolved(), 4, 3);
    const QFont chooseFont = systemFont(9);
    const QFontMetricsF chooseMetrics(chooseFont);
    const double symbol = 18;
    const double content = symbol + 3 + chooseMetrics.height();
    const double symbolTop = box.center().y() - content / 2;
    painter.drawPixmap(QPointF(box.center().x() - symbol / 2, symbolTop),
                       SystemImage::pixmap("photo.on.rectangle.angled", symbol, muted.resolved(), devicePixelRatioF()));
    const QString choose = ui::localized("Choose photos");
    painter.setFont(chooseFont);
    painter.setPen(muted.resolved());
    painter.drawText(QPointF(box.center().x() - chooseMetrics.horizontalAdvance(choose) / 2,
                             symbolTop + symbol + 3 + chooseMetrics.ascent()),
                     choose);
    top = box.bottom() + spacing;

    // Four picked photos, each a shade deeper than the one before.
    const double pickedWidth = (stack.width() - pickedSpacing * (pickedCount - 1)) / pickedCount;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < pickedCount; ++i) {
        painter.setBrush(primary.withOpacity(0.08 + 0.04 * i).resolved());
        painter.drawRoundedRect(QRectF(stack.left() + i * (pickedWidth + pickedSpacing), top, pickedWidth, pickedHeight),
                                pickedRadius, pickedRadius);
    }

    // The send button at the bottom.
    const QFont sendFont = systemFont(10, QFont::DemiBold);
    const QFontMetricsF sendMetrics(sendFont);
    const double sendHeight = sendMetrics.height() + 2 * sendPadding;
    const QRectF send(stack.left(), stack.bottom() - sendHeight, stack.width(), sendHeight);
    painter.setBrush(primary.withOpacity(0.12).resolved());
    painter.drawRoundedRect(send, sendHeight / 2, sendHeight / 2);
    painter.setFont(sendFont);
    painter.setPen(muted.resolved());
    painter.drawText(send, Qt::AlignCenter, ui::localized("Send"));
}

}  // namespace rirazovar
