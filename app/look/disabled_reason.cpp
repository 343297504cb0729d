#include "app/look/disabled_reason.h"

#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

DisabledReason::DisabledReason(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The text keeps its full height whatever the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(PlatformText::callout());
    animation_.setDuration(easeMilliseconds);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        emphasis_ = value.toDouble();
        applyColour();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, &DisabledReason::applyColour);
    applyColour();
}

void DisabledReason::setPressed(bool pressed)
{
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    // Qt cannot blend two weights: the weight switches at once, the colour eases.
    QFont font = this->font();
    font.setWeight(pressed ? QFont::DemiBold : QFont::Normal);
    setFont(font);
    animation_.stop();
    animation_.setStartValue(emphasis_);
    animation_.setEndValue(pressed ? 1.0 : 0.0);
    animation_.start();
}

QColor DisabledReason::colour() const
{
    return mixedColour(StudioPalette::secondaryInk.resolved(), StudioPalette::coral.resolved(), emphasis_);
}

void DisabledReason::applyColour()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour());
    setPalette(palette);
}

}  // namespace rirazovar
