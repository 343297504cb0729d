#include "app/ordering/terms_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/sheet_header.h"
#include "app/look/sheet_scroll_view.h"
#include "app/look/studio_fonts.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/studio/studio_sheet.h"

namespace rirazovar {

TermsSheet::TermsSheet(CheckoutConsentModel& model, StudioSheet& sheet)
    : model_(model), text_(new QLabel), done_(new QPushButton(ui::localized("Done"), this))
{
    setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);
    stack->addWidget(new SheetHeader(ui::localized("Terms of sale"), std::nullopt, std::nullopt, this));

    text_->setObjectName(QStringLiteral("termsText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(PlatformText::body());
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setContentsMargins(4, 4, 4, 4);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* scroll = new SheetScrollView(textHeight, text_, this);
    // The text's view takes the height of short terms once it has measured them: the sheet follows,
    // rather than keeping the room of its first guess.
    scroll->setWindowFollows(true);
    stack->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    done_->setObjectName(QStringLiteral("doneTerms"));
    done_->setDefault(true);
    buttons->addWidget(done_);
    stack->addLayout(buttons);

    connect(done_, &QPushButton::clicked, &sheet, &StudioSheet::finish);
    const auto show = [this] {
        const auto& document = model_.consent().document();
        text_->setText(document ? QString::fromStdString(document->text()) : QString());
    };
    connect(&model_, &CheckoutConsentModel::consentChanged, this, show);
    show();
}

QSize TermsSheet::minimumSizeHint() const { return {sheetWidth, layout()->heightForWidth(sheetWidth)}; }

}  // namespace rirazovar
