#include "app/design/collection_controls.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"

namespace rirazovar {

// --- ScopeSegments ---

namespace {

constexpr double segmentInset = 2;     // between the track's edge and the chosen segment
constexpr int segmentPadding = 20;     // beside a segment's text, both sides together

class ScopeSegment : public QAbstractButton {
public:
    explicit ScopeSegment(QWidget* parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSegment(painter, *this, ScopeSegments::cornerRadius, segmentInset);
    }
};

}  // namespace

ScopeSegments::ScopeSegments(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(PlatformText::body());
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        update();
        for (QAbstractButton* segment : segments_)
            segment->update();
    });
}

void ScopeSegments::setSegments(const std::vector<QString>& texts)
{
    while (segments_.size() > texts.size()) {
        delete segments_.back();
        segments_.pop_back();
    }
    while (segments_.size() < texts.size()) {
        auto* segment = new ScopeSegment(this);
        const int index = static_cast<int>(segments_.size());
        connect(segment, &QAbstractButton::clicked, this, [this, index] {
            // The picker shows the choice its owner makes, not the press.
            setChosen(chosen_);
            if (index != chosen_)
                emit segmentChosen(index);
        });
        segment->show();
        segments_.push_back(segment);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        segments_[i]->setText(texts[i]);
        segments_[i]->setAccessibleName(texts[i]);
    }
    if (chosen_ >= count())
        chosen_ = -1;
    setChosen(chosen_);
    updateGeometry();
    placeSegments();
    update();
}

void ScopeSegments::setChosen(int index)
{
    chosen_ = index;
    for (int i = 0; i < count(); ++i)
        segments_[static_cast<std::size_t>(i)]->setChecked(i == chosen_);
    update();
}

int ScopeSegments::segmentWidth(const QAbstractButton& segment) const
{
    return fontMetrics().horizontalAdvance(segment.text()) + segmentPadding;
}

QSize ScopeSegments::sizeHint() const
{
    int width = 0;
    for (const QAbstractButton* segment : segments_)
        width += segmentWidth(*segment);
    return {width, height};
}

void ScopeSegments::resizeEvent(QResizeEvent*) { placeSegments(); }

void ScopeSegments::placeSegments()
{
    // At the ideal size each segment is as wide as its text needs; squeezed, all shrink alike.
    const int ideal = sizeHint().width();
    const double scale = ideal > 0 ? std::min(1.0, static_cast<double>(width()) / ideal) : 1.0;
    double left = 0;
    for (QAbstractButton* segment : segments_) {
        const double right = left + segmentWidth(*segment) * scale;
        segment->setGeometry(static_cast<int>(std::lround(left)), 0,
                             static_cast<int>(std::lround(right) - std::lround(left)), height);
        left = right;
    }
}

void ScopeSegments::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSegmentTrack(painter, *this, cornerRadius, segments_);
}

// --- FilterChip ---

FilterChip::FilterChip(const QString& text, QWidget* parent) : QAbstractButton(parent), label_(text)
{
    setAccessibleName(text);
    setToolTip(ui::localized("Remove this filter"));
    setFont(PlatformText::callout());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FilterChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double width = horizontalPadding * 2 + metrics.horizontalAdvance(label_) + spacing + crossSide;
    const double height = verticalPadding * 2 + std::max(metrics.height(), crossSide);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void FilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = StudioPalette::coral.resolved();
    if (isDown())
        colour.setAlphaF(0.7f);
    const QRectF bounds(rect());
    const double inset = outlineWidth / 2;
    const QRectF outline = bounds.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(colour, outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, outline.height() / 2, outline.height() / 2);

    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const double room = bounds.width() - horizontalPadding * 2 - spacing - crossSide;
    const QString shown = metrics.elidedText(label_, Qt::ElideRight, std::max(0.0, room));
    const QRectF textArea(horizontalPadding, 0, std::max(0.0, room), bounds.height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    const double crossLeft = horizontalPadding + metrics.horizontalAdvance(shown) + spacing;
    const QPointF crossAt(crossLeft, (bounds.height() - crossSide) / 2);
    painter.drawPixmap(crossAt, SystemImage::pixmap("xmark", crossSide, colour, devicePixelRatioF()));
    paintKeyboardFocus(painter, *this, outline, outline.height() / 2);
}

// --- TintedButton ---

TintedButton::TintedButton(const QString& text, AdaptiveColour tint, QWidget* parent)
    : StudioQuietButton(text, false, parent), tint_(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TintedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StudioQuietButton::Look look = lookFor(state(), false);
    if (isEnabled())
        look.label = tint_;
    paintQuietButton(painter, *this, look);
}

}  // namespace rirazovar
