#pragma once
// What one press of the order panel's pay button asks of the shop and keeps in the project: the body of
// the checkout request, made from the order as the buyer left it, and the order record of a checkout
// the shop accepted. Both are plain values of their inputs.
//
// The gift code, the receipt address and the note for support go into the body only; the record keeps
// the gift note for the packing slip and nothing else the buyer typed besides the address.
#include <QString>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/base/print_order_sheet.h"
#include "engine/core/json.h"
#include "engine/print/terms_of_sale.h"

namespace rirazovar {

struct CheckoutRequest {
    // The shop takes at most this many characters of each note.
    static constexpr std::size_t instructionsLimit = 200;
    static constexpr std::size_t noteLimit = 300;
    // The print partner's PDF profile of an order when neither the shop nor the offer names one.
    static constexpr const char* defaultProfile = "gelato";

    AcceptedContract terms;
    std::string quoteID;
    PrintOrderSheet::Address address;
    QString country;
    int copies = 1;
    QString instructions;  // the note for support, as typed
    QString note;          // the gift note, as typed
    QString giftCode;      // as typed
    QString email;         // as typed
    bool approved = false;

    // {"locale", "print", "terms_version", "terms_sha256", "terms_accepted", "approved" (when ticked),
    // "email" (when not blank), "gift_code" (when not empty)} in this order. "print" holds "quote_id",
    // "shipping_address" (eight texts, each trimmed of spaces and tabs, empty ones sent empty),
    // "quantity", and the two notes trimmed of white space and line breaks and cut to the shop's
    // limits, each only when something is left. The gift code goes exactly as typed.
    [[nodiscard]] JSON body() const;

    // The record of the checkout the shop accepted with `answer`, for the chosen offer, in this order:
    // "checkout_id", "paper", "frame", "country", "quantity", "price_cents" (the answer's "total_cents",
    // else its "price_cents", else the offer's, the first that is a number, as sent; else null),
    // "currency" (the offer's, else "EUR"), "address" (on one line), "created_at" (`now` in UTC),
    // "status" ("open"), "pdf_profile" (the answer's text, else the offer's, else defaultProfile),
    // "made_in" (the offer's, else null), "arrival" (the offer's arrival text, else null), "note" (the
    // gift note trimmed of spaces and tabs) and "delivery" (the days of the offer's delivery window,
    // else null), from which the arrival is written again in the language of a later day.
    [[nodiscard]] JSON record(const std::string& checkoutID, const JSON& answer, const JSON& offer,
                              std::string_view paper, const QString& frame,
                              std::chrono::system_clock::time_point now) const;

    // The address on one line: name, the two street lines, postcode and city, state, and the country's
    // name in the user's locale (its code where the locale has none); each trimmed of spaces and tabs,
    // the empty ones left out, joined by ", ".
    [[nodiscard]] static QString oneLineAddress(const PrintOrderSheet::Address& address, const QString& country);
};

}  // namespace rirazovar
