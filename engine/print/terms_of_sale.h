#pragma once
// The shop's terms of sale: the document the service publishes, the user's consent to it on the
// ordering screens, and what a checkout carries about the terms it was placed under.
#include <map>
#include <optional>
#include <string>

#include "engine/core/json.h"

namespace rirazovar {

// A complete, self-consistent terms document in the language that was asked for.
class CheckoutContract {
public:
    // The consents a document must carry, in the order they are checked.
    static constexpr const char* consentKeys[] = {"terms_acceptance", "artwork_approval", "digital_waiver",
                                                  "print_artwork_waiver", "print_bundle_waiver"};

    // Reads the service's document for `locale`. Throws EngineError "Invalid terms document" when the
    // version, digest, locale, text or status is wrong (the digest must be the lowercase SHA-256 of the
    // text's UTF-8 bytes), and "Incomplete terms document" when a consent is missing or blank. These two
    // texts are protocol words, not localised.
    CheckoutContract(const JSON& json, const std::string& locale);

    [[nodiscard]] const std::string& version() const { return version_; }
    [[nodiscard]] const std::string& sha256() const { return sha256_; }  // 64 lowercase hexadecimal digits
    [[nodiscard]] const std::string& locale() const { return locale_; }
    [[nodiscard]] const std::string& text() const { return text_; }
    // The five consent texts by key, as the document gives them (untrimmed); no other keys.
    [[nodiscard]] const std::map<std::string, std::string>& consents() const { return consents_; }

    friend bool operator==(const CheckoutContract&, const CheckoutContract&) = default;

private:
    std::string version_;
    std::string sha256_;
    std::string locale_;
    std::string text_;
    std::map<std::string, std::string> consents_;
};

// The terms a checkout was accepted under: their version and the digest of their exact text.
struct AcceptedContract {
    std::string version;
    std::string sha256;
    std::string locale;

    // {"terms_version", "terms_sha256", "terms_accepted": true}, in this order; the locale travels
    // separately in the checkout body.
    [[nodiscard]] JSON json() const;

    friend bool operator==(const AcceptedContract&, const AcceptedContract&) = default;
};

// The terms on screen and whether the user accepted them. No document, a document not yet accepted,
// or a document accepted: only the last yields an agreement.
class CheckoutConsent {
public:
    [[nodiscard]] const std::optional<CheckoutContract>& document() const { return document_; }
    [[nodiscard]] bool accepted() const { return accepted_; }
    // Checks nothing; without a document the flag changes but yields no agreement.
    void setAccepted(bool accepted) { accepted_ = accepted; }

    // Shows another document (or none) and withdraws the acceptance, also when the document is the
    // same: the user accepts what is on screen now.
    void replace(std::optional<CheckoutContract> document);

    // The accepted terms, present only when a document is held and accepted.
    [[nodiscard]] std::optional<AcceptedContract> agreement() const;

    friend bool operator==(const CheckoutConsent&, const CheckoutConsent&) = default;

private:
    std::optional<CheckoutContract> document_;
    bool accepted_ = false;
};

}  // namespace rirazovar
