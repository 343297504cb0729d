#include "app/maker/maker_swatch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

namespace {

constexpr int titleGap = 5;
constexpr double titlePoints = 11;
// How far the title may shrink to fit a row too narrow for it.
constexpr double smallestTitle = 0.75;

// The lines of the text laid out in the width, at most `lines`; false when it needs more or a word is
// wider than the width.
bool fits(const QString& text, const QFont& font, double width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(lines > 1 ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    bool fitting = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (++count > lines || line.naturalTextWidth() > width + 0.01)
            fitting = false;
    }
    layout.endLayout();
    return fitting;
}

// The width of the text on one line, as the title's layout measures it.
double lineWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

}  // namespace

MakerSwatch::MakerSwatch(const QBrush& fill, const QString& title, bool chosen, bool dashed, QWidget* parent)
    : QAbstractButton(parent), fill_(fill), dashed_(dashed)
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setChecked(chosen);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void MakerSwatch::setFill(const QBrush& fill)
{
    fill_ = fill;
    update();
}

void MakerSwatch::setTitle(const QString& title)
{
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
}

void MakerSwatch::setChosen(bool chosen)
{
    if (chosen == isChecked())
        return;
    setChecked(chosen);
    // A chosen title is set in a bolder weight, a little wider.
    updateGeometry();
    update();
}

void MakerSwatch::setDashed(bool dashed)
{
    dashed_ = dashed;
    update();
}

QFont MakerSwatch::titleFont() const
{
    QFont font = PlatformText::sized(PlatformText::body(), titlePoints);
    font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
    return font;
}

int MakerSwatch::titleLines() const { return text().contains(u' ') ? 2 : 1; }

double MakerSwatch::titleWidth() const
{
    const QFont font = titleFont();
    const QString title = text();
    double width = lineWidth(title, font);
    if (titleLines() < 2)
        return width;
    // Two lines: broken at the space that leaves the wider of them narrowest.
    for (qsizetype space = title.indexOf(u' '); space >= 0; space = title.indexOf(u' ', space + 1))
        width = std::min(width, std::max(lineWidth(title.left(space), font), lineWidth(title.mid(space + 1), font)));
    return width;
}

QSize MakerSwatch::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const int width = std::max(minimumWidth, static_cast<int>(std::ceil(titleWidth())) + 2 * titleMargin);
    return {width, discSize + titleGap + static_cast<int>(std::ceil(metrics.lineSpacing() * titleLines()))};
}

QSize MakerSwatch::minimumSizeHint() const { return sizeHint(); }

void MakerSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc((width() - discSize) / 2.0, 0, discSize, discSize);
    if (isChecked()) {
        painter.setPen(QPen(StudioPalette::coral.resolved(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc.adjusted(1, 1, -1, -1));
    }
    const QRectF inner = disc.adjusted(4, 4, -4, -4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawEllipse(inner);
    QPen outline(StudioPalette::strongHairline.resolved(), 1);
    if (dashed_)
        outline.setDashPattern({3, 3});
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(inner.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus())
        paintKeyboardFocus(painter, *this, disc, discSize / 2.0);

    const AdaptiveColour ink = isChecked()   ? StudioPalette::coral
                               : isEnabled() ? StudioPalette::secondaryInk
                                             : StudioPalette::disabledInk;
    const int lines = titleLines();
    const QRectF area(titleMargin, discSize + titleGap, width() - 2 * titleMargin, height() - discSize - titleGap);
    QFont font = titleFont();
    const double size = PlatformText::pixels(font);
    for (double scale = 1; scale >= smallestTitle - 1e-9; scale -= 0.05) {
        font = PlatformText::sized(titleFont(), size * scale);
        if (fits(text(), font, area.width(), lines))
            break;
    }
    painter.setFont(font);
    painter.setPen(ink.resolved());
    const int flags = Qt::AlignHCenter | Qt::AlignTop | (lines > 1 ? Qt::TextWordWrap : Qt::TextSingleLine);
    const QString shown = lines > 1 ? text() : QFontMetricsF(font).elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, flags, shown);
}

}  // namespace rirazovar
