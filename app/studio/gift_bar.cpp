#include "app/studio/gift_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/disabled_reason.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"

namespace rirazovar {

GiftBar::GiftBar(QWidget* parent)
    : QWidget(parent),
      question_(new QLabel(ui::localized("Happy with it?"), this)),
      reason_(new DisabledReason(ui::localized("One moment: your last change is still being saved."), this)),
      next_(new StudioFilledButton(ui::localized("Next: choose your gift"), this))
{
    setObjectName(QStringLiteral("giftBar"));
    question_->setTextFormat(Qt::PlainText);
    question_->setFont(PlatformText::callout());
    keepTextColour(*question_, StudioPalette::secondaryInk);
    reason_->setPressed(true);
    reason_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reason_->hide();
    next_->setIcon(SystemImage::icon("arrow.right"));
    next_->setObjectName(QStringLiteral("nextChooseGift"));
    connect(next_, &QAbstractButton::clicked, this, &GiftBar::nextPressed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->addWidget(question_);
    // The reason takes the room between the question and the button, wrapping when it is short of it.
    row->addStretch(1);
    row->addWidget(reason_, 1);
    row->addWidget(next_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnAppearance(this);
}

void GiftBar::setWaiting(bool waiting) { reason_->setVisible(waiting); }

bool GiftBar::isWaiting() const { return !reason_->isHidden(); }

void GiftBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::card.resolved());
}

}  // namespace rirazovar
