// The order details of the order panel as the buyer reads them: the package's title and size, the
// summary's line and price, the pay button's title, the approval's sentence, and the one rule that
// names what is still missing before the order can be paid.
#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/base/qt_text.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/typed_entry.h"
#include "engine/core/json_members.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

QString PrintOrderPanel::packageTitle() const
{
    return frame() != QLatin1String("none") ? ui::localized("Framed artwork") : ui::localized("Printed artwork");
}

QString PrintOrderPanel::sizeLabel() const { return PaperSystem::sizeLabel(paper(), portrait()); }

QString PrintOrderPanel::summaryLabel() const
{
    const QString paperLabel = qtext(Engine::paperLabel(paper()));
    const QString base = frame() != QLatin1String("none") ? ui::localized("Framed artwork %@", {paperLabel})
                                                          : ui::localized("Printed artwork %@", {paperLabel});
    if (copies_ < 2)
        return base;
    // For translators: several copies of the order's print; %lld is their number, %@ the print.
    return ui::localizedCount("%lld × %@", copies_, {QString::number(copies_), base});
}

std::optional<QString> PrintOrderPanel::currency() const
{
    const auto offer = chosenOffer();
    const auto code = offer ? stringMember(*offer, "currency") : std::nullopt;
    return code ? std::optional<QString>(qtext(*code)) : std::nullopt;
}

std::optional<PrintOrderPanel::Summary> PrintOrderPanel::summary() const
{
    const auto offer = chosenOffer();
    const auto price = offer ? integerMember(*offer, "price_cents") : std::nullopt;
    if (!price)
        return std::nullopt;
    const auto code = currency();
    // With a price the total is there too: the offer's "total_cents", else that price.
    return Summary{summaryLabel(), PrintOrderSheet::price(*price, code),
                   PrintOrderSheet::price(totalCents().value_or(*price), code)};
}

bool PrintOrderPanel::asksEmail() const { return !trimmedEntry(giftCode_).isEmpty(); }

std::optional<QString> PrintOrderPanel::disabledReason() const
{
    const auto blank = [](const QString& field) { return trimmedEntry(field).isEmpty(); };
    if (blank(address_.name))
        return ui::localized("Fill in the name to deliver to.");
    if (blank(address_.line1)) {
        // While the search is open with something typed, the reason says how to go on with it.
        if (addressMode() == AddressMode::search && !blank(query_))
            return lookup_->results().empty() ? ui::localized("No match yet: keep typing, or enter the address by hand.")
                                              : ui::localized("Choose the address from the list, or enter it by hand.");
        return ui::localized("Fill in the delivery address.");
    }
    if (blank(address_.postalCode))
        return ui::localized("Fill in the postcode.");
    if (blank(address_.city))
        return ui::localized("Fill in the city.");
    if (country_ == QLatin1String("US") && blank(address_.state))
        return ui::localized("Fill in the state.");
    if (!chosenOffer())
        return quoteError_ ? ui::localized("No price yet.") : ui::localized("Waiting for the prices.");
    if (!Catalog::emailReady(giftCode_.toStdString(), email_.toStdString()))
        return ui::localized("Fill in your email for the receipt.");
    if (auto blocker = contract_->blocker())
        return blocker;
    if (!approved_)
        return ui::localized("Tick that you’ve checked your artwork.");
    return std::nullopt;
}

QString PrintOrderPanel::payTitle() const
{
    const auto total = totalCents();
    if (!total)
        return ui::localized("Pay");
    // For translators: the pay button; %@ is the amount.
    return ui::localized("Pay %@", {PrintOrderSheet::price(*total, currency())});
}

QString PrintOrderPanel::approvalLabel() const
{
    // The shop's sentence is shown as it wrote it.
    if (const auto& document = contract_->consent().document()) {
        if (const auto text = document->consents().find("artwork_approval"); text != document->consents().end())
            return qtext(text->second);
    }
    return ui::localized("I’ve checked the photos and text in my artwork.");
}

}  // namespace rirazovar
