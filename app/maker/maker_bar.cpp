#include "app/maker/maker_bar.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>

#include "app/base/localized.h"
#include "app/look/accessibility_announcement.h"
#include "app/look/appearance.h"
#include "app/look/disabled_reason.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"

namespace rirazovar {

MakerBar::MakerBar(MakerStep step, std::optional<QString> reason, std::function<void()> back,
                   std::function<void()> next, QWidget* parent)
    : QWidget(parent),
      announce(postAccessibilityAnnouncement),
      backAction_(std::move(back)),
      nextAction_(std::move(next)),
      back_(new StudioQuietButton(ui::localized("Back"), false, this)),
      reason_(new DisabledReason(QString(), this)),
      next_(new StudioFilledButton(QString(), this)),
      reasonOpacity_(new QGraphicsOpacityEffect(reason_)),
      fade_(new QPropertyAnimation(reasonOpacity_, "opacity", this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(14);

    back_->setIcon(SystemImage::icon("chevron.backward"));
    back_->setToolTip(ui::localized("Back (Esc)"));
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (backAction_)
            backAction_();
    });
    // Esc and Ctrl+[ go back. Shortcuts of their own click at once and leave the focus where it is (a
    // button's own shortcut would take the focus and click a moment later).
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_BracketLeft}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, back_, &QAbstractButton::click);
    }

    reason_->setTextFormat(Qt::PlainText);
    reason_->setWordWrap(true);
    reason_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reason_->setPressed(true);
    reason_->setGraphicsEffect(reasonOpacity_);
    reason_->hide();
    fade_->setDuration(fadeMilliseconds);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade_, &QAbstractAnimation::finished, this, [this] {
        if (!showing_)
            reason_->hide();
    });

    next_->setIcon(SystemImage::icon("arrow.right", StudioPalette::darkInk));
    next_->setMinimumHeight(32);
    // Return goes on, also from inside a page's text field (which lets it through); so does Enter.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, next_, &QAbstractButton::click);
    }
    connect(next_, &QAbstractButton::clicked, this, [this] {
        if (nextAction_)
            nextAction_();
    });

    // As the desktop's buttons: Tab reaches them, a click leaves the typing focus where it is.
    back_->setFocusPolicy(Qt::TabFocus);
    next_->setFocusPolicy(Qt::TabFocus);
    row->addWidget(back_);
    // The reason takes the room between the buttons, and wraps only when short of it.
    row->addStretch(0);
    row->addWidget(reason_, 1);
    row->addWidget(next_);

    setStep(step);
    setReason(reason);
    repaintOnAppearance(this);
}

void MakerBar::setStep(MakerStep step) { next_->setText(QString::fromStdString(step.nextLabel())); }

void MakerBar::setReason(const std::optional<QString>& reason)
{
    if (reason) {
        reason_->setText(*reason);
        if (showing_)
            return;
        showing_ = true;
        // A label still fading out fades back in from where it is.
        const bool fadingOut = reason_->isVisibleTo(this);
        fade_->stop();
        fade_->setStartValue(fadingOut ? reasonOpacity_->opacity() : 0.0);
        reason_->show();
        fade_->setEndValue(1.0);
        fade_->start();
        if (announce)
            announce(*reason);
        return;
    }
    if (!showing_)
        return;
    showing_ = false;
    fade_->stop();
    fade_->setStartValue(reasonOpacity_->opacity());
    fade_->setEndValue(0.0);
    fade_->start();
}

void MakerBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::card.resolved());
}

}  // namespace rirazovar
