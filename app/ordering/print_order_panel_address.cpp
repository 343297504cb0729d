// The delivery address of the order panel: the countries the paper goes to, the address's three modes
// and their actions, and the filling of the address from a search suggestion.
#include <QStringList>
#include <algorithm>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/ordering/delivery_countries.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/typed_entry.h"
#include "engine/print/catalog.h"

namespace rirazovar {

std::vector<QString> PrintOrderPanel::countries() const
{
    std::vector<QString> codes;
    for (const std::string& code : Catalog::countries(paper()))
        codes.push_back(qtext(code));
    return codes;
}

bool PrintOrderPanel::hasAddress() const { return !address_.line1.isEmpty() && !address_.city.isEmpty(); }

PrintOrderPanel::AddressMode PrintOrderPanel::addressMode() const
{
    if (!editingAddress_)
        return AddressMode::summary;
    return addressFields_ ? AddressMode::fields : AddressMode::search;
}

QString PrintOrderPanel::addressSummary(const PrintOrderSheet::Address& address)
{
    QStringList parts;
    for (const QString& part : {address.line1, address.line2,
                                trimmedEntry(address.postalCode + u' ' + address.city), address.state})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(", "));
}

QFuture<void> PrintOrderPanel::choose(const AddressLookup::Completion& completion)
{
    // Two choices in quick succession are not serialised: each fills the address when its look-up ends.
    return lookup_->resolve(completion).then(this, [this](const std::optional<AddressLookup::Found>& found) {
        // Nothing found: the search text and its suggestions stay for another try.
        if (found)
            takeFound(*found);
    });
}

void PrintOrderPanel::takeFound(const AddressLookup::Found& found)
{
    PrintOrderSheet::Address filled = address_;
    filled.line1 = found.street;
    filled.postalCode = found.postalCode;
    filled.city = found.city;
    filled.state = found.country == QStringLiteral("US") ? found.state : QString();
    setAddress(std::move(filled));

    if (found.country) {
        const std::vector<QString> deliverable = countries();
        if (std::find(deliverable.begin(), deliverable.end(), *found.country) != deliverable.end()) {
            setCountry(*found.country);
            setMessage(std::nullopt);
        } else {
            // For translators: %@ is a country's name.
            setMessage(ui::localized("We don’t deliver posters to %@ yet.",
                                     {regionName(*found.country).value_or(*found.country)}));
        }
    }
    lookup_->clearResults();
    clearQuery();
    setAddressFields(true);
}

void PrintOrderPanel::changeAddress()
{
    setEditingAddress(true);
    setAddressFields(true);
    clearQuery();
}

void PrintOrderPanel::enterAddressByHand()
{
    if (trimmedEntry(address_.line1).isEmpty()) {
        PrintOrderSheet::Address typed = address_;
        typed.line1 = trimmedEntry(query_);
        setAddress(std::move(typed));
    }
    clearQuery();
    lookup_->clearResults();
    setAddressFields(true);
}

void PrintOrderPanel::searchForAddress()
{
    // Without an address search the fields are the only way in.
    if (!lookup_->canSearch())
        return;
    PrintOrderSheet::Address emptied = address_;
    emptied.line1.clear();
    emptied.line2.clear();
    emptied.postalCode.clear();
    emptied.city.clear();
    emptied.state.clear();
    setAddress(std::move(emptied));
    clearQuery();
    setAddressFields(false);
}

void PrintOrderPanel::chooseFirstSuggestion()
{
    if (!lookup_->results().empty())
        (void)choose(lookup_->results().front());
}

}  // namespace rirazovar
