#pragma once
// The small shared vocabulary of the print order screens: the stage of a started order, the delivery
// address and its remembered copy, the names of the frames, prices, and the order records of
// data/print-orders.json: the one rule by which every update merges into them, the update an
// order-status answer of the shop gives, and the line that says where an order stands.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace rirazovar {

struct PrintOrderSheet {
    // Where a started order stands in the order panel: paid and its print file being prepared or sent
    // (the progress line), paid but the print file could not be handed over (the reason), or the shop's
    // payment page open.
    class Stage {
    public:
        enum class Kind { preparing, unsent, paying };

        [[nodiscard]] static Stage preparing(QString text) { return Stage(Kind::preparing, std::move(text)); }
        [[nodiscard]] static Stage unsent(QString reason) { return Stage(Kind::unsent, std::move(reason)); }
        [[nodiscard]] static Stage paying() { return Stage(Kind::paying, QString()); }

        [[nodiscard]] Kind kind() const { return kind_; }
        // The progress line or the reason; empty while paying.
        [[nodiscard]] const QString& text() const { return text_; }

        friend bool operator==(const Stage&, const Stage&) = default;

    private:
        Stage(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}

        Kind kind_;
        QString text_;
    };

    // The delivery address as typed. It is remembered for the next order ("printAddress" in the
    // settings: the bytes of a JSON object with the seven field names as keys, "postalCode" so written).
    struct Address {
        QString name;
        QString line1;
        QString line2;
        QString postalCode;
        QString city;
        QString state;
        QString phone;

        // The remembered address; seven empty fields when there is none, or when what is stored is not
        // an object with a text under each of the seven keys.
        [[nodiscard]] static Address saved();
        // Remembers this address in place of the one before.
        void save() const;

        [[nodiscard]] JSON json() const;
        // None unless every one of the seven keys holds a text.
        [[nodiscard]] static std::optional<Address> fromJSON(const JSON& value);

        friend bool operator==(const Address&, const Address&) = default;
    };

    // The display name of a print frame id: "none", "black", "white" and "oak" in the user's language;
    // any other id unchanged.
    [[nodiscard]] static QString frameName(const QString& frame);

    // An amount of cents in a currency (an ISO 4217 code; euros when there is none) in the user's current
    // locale, as formatted at the call: whole amounts without decimals, others with two.
    [[nodiscard]] static QString price(std::int64_t cents, const std::optional<QString>& currency = std::nullopt);

    // The members of an order-status answer that reach the order's record, in this order:
    // "checkout_id", "status", "order_number", and, when the answer has an "order" member of any kind,
    // that order's "status" as "order_status" and its "tracking_url". Values are copied as they are;
    // a missing one is null, so that it overwrites what the record knew.
    [[nodiscard]] static JSON orderUpdate(const JSON& answer);
    // Whether an order-status answer is about the checkout asked for: its "checkout_id" is that text.
    // Only such an answer may reach the orders: one about no checkout would add a record, one about
    // another would change that order.
    [[nodiscard]] static bool isAbout(const JSON& answer, std::string_view checkout);

    // The records with one update merged: into the first record, oldest first, whose "checkout_id" text
    // is the update's (a record or update without a text there counts as having none, so such an
    // update goes to the first such record), each member of the update set in the update's order, a
    // known member changed in place and a new one appended; without such a record the update is
    // appended. An update that is not an object changes nothing.
    [[nodiscard]] static JSON::Array merged(JSON::Array records, const JSON& update);

    // Where an order stands, in one line in the user's language: by the shop's "order_status" when it
    // is a text the line knows, else by the payment's "status".
    [[nodiscard]] static QString statusText(const JSON& record);
};

}  // namespace rirazovar
