#include "app/feedback/feedback_button.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/base/localized.h"
#include "app/feedback/feedback_center.h"
#include "app/feedback/feedback_form.h"
#include "app/look/appearance.h"
#include "app/look/reduced_motion.h"
#include "app/look/soft_shadow.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/studio/sidebar/sidebar_popover.h"

namespace rirazovar {

namespace {

// Between the speech bubble and the word.
constexpr double labelGap = 4;

// The spring's motion: the natural frequency of its response, and how long it takes to come within a
// thousandth of its rest.
const double springFrequency = 2 * std::numbers::pi / FeedbackButton::springResponse;
const double springSettle = std::log(1000.0) / (FeedbackButton::springDamping * springFrequency);

qreal springCurve(qreal progress) { return FeedbackButton::springProgress(progress); }

QPainterPath capsule(const QRectF& bounds)
{
    QPainterPath path;
    path.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    return path;
}

}  // namespace

// ---- FeedbackPressStyle ----

FeedbackPressStyle::FeedbackPressStyle(const QAbstractButton& button, std::function<void(bool)> pressed)
    : button_(button), pressed_(std::move(pressed))
{
}

void FeedbackPressStyle::follow()
{
    if (button_.isDown() == reported_)
        return;
    reported_ = button_.isDown();
    pressed_(reported_);
}

// ---- FeedbackButton ----

FeedbackButton::FeedbackButton(FeedbackCenter& center, QWidget* parent)
    : QAbstractButton(parent),
      center_(center),
      pressStyle_(*this,
                  [this](bool pressed) {
                      pressed_ = pressed;
                      update();
                  }),
      glowLevel_(center.cueing() ? 1 : 0),
      hoverAnimation_(new QPropertyAnimation(this, "hoverLevel", this)),
      glowAnimation_(new QPropertyAnimation(this, "glowLevel", this)),
      liftAnimation_(new QPropertyAnimation(this, "lift", this))
{
    setObjectName(QStringLiteral("feedbackButton"));
    setText(ui::localized("Feedback"));
    setToolTip(ui::localized("Tell us what works and what doesn’t"));
    setAccessibleName(ui::localized("Send feedback"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnAppearance(this);

    connect(this, &QAbstractButton::clicked, &center_, &FeedbackCenter::open);
    connect(&center_, &FeedbackCenter::cueingChanged, this, &FeedbackButton::followCue);
    connect(&center_, &FeedbackCenter::showingPopoverChanged, this, &FeedbackButton::followPopover);
}

FeedbackButton::~FeedbackButton()
{
    // The form hanging from the pill goes with it (it is the pill's child), without telling the centre
    // it was dismissed: another button may show it.
    if (popover_)
        popover_->disconnect(this);
}

double FeedbackButton::veilOpacity(bool pressed, double hovering)
{
    return pressed ? pressedVeil : hoverVeil * std::clamp(hovering, 0.0, 1.0);
}

double FeedbackButton::springProgress(double progress)
{
    // A damped spring let go one unit from its rest: its way there, at the time this share of the
    // settling time has passed.
    if (progress >= 1)
        return 1;  // at rest, not a thousandth short of it
    const double time = std::max(progress, 0.0) * springSettle;
    const double decay = springDamping * springFrequency;
    const double swing = springFrequency * std::sqrt(1 - springDamping * springDamping);
    return 1 - std::exp(-decay * time) * (std::cos(swing * time) + decay / swing * std::sin(swing * time));
}

int FeedbackButton::springMilliseconds() { return static_cast<int>(std::lround(springSettle * 1000)); }

QFont FeedbackButton::labelFont() const
{
    QFont font = PlatformText::sized(QApplication::font(), fontSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSizeF FeedbackButton::pillSize() const
{
    const QFontMetricsF metrics(labelFont());
    const double labelWidth = iconSize + labelGap + metrics.horizontalAdvance(text());
    const double labelHeight = std::max(iconSize, std::ceil(metrics.height()));
    return {std::ceil(labelWidth + 2 * horizontalPadding), labelHeight + 2 * verticalPadding};
}

QRectF FeedbackButton::pill() const
{
    const QSizeF size = pillSize();
    return {static_cast<double>(glowRoomX), (height() - size.height()) / 2, size.width(), size.height()};
}

QSize FeedbackButton::sizeHint() const
{
    const QSizeF size = pillSize();
    return {static_cast<int>(size.width()) + 2 * glowRoomX, static_cast<int>(std::ceil(size.height())) + 2 * glowRoomY};
}

QWidget* FeedbackButton::popover() const { return popover_; }

bool FeedbackButton::onPill(QPointF position) const
{
    return capsule(pill().translated(0, lift_)).contains(position);
}

void FeedbackButton::setLift(double lift)
{
    lift_ = lift;
    update();
}

void FeedbackButton::setHoverLevel(double level)
{
    hoverLevel_ = level;
    update();
}

void FeedbackButton::setGlowLevel(double level)
{
    glowLevel_ = level;
    update();
}

void FeedbackButton::animate(QPropertyAnimation* animation, double to, int milliseconds)
{
    animation->stop();
    animation->setStartValue(animation->targetObject()->property(animation->propertyName()));
    animation->setEndValue(to);
    animation->setDuration(milliseconds);
    animation->start();
}

void FeedbackButton::setHovering(bool hovering)
{
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    hoverAnimation_->setEasingCurve(QEasingCurve::OutQuad);
    animate(hoverAnimation_, hovering ? 1 : 0, hoverMilliseconds);
}

void FeedbackButton::followCue()
{
    const bool cueing = center_.cueing();
    glowAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    animate(glowAnimation_, cueing ? 1 : 0, glowMilliseconds);
    if (!cueing || ReducedMotion::shared().isReduced())
        return;
    // Up, then a moment later back with a spring.
    liftAnimation_->setEasingCurve(QEasingCurve::OutQuad);
    animate(liftAnimation_, -hop, hopMilliseconds);
    QTimer::singleShot(hopMilliseconds, this, [this] {
        QEasingCurve spring;
        spring.setCustomType(springCurve);
        liftAnimation_->setEasingCurve(spring);
        animate(liftAnimation_, 0, springMilliseconds());
    });
}

void FeedbackButton::followPopover()
{
    if (!center_.showingPopover()) {
        if (popover_)
            popover_->close();
        return;
    }
    // Only the button of the window the feedback is about shows the form.
    if (popover_ || !isVisible() || window() != FeedbackCenter::hostWindow())
        return;
    auto* popover = new SidebarPopover(*this, FeedbackForm::formWidth + 2);
    popover->setObjectName(QStringLiteral("feedbackPopover"));
    auto* layout = new QVBoxLayout(popover);
    // The popover's edge stays in sight round the form.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(new FeedbackForm(center_, [center = &center_] { center->close(); }, popover));
    connect(popover, &SidebarPopover::closed, this, [this] { center_.setShowingPopover(false); });
    popover->installEventFilter(this);
    popover_ = popover;
    popover->open();
    // Under the pill itself, not under the glow's room.
    popover->move(popover->x(), mapToGlobal(QPoint(0, static_cast<int>(std::ceil(pill().bottom())) + SidebarPopover::gap)).y());
}

bool FeedbackButton::eventFilter(QObject* watched, QEvent* event)
{
    // The popover takes the height of the form as it grows and shrinks.
    if (watched == popover_ && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, popover_, [popover = popover_] {
            if (popover)
                popover->adjustSize();
        });
    return QAbstractButton::eventFilter(watched, event);
}

void FeedbackButton::makeGlows(double ratio)
{
    const QSizeF size = pillSize();
    if (size == glowsFor_ && ratio == glowsRatio_)
        return;
    glowsFor_ = size;
    glowsRatio_ = ratio;
    const QColor gold = StudioPalette::butter.resolved();
    for (std::size_t index = 0; index < glows.size(); ++index) {
        const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)));
        QImage glow = SoftShadow::ofCapsule(pixels, glows[index].blur * ratio, glows[index].opacity);
        {
            QPainter painter(&glow);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(glow.rect(), gold);
        }
        glow.setDevicePixelRatio(ratio);
        glowImages_[index] = glow;
    }
}

void FeedbackButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, lift_);
    const QRectF body = pill();
    // The ratio of what is drawn on: the screen's, or a picture's.
    const double ratio = painter.device()->devicePixelRatioF();

