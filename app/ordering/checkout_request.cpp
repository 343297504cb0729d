#include "app/ordering/checkout_request.h"

#include <QDateTime>
#include <QStringList>

#include "app/base/qt_text.h"
#include "app/ordering/delivery_countries.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/typed_entry.h"
#include "engine/core/json_members.h"
#include "engine/core/text_trimming.h"

namespace rirazovar {

namespace {

std::string entry(const QString& text) { return trimmedEntry(text).toStdString(); }

// The first of the members that holds a number, as it was sent; null when none does.
JSON firstNumber(std::initializer_list<const JSON*> members)
{
    for (const JSON* member : members)
        if (member != nullptr && member->kind() == JSON::Kind::number)
            return *member;
    return JSON();
}

}  // namespace

JSON CheckoutRequest::body() const
{
    const JSON shipping = JSON::object({{"name", entry(address.name)},
                                        {"line1", entry(address.line1)},
                                        {"line2", entry(address.line2)},
                                        {"city", entry(address.city)},
                                        {"postal_code", entry(address.postalCode)},
                                        {"state", entry(address.state)},
                                        {"country", entry(country)},
                                        {"phone", entry(address.phone)}});
    JSON print = JSON::object({{"quote_id", quoteID}, {"shipping_address", shipping}, {"quantity", JSON::fromInt(copies)}});
    if (std::string cut = trimmedAndCut(instructions.toStdString(), instructionsLimit); !cut.empty())
        print.set("delivery_instructions", std::move(cut));
    if (std::string cut = trimmedAndCut(note.toStdString(), noteLimit); !cut.empty())
        print.set("note", std::move(cut));

    JSON request = JSON::object({{"locale", terms.locale}, {"print", std::move(print)}});
    // The accepted terms' three members, at the top level in their own order.
    const JSON accepted = terms.json();
    for (const auto& [key, value] : accepted.asObject().value_or({}))
        request.set(key, value);
    if (approved)
        request.set("approved", true);
    if (std::string address = entry(email); !address.empty())
        request.set("email", std::move(address));
    if (!giftCode.isEmpty())
        request.set("gift_code", giftCode.toStdString());
    return request;
}

JSON CheckoutRequest::record(const std::string& checkoutID, const JSON& answer, const JSON& offer,
                             std::string_view paper, const QString& frame,
                             std::chrono::system_clock::time_point now) const
{
    const JSON* currency = offer.find("currency");
    const auto profile = stringMember(answer, "pdf_profile");
    const auto offered = stringMember(offer, "pdf_profile");
    const auto arrival = PrintOrderPanel::arrival(offer, now);
    const auto days = PrintOrderPanel::deliveryDays(offer, now);
    const QDateTime created = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count(), Qt::UTC);
    return JSON::object({
        {"checkout_id", checkoutID},
        {"paper", std::string(paper)},
        {"frame", frame.toStdString()},
        {"country", country.toStdString()},
        {"quantity", JSON::fromInt(copies)},
        {"price_cents", firstNumber({answer.find("total_cents"), answer.find("price_cents"), offer.find("price_cents")})},
        {"currency", currency != nullptr && !currency->isNull() ? *currency : JSON("EUR")},
        {"address", oneLineAddress(address, country).toStdString()},
        {"created_at", created.toString(Qt::ISODate).toStdString()},
        {"status", "open"},
        {"pdf_profile", profile ? *profile : offered ? *offered : std::string(defaultProfile)},
        {"made_in", memberOrNull(offer, "made_in")},
        {"arrival", arrival ? JSON(arrival->toStdString()) : JSON()},
        {"note", entry(note)},
        {"delivery", days ? *days : JSON()},
    });
}

QString CheckoutRequest::oneLineAddress(const PrintOrderSheet::Address& address, const QString& country)
{
    const QString code = trimmedEntry(country);
    QStringList parts;
    for (const QString& part : {address.name, address.line1, address.line2, address.postalCode + u' ' + address.city,
                                address.state, regionName(code).value_or(code)})
        if (const QString trimmed = trimmedEntry(part); !trimmed.isEmpty())
            parts << trimmed;
    return parts.join(QStringLiteral(", "));
}

}  // namespace rirazovar
