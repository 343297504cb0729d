#include "app/ordering/terms_consent.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/terms_sheet.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/sidebar/look_sections.h"
#include "app/studio/studio_sheet.h"

namespace rirazovar {

namespace {

constexpr int stackSpacing = 6;
constexpr double textSize = 14;

QFont consentFont() { return PlatformText::sized(QApplication::font(), textSize); }

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

TermsConsent::TermsConsent(CheckoutConsentModel& model, QWidget* parent)
    : QWidget(parent), model_(model), terms_(new QWidget(this)),
      readLink_(new StudioLink(ui::localized("Read terms of sale"), terms_)), checkbox_(new WrappingCheckbox(terms_)),
      loadingLine_(new QWidget(this)), failure_(new QWidget(this)), failureText_(new QLabel(failure_)),
      retry_(new QPushButton(ui::localized("Retry"), failure_))
{
    const QFont font = consentFont();
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* terms = new QVBoxLayout(terms_);
    terms->setContentsMargins(0, 0, 0, 0);
    terms->setSpacing(stackSpacing);
    readLink_->setObjectName(QStringLiteral("readTerms"));
    readLink_->setFont(font);
    terms->addWidget(readLink_, 0, Qt::AlignLeft);
    checkbox_->setObjectName(QStringLiteral("acceptTerms"));
    checkbox_->sentence().setFont(font);
    terms->addWidget(checkbox_);
    stack->addWidget(terms_);

    auto* loading = new QHBoxLayout(loadingLine_);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(stackSpacing);
    loading->addWidget(new BusySpinner(loadingLine_));
    auto* loadingText = new QLabel(ui::localized("Loading terms…"), loadingLine_);
    loadingText->setFont(font);
    loading->addWidget(loadingText);
    loading->addStretch(1);
    stack->addWidget(loadingLine_);

    auto* failed = new QVBoxLayout(failure_);
    failed->setContentsMargins(0, 0, 0, 0);
    failed->setSpacing(stackSpacing);
    failureText_->setTextFormat(Qt::PlainText);
    failureText_->setWordWrap(true);
    failureText_->setFont(font);
    failureText_->setText(ui::localized("The terms could not be loaded. Try again before paying."));
    failed->addWidget(failureText_);
    retry_->setObjectName(QStringLiteral("retryTerms"));
    failed->addWidget(retry_, 0, Qt::AlignLeft);
    stack->addWidget(failure_);

    connect(readLink_, &QAbstractButton::clicked, this, [this] { setReading(true); });
    connect(&checkbox_->box(), &QCheckBox::toggled, this, [this](bool checked) { model_.setAccepted(checked); });
    connect(retry_, &QPushButton::clicked, &model_, &CheckoutConsentModel::reload);
    connect(&model_, &CheckoutConsentModel::consentChanged, this, &TermsConsent::update);
    connect(&model_, &CheckoutConsentModel::loadingChanged, this, &TermsConsent::update);
    connect(&model_, &CheckoutConsentModel::failedChanged, this, &TermsConsent::update);
    update();
}

void TermsConsent::update()
{
    const auto& document = model_.consent().document();
    terms_->setVisible(document.has_value());
    loadingLine_->setVisible(!document && model_.loading());
    failure_->setVisible(!document && !model_.loading());
    if (!document)
        return;
    const auto label = document->consents().find("terms_acceptance");
    checkbox_->setText(label != document->consents().end() ? text(label->second) : QString());
    const QSignalBlocker quiet(&checkbox_->box());
    checkbox_->box().setChecked(model_.consent().accepted());
}

void TermsConsent::setReading(bool reading)
{
    if (reading == this->reading())
        return;
    if (!reading) {
        sheet_->finish();
        return;
    }
    auto* sheet = new StudioSheet(*window(), true);
    sheet->setObjectName(QStringLiteral("termsSheet"));
    sheet->setContent(new TermsSheet(model_, *sheet));
    sheet_ = sheet;
    // However the sheet ends ("Done", Escape, the window's close button), reading ends with it.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (sheet_ == sheet) {
            sheet_ = nullptr;
            emit readingChanged();
        }
        sheet->deleteLater();
    });
    sheet->open();
    emit readingChanged();
}

}  // namespace rirazovar