    if (glowLevel_ > 0) {
        makeGlows(ratio);
        painter.save();
        painter.setOpacity(std::clamp(glowLevel_, 0.0, 1.0));
        for (std::size_t index = 0; index < glows.size(); ++index) {
            const double reach = SoftShadow::reach(glows[index].blur * glowsRatio_) / glowsRatio_;
            painter.drawImage(body.topLeft() - QPointF(reach, reach), glowImages_[index]);
        }
        painter.restore();
    }

    const QPainterPath shape = capsule(body);
    const QColor ink = StudioPalette::darkInk.resolved();
    painter.fillPath(shape, StudioPalette::butter.resolved());
    if (const double opacity = veil(); opacity > 0)
        painter.fillPath(shape, StudioPalette::darkInk.withOpacity(opacity).resolved());
    const double inset = outlineWidth / 2;
    painter.setPen(QPen(StudioPalette::darkInk.withOpacity(outlineOpacity).resolved(), outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule(body.adjusted(inset, inset, -inset, -inset)));

    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double left = body.left() + horizontalPadding;
    if (bubble_.isNull() || bubble_.devicePixelRatio() != ratio)
        bubble_ = SystemImage::pixmap("bubble.left.fill", iconSize, ink, ratio);
    painter.drawPixmap(QPointF(left, body.center().y() - iconSize / 2), bubble_);
    painter.setFont(font);
    painter.setPen(ink);
    const QRectF words(left + iconSize + labelGap, body.top(), metrics.horizontalAdvance(text()) + 1, body.height());
    painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    paintKeyboardFocus(painter, *this, body, body.height() / 2);
}

bool FeedbackButton::hitButton(const QPoint& position) const { return onPill(position); }

void FeedbackButton::mouseMoveEvent(QMouseEvent* event)
{
    setHovering(onPill(event->position()));
    QAbstractButton::mouseMoveEvent(event);
}

void FeedbackButton::leaveEvent(QEvent* event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void FeedbackButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    center_.start();
    center_.scheduleCue();
}

bool FeedbackButton::event(QEvent* event)
{
    // The tooltip belongs to the pill, not to the glow's room round it.
    if (event->type() == QEvent::ToolTip && !onPill(static_cast<QHelpEvent*>(event)->pos())) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const bool handled = QAbstractButton::event(event);
    pressStyle_.follow();
    return handled;
}

}  // namespace rirazovar
