#include "engine/print/terms_of_sale.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/sha256.h"
#include "engine/core/text_trimming.h"

namespace rirazovar {

namespace {

constexpr std::array<std::string_view, 3> allowedStatuses = {"draft", "review_pending", "approved"};

// The document's own words for a refusal; the service and its tests match them as they stand.
[[noreturn]] void invalid() { throw EngineError("Invalid terms document"); }
[[noreturn]] void incomplete() { throw EngineError("Incomplete terms document"); }

}  // namespace

CheckoutContract::CheckoutContract(const JSON& json, const std::string& locale)
{
    // The checks run in a fixed order and stop at the first failure.
    const auto version = stringMember(json, "version");
    if (!version || version->empty())
        invalid();
    const auto digest = stringMember(json, "sha256");
    if (!digest || digest->size() != 64)
        invalid();
    if (stringMember(json, "locale") != locale)
        invalid();
    const auto text = stringMember(json, "text");
    if (!text || text->empty())
        invalid();
    const std::string status = stringMember(json, "status").value_or("");
    if (std::find(allowedStatuses.begin(), allowedStatuses.end(), status) == allowedStatuses.end())
        invalid();
    // Exact comparison: a digest written in capitals is not the one the service computes.
    if (sha256Hex(*text) != *digest)
        invalid();

    const JSON* consents = json.find("consents");
    if (consents == nullptr || consents->kind() != JSON::Kind::object)
        incomplete();
    for (const char* key : consentKeys) {
        const auto consent = stringMember(*consents, key);
        if (!consent || trimmedBy(*consent, isSpaceOrLineBreak).empty())
            incomplete();
        consents_.emplace(key, *consent);
    }

    version_ = *version;
    sha256_ = *digest;
    locale_ = locale;
    text_ = *text;
}

JSON AcceptedContract::json() const
{
    return JSON::object({{"terms_version", version}, {"terms_sha256", sha256}, {"terms_accepted", true}});
}

void CheckoutConsent::replace(std::optional<CheckoutContract> document)
{
    document_ = std::move(document);
    accepted_ = false;
}

std::optional<AcceptedContract> CheckoutConsent::agreement() const
{
    if (!accepted_ || !document_)
        return std::nullopt;
    return AcceptedContract{document_->version(), document_->sha256(), document_->locale()};
}

}  // namespace rirazovar
