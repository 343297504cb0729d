#include "engine/print/terms_of_sale.h"

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/sha256.h"
#include "tests/support/engine_errors.h"

namespace rirazovar {
namespace {

constexpr const char* saleTermsText = "1. Scope\nThese terms apply to every poster ordered.\n";

JSON consents()
{
    return JSON::object({{"terms_acceptance", "I accept the terms of sale."},
                         {"artwork_approval", "I approve the artwork as shown."},
                         {"digital_waiver", "I waive my right of withdrawal for the file."},
                         {"print_artwork_waiver", "I waive my right of withdrawal for the print."},
                         {"print_bundle_waiver", "I waive my right of withdrawal for the bundle."}});
}

// A complete, consistent document in German; each case changes what it is about.
JSON saleTermsDocument()
{
    return JSON::object({{"version", "2024-06"},
                         {"sha256", sha256Hex(saleTermsText)},
                         {"locale", "de"},
                         {"text", saleTermsText},
                         {"status", "approved"},
                         {"consents", consents()}});
}

JSON withConsents(const std::function<void(JSON&)>& change)
{
    JSON document = saleTermsDocument();
    JSON changed = consents();
    change(changed);
    document.set("consents", changed);
    return document;
}

JSON with(const char* key, JSON value)
{
    JSON document = saleTermsDocument();
    document.set(key, std::move(value));
    return document;
}

JSON without(const char* key)
{
    JSON document = saleTermsDocument();
    document.remove(key);
    return document;
}

TEST(CheckoutContract, AcceptsOnlyACompleteConsistentDocumentInTheLanguageAskedFor)
{
    std::string upperDigest = sha256Hex(saleTermsText);
    for (char& c : upperDigest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An empty "version" first, the document's own after it: the last one counts.
    JSON::Object pairs{{"version", ""}};
    const JSON document = saleTermsDocument();
    for (const auto& member : *document.asObject())
        pairs.push_back(member);
    const JSON repeatedVersion(std::move(pairs));
    JSON badStatusWithoutConsents = without("consents");
    badStatusWithoutConsents.set("status", "published");

    const struct {
        const char* name;
        JSON document;
        const char* locale;
        const char* error;
    } cases[] = {
        {"complete", saleTermsDocument(), "de", nullptr},
        {"draft", with("status", "draft"), "de", nullptr},
        {"review pending", with("status", "review_pending"), "de", nullptr},
        {"a sixth consent", withConsents([](JSON& c) { c.set("newsletter", "Send me news."); }), "de", nullptr},
        {"a repeated key", repeatedVersion, "de", nullptr},
        {"asked for another language", saleTermsDocument(), "nl", "Invalid terms document"},
        {"no locale", without("locale"), "de", "Invalid terms document"},
        {"numeric version", with("version", 3), "de", "Invalid terms document"},
        {"empty version", with("version", ""), "de", "Invalid terms document"},
        {"digest in capitals", with("sha256", upperDigest), "de", "Invalid terms document"},
        {"digest of the text with a line break", with("sha256", sha256Hex(std::string(saleTermsText) + "\n")), "de",
         "Invalid terms document"},
        {"short digest", with("sha256", sha256Hex(saleTermsText).substr(1)), "de", "Invalid terms document"},
        {"empty text", with("text", ""), "de", "Invalid terms document"},
        {"no status", without("status"), "de", "Invalid terms document"},
        {"numeric status", with("status", 1), "de", "Invalid terms document"},
        {"published status", with("status", "published"), "de", "Invalid terms document"},
        {"no consents", without("consents"), "de", "Incomplete terms document"},
        {"consents as a list", with("consents", JSON::array({"I accept."})), "de", "Incomplete terms document"},
        {"no bundle waiver", withConsents([](JSON& c) { c.remove("print_bundle_waiver"); }), "de",
         "Incomplete terms document"},
        {"blank artwork approval", withConsents([](JSON& c) { c.set("artwork_approval", " \n\t\u2028 "); }), "de",
         "Incomplete terms document"},
        {"numeric consent", withConsents([](JSON& c) { c.set("digital_waiver", 1); }), "de",
         "Incomplete terms document"},
        // The document's own fields are checked before its consents.
        {"bad status and no consents", badStatusWithoutConsents, "de",
         "Invalid terms document"},
    };
    for (const auto& c : cases) {
        const std::string error = testing::engineErrorOf([&] { static_cast<void>(CheckoutContract(c.document, c.locale)); });
        EXPECT_EQ(error, c.error ? c.error : "(no error)") << c.name;
    }
}

TEST(CheckoutContract, KeepsTheFiveConsentsAsWrittenAndTheLocaleAskedFor)
{
    const JSON document = withConsents([](JSON& c) {
        c.set("terms_acceptance", "  I accept the terms of sale.\n");
        c.set("newsletter", "Send me news.");
    });
    const CheckoutContract contract(document, "de");
    EXPECT_EQ(contract.version(), "2024-06");
    EXPECT_EQ(contract.sha256(), sha256Hex(saleTermsText));
    EXPECT_EQ(contract.locale(), "de");
    EXPECT_EQ(contract.text(), saleTermsText);
    EXPECT_EQ(contract.consents().size(), 5u);
    EXPECT_EQ(contract.consents().at("terms_acceptance"), "  I accept the terms of sale.\n");
    EXPECT_FALSE(contract.consents().contains("newsletter"));
}

TEST(AcceptedContract, CarriesVersionAndDigestButNoLocale)
{
    const AcceptedContract accepted{"2024-06", sha256Hex(saleTermsText), "de"};
    EXPECT_EQ(accepted.json().pythonCanonicalText(),
              "{\"terms_accepted\": true, \"terms_sha256\": \"" + sha256Hex(saleTermsText) +
                  "\", \"terms_version\": \"2024-06\"}");
    EXPECT_EQ(accepted.json().keys(), (std::vector<std::string>{"terms_version", "terms_sha256", "terms_accepted"}));
}

TEST(CheckoutConsent, YieldsAnAgreementOnlyForADocumentAcceptedSinceItWasShown)
{
    const CheckoutContract contract(saleTermsDocument(), "de");
    const AcceptedContract agreement{"2024-06", sha256Hex(saleTermsText), "de"};

    CheckoutConsent consent;
    EXPECT_FALSE(consent.document().has_value());
    EXPECT_FALSE(consent.accepted());
    EXPECT_EQ(consent.agreement(), std::nullopt) << "no document";

    consent.setAccepted(true);
    EXPECT_TRUE(consent.accepted());
    EXPECT_EQ(consent.agreement(), std::nullopt) << "accepted without a document";

    consent.replace(contract);
    EXPECT_EQ(consent.document(), contract);
    EXPECT_FALSE(consent.accepted()) << "a new document withdraws the acceptance";
    EXPECT_EQ(consent.agreement(), std::nullopt) << "document not yet accepted";

    consent.setAccepted(true);
    EXPECT_EQ(consent.agreement(), agreement) << "document accepted";

    consent.replace(contract);
    EXPECT_FALSE(consent.accepted()) << "the same document shown again";
    EXPECT_EQ(consent.agreement(), std::nullopt);

    consent.setAccepted(true);
    consent.replace(std::nullopt);
    EXPECT_EQ(consent, CheckoutConsent()) << "the document withdrawn";
}

}  // namespace
}  // namespace rirazovar
