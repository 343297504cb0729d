#include "app/ordering/order_details_section.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/studio_fonts.h"
#include "app/ordering/link_row.h"
#include "app/ordering/order_field.h"
#include "app/ordering/order_text.h"
#include "app/ordering/print_order_panel.h"
#include "app/studio/quiet_link.h"

namespace rirazovar {

OrderDetailsSection::OrderDetailsSection(PrintOrderPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel), note_(orderField(ui::localized("A gift note on the packing slip (optional)"), this)),
      support_(new QWidget(this)), instructions_(orderField(ui::localized("Notes for our support team (optional)"), support_)),
      giftCode_(orderField(ui::localized("Gift code"), this)),
      email_(orderField(ui::localized("Your email, for the receipt"), this)), links_(new QWidget(this)),
      noteLink_(new QuietLink(ui::localized("Add a gift note"), false, [this] { panel_.setShowNote(true); }, links_)),
      supportLink_(new QuietLink(ui::localized("Add a note for support"), false,
                                 [this] { panel_.setSupportNoteShown(true); }, links_)),
      giftLink_(new QuietLink(ui::localized("Use a gift code"), false, [this] { panel_.setShowGift(true); }, links_))
{
    setObjectName(QStringLiteral("orderDetails"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    note_->setObjectName(QStringLiteral("giftNote"));
    column->addWidget(note_);

    support_->setObjectName(QStringLiteral("supportNote"));
    auto* support = new QVBoxLayout(support_);
    support->setContentsMargins(0, 0, 0, 0);
    support->setSpacing(spacing);
    instructions_->setObjectName(QStringLiteral("instructions"));
    support->addWidget(instructions_);
    support->addWidget(orderText(ui::localized("Kept with your order in case something goes wrong with the delivery. "
                                               "The courier doesn’t see them; add a phone number so the courier can "
                                               "call you."),
                                 PlatformText::body(), StudioPalette::secondaryInk, support_));
    column->addWidget(support_);

    giftCode_->setObjectName(QStringLiteral("giftCode"));
    column->addWidget(giftCode_);
    email_->setObjectName(QStringLiteral("email"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    email_->setToolTip(ui::localized("When the gift code pays the whole order, the receipt goes to this address."));
    column->addWidget(email_);

    auto* flow = new LinkRow(links_);
    noteLink_->setObjectName(QStringLiteral("addGiftNote"));
    supportLink_->setObjectName(QStringLiteral("addSupportNote"));
    giftLink_->setObjectName(QStringLiteral("useGiftCode"));
    for (QuietLink* link : {noteLink_, supportLink_, giftLink_})
        flow->addWidget(link);
    column->addWidget(links_);

    connect(note_, &QLineEdit::textEdited, &panel_, &PrintOrderPanel::setNote);
    connect(instructions_, &QLineEdit::textEdited, &panel_, &PrintOrderPanel::setInstructions);
    connect(giftCode_, &QLineEdit::textEdited, &panel_, &PrintOrderPanel::setGiftCode);
    connect(email_, &QLineEdit::textEdited, &panel_, &PrintOrderPanel::setEmail);
    connect(&panel_, &PrintOrderPanel::detailsChanged, this, &OrderDetailsSection::follow);
    follow();
}

void OrderDetailsSection::follow()
{
    showValue(*note_, panel_.note());
    showValue(*instructions_, panel_.instructions());
    showValue(*giftCode_, panel_.giftCode());
    showValue(*email_, panel_.email());
    // The support note stays open while it holds text, even had it never been opened by its link.
    const bool support = panel_.supportNoteShown() || !panel_.instructions().isEmpty();
    note_->setVisible(panel_.showNote());
    support_->setVisible(support);
    giftCode_->setVisible(panel_.showGift());
    email_->setVisible(panel_.showGift() && panel_.asksEmail());
    noteLink_->setVisible(!panel_.showNote());
    supportLink_->setVisible(!support);
    giftLink_->setVisible(!panel_.showGift());
    links_->setVisible(!panel_.showNote() || !support || !panel_.showGift());
}

}  // namespace rirazovar
