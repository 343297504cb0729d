#include "app/ordering/checkout_section.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/disabled_reason.h"
#include "app/look/order_summary.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"
#include "app/ordering/address_lookup.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/order_text.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/terms_consent.h"
#include "app/studio/sidebar/look_sections.h"

namespace rirazovar {

namespace {

constexpr int footerSpacing = 10;
// The pay button is the form's large control.
constexpr int payHeight = 32;

}  // namespace

// --- The summary and its consents ---

OrderSummarySection::OrderSummarySection(PrintOrderPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel), footer_(new QWidget(this)), returns_(nullptr), approval_(nullptr), terms_(nullptr)
{
    setObjectName(QStringLiteral("orderSummary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    const QFont font = PlatformText::sized(QApplication::font(), footerTextSize);
    auto* footer = new QVBoxLayout(footer_);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(footerSpacing);
    returns_ = orderText(ui::localized("Made to your design, so it can’t be returned once paid. If it arrives damaged "
                                       "or misprinted, we reprint or refund it."),
                         font, StudioPalette::secondaryInk, footer_);
    returns_->setObjectName(QStringLiteral("returns"));
    footer->addWidget(returns_);
    approval_ = new WrappingCheckbox(footer_);
    approval_->setObjectName(QStringLiteral("approval"));
    approval_->sentence().setFont(font);
    auto* approvalPadding = new QVBoxLayout;
    approvalPadding->setContentsMargins(0, approvalTopPadding, 0, 0);
    approvalPadding->addWidget(approval_);
    footer->addLayout(approvalPadding);
    terms_ = new TermsConsent(panel_.contract(), footer_);
    footer->addWidget(terms_);
    footer_->hide();

    connect(&approval_->box(), &QCheckBox::toggled, &panel_, &PrintOrderPanel::setApproved);
    connect(&panel_, &PrintOrderPanel::detailsChanged, this, &OrderSummarySection::followApproval);
    connect(&panel_.contract(), &CheckoutConsentModel::consentChanged, this, &OrderSummarySection::followApproval);
    for (auto changed : {&PrintOrderPanel::quoteChanged, &PrintOrderPanel::copiesChanged, &PrintOrderPanel::printChanged})
        connect(&panel_, changed, this, &OrderSummarySection::followSummary);
    followApproval();
    followSummary();
}

void OrderSummarySection::followSummary()
{
    const auto summary = panel_.summary();
    setVisible(summary.has_value());
    if (!summary) {
        shownLabel_.clear();
        return;
    }
    if (summary_ != nullptr && summary->label == shownLabel_ && summary->amount == shownAmount_ &&
        summary->total == shownTotal_)
        return;
    // The footer moves into the new summary; the old one goes without it.
    footer_->setParent(this);
    delete summary_;
    summary_ = new OrderSummary({OrderLine{summary->label, summary->amount}}, summary->total, footer_, this);
    summary_->setObjectName(QStringLiteral("summary"));
    footer_->show();
    layout()->addWidget(summary_);
    summary_->show();
    shownLabel_ = summary->label;
    shownAmount_ = summary->amount;
    shownTotal_ = summary->total;
}

void OrderSummarySection::followApproval()
{
    approval_->setText(panel_.approvalLabel());
    const QSignalBlocker quiet(&approval_->box());
    approval_->box().setChecked(panel_.approved());
}

// --- The pay row ---

PayRow::PayRow(PrintOrderPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel), reason_(new DisabledReason(QString(), this)),
      pay_(new StudioFilledButton(QString(), this))
{
    setObjectName(QStringLiteral("payRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addStretch(0);
    reason_->setObjectName(QStringLiteral("disabledReason"));
    row->addWidget(reason_, 1, Qt::AlignVCenter);
    pay_->setObjectName(QStringLiteral("pay"));
    pay_->setIcon(SystemImage::icon("lock.fill"));
    pay_->setAutoDefault(false);
    pay_->setMinimumHeight(payHeight);
    row->addWidget(pay_, 0, Qt::AlignVCenter);
    // Every press asks; the panel refuses a second checkout while one is under way.
    connect(pay_, &QAbstractButton::clicked, &panel_, [this] { (void)panel_.startCheckout(); });

    for (auto changed : {&PrintOrderPanel::addressChanged, &PrintOrderPanel::countryChanged,
                         &PrintOrderPanel::quoteChanged, &PrintOrderPanel::detailsChanged,
                         &PrintOrderPanel::copiesChanged})
        connect(&panel_, changed, this, &PayRow::follow);
    connect(&panel_.lookup(), &AddressLookup::resultsChanged, this, &PayRow::follow);
    for (auto changed : {&CheckoutConsentModel::consentChanged, &CheckoutConsentModel::loadingChanged,
                         &CheckoutConsentModel::failedChanged})
        connect(&panel_.contract(), changed, this, &PayRow::follow);
    follow();
}

void PayRow::follow()
{
    const auto reason = panel_.disabledReason();
    reason_->setText(reason.value_or(QString()));
    reason_->setVisible(reason.has_value());
    pay_->setText(panel_.payTitle());
    // The label's own padding, and six points more on either side.
    pay_->setMinimumWidth(0);
    pay_->setMinimumWidth(pay_->sizeHint().width() + 2 * labelPadding);
    pay_->setEnabled(!reason);
    pay_->setToolTip(reason.value_or(QString()));
    pay_->setAccessibleDescription(reason.value_or(QString()));
}

bool PayRow::payFromKeyboard()
{
    if (!pay_->isEnabled() || !pay_->isVisible())
        return false;
    pay_->click();
    return true;
}

}  // namespace rirazovar
