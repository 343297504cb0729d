#include "app/base/print_order_sheet.h"

#include <array>
#include <utility>

#include "app/base/app_settings.h"
#include "app/base/localized.h"
#include "engine/core/json_members.h"
#include "engine/print/catalog.h"

namespace rirazovar {

namespace {

const QString addressKey = QStringLiteral("printAddress");

// The address's fields with their keys, in the order of the stored object.
constexpr std::array<std::pair<const char*, QString PrintOrderSheet::Address::*>, 7> addressFields{{
    {"name", &PrintOrderSheet::Address::name},
    {"line1", &PrintOrderSheet::Address::line1},
    {"line2", &PrintOrderSheet::Address::line2},
    {"postalCode", &PrintOrderSheet::Address::postalCode},
    {"city", &PrintOrderSheet::Address::city},
    {"state", &PrintOrderSheet::Address::state},
    {"phone", &PrintOrderSheet::Address::phone},
}};

}  // namespace

// ---- The address ----

JSON PrintOrderSheet::Address::json() const
{
    JSON object = JSON::object();
    for (const auto& [key, field] : addressFields)
        object.set(key, (this->*field).toStdString());
    return object;
}

std::optional<PrintOrderSheet::Address> PrintOrderSheet::Address::fromJSON(const JSON& value)
{
    Address address;
    for (const auto& [key, field] : addressFields) {
        const auto text = stringMember(value, key);
        if (!text)
            return std::nullopt;
        address.*field = QString::fromStdString(*text);
    }
    return address;
}

PrintOrderSheet::Address PrintOrderSheet::Address::saved()
{
    const QByteArray bytes = appSettings()->value(addressKey).toByteArray();
    try {
        if (auto address = fromJSON(JSON::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))))
            return *address;
    } catch (const JSONParseError&) {
        // A remembered address that cannot be read is no address: the form starts empty and the next
        // checkout stores a new one.
    }
    return {};
}

void PrintOrderSheet::Address::save() const
{
    const std::string text = json().pythonFileText();
    appSettings()->setValue(addressKey, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// ---- Names and amounts ----

QString PrintOrderSheet::frameName(const QString& frame)
{
    static constexpr std::array<std::pair<const char*, const char*>, 4> names{{
        {"none", "No frame"},
        {"black", "Black"},
        {"white", "White"},
        {"oak", "Natural wood look"},
    }};
    for (const auto& [id, name] : names)
        if (frame == QLatin1String(id))
            return ui::localized(name);
    return frame;
}

QString PrintOrderSheet::price(std::int64_t cents, const std::optional<QString>& currency)
{
    return QString::fromStdString(Catalog::wholePrice(cents, currency ? currency->toStdString() : std::string("EUR")));
}

// ---- Order records ----

JSON PrintOrderSheet::orderUpdate(const JSON& answer)
{
    JSON update = JSON::object({{"checkout_id", memberOrNull(answer, "checkout_id")},
                                {"status", memberOrNull(answer, "status")},
                                {"order_number", memberOrNull(answer, "order_number")}});
    if (const JSON* order = answer.find("order")) {
        update.set("order_status", memberOrNull(*order, "status"));
        update.set("tracking_url", memberOrNull(*order, "tracking_url"));
    }
    return update;
}

bool PrintOrderSheet::isAbout(const JSON& answer, std::string_view checkout)
{
    return stringMember(answer, "checkout_id") == checkout;
}

JSON::Array PrintOrderSheet::merged(JSON::Array records, const JSON& update)
{
    const auto members = update.asObject();
    if (!members)
        return records;
    const auto key = stringMember(update, "checkout_id");
    for (JSON& record : records) {
        if (stringMember(record, "checkout_id") != key)
            continue;
        for (const auto& [name, value] : *members)
            record.set(name, value);
        return records;
    }
    records.push_back(update);
    return records;
}

QString PrintOrderSheet::statusText(const JSON& record)
{
    // The texts are spelled out at each return, so that the catalogues' check finds every one.
    if (const auto orderStatus = stringMember(record, "order_status")) {
        const std::string& state = *orderStatus;
        if (state == "awaiting_pdf")
            return ui::localized("Paid · waiting for the print file");
        if (state == "ready" || state == "submitting" || state == "submitted")
            return ui::localized("Paid · sent to the printer");
        if (state == "in_production")
            return ui::localized("Being printed");
        if (state == "shipped")
            return ui::localized("Shipped");
        if (state == "delivered")
            return ui::localized("Delivered");
        if (state == "failed")
            return ui::localized("Needs attention · we’ll email you");
        if (state == "cancelled")
            return ui::localized("Cancelled");
    }
    const std::string status = stringMember(record, "status").value_or("");
    if (status == "paid")
        return ui::localized("Paid");
    if (status == "expired")
        return ui::localized("Payment not completed");
    if (status == "refunded")
        return ui::localized("Refunded");
    return ui::localized("Waiting for payment");
}

}  // namespace rirazovar
