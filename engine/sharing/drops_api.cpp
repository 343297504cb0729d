#include "engine/sharing/drops_api.h"

#include <optional>
#include <utility>

#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/sharing/drop_format.h"

namespace rirazovar {

namespace {

// The service answers within this many seconds of silence.
constexpr std::chrono::seconds serviceTimeout{30};

// An id as one component of a request's path. Ids are base64url text, which stays as it is; any other
// character is escaped, so that no text from outside can reach another path of the service.
std::string pathComponent(std::string_view id)
{
    return percentEncoded(id, "-_");
}

WebTransport defaultTransport(TransferSettings settings)
{
    return [settings = std::move(settings)](const WebRequest& request) {
        WebAnswer answer = exchange(request, settings);
        if (answer.status == 0)
            throw DropsAPI::Failure(0, "no_answer", localized("No answer"));
        return answer;
    };
}

}  // namespace

DropsAPI::DropsAPI(Url base, WebTransport transport, TransferSettings settings)
    : base_(std::move(base)), transport_(transport ? std::move(transport) : defaultTransport(settings)),
      settings_(std::move(settings))
{
}

JSON DropsAPI::request(const std::string& method, const std::string& path, const std::optional<JSON>& body,
                       const std::optional<std::string>& token) const
{
    WebRequest web;
    web.method = method;
    web.url = serviceAddress(base_, path);
    web.timeout = serviceTimeout;
    if (body) {
        web.headers.emplace_back("Content-Type", "application/json");
        web.body = body->pythonCanonicalText();
    }
    if (token)
        web.headers.emplace_back("Authorization", "Bearer " + *token);
    const WebAnswer answer = transport_(web);

    // A body that is no JSON, an empty one too, reads as an empty object.
    JSON parsed = JSON::object();
    try {
        parsed = JSON::parse(answer.body);
    } catch (const JSONParseError&) {
    }
    if (answer.status >= 200 && answer.status <= 299)
        return parsed;
    const std::string status = std::to_string(answer.status);
    throw Failure(answer.status, stringMember(parsed, "error").value_or("http_" + status),
                  stringMember(parsed, "message")
                      .value_or(localized("The upload service didn't answer (%lld).", {status})));
}

DropsAPI::Created DropsAPI::create(const std::string& projectID, const std::string& installID,
                                   std::span<const std::uint8_t> publicKey, std::int64_t days) const
{
    const JSON answer = request("POST", "drops",
                                JSON::object({{"expires_in_days", days},
                                              {"install_id", installID},
                                              {"project_id", projectID},
                                              {"public_key", DropFormat::base64url(publicKey)}}),
                                std::nullopt);
    auto dropID = stringMember(answer, "drop_id");
    auto ownerToken = stringMember(answer, "owner_token");
    if (!dropID || !ownerToken)
        throw Failure(0, "invalid", localized("The upload service gave no link."));
    const JSON* limits = answer.find("limits");
    return Created{std::move(*dropID), std::move(*ownerToken), stringMember(answer, "expires_at").value_or(""),
                   limits ? *limits : JSON::object()};
}

DropsAPI::Listing DropsAPI::files(const std::string& dropID, const std::string& token) const
{
    const JSON answer = request("GET", "drops/" + pathComponent(dropID) + "/files", std::nullopt, token);
    Listing listing;
    const JSON* open = answer.find("open");
    listing.open = open ? open->asBool().value_or(false) : false;
    listing.expiresAt = stringMember(answer, "expires_at").value_or("");
    const JSON received = memberOrNull(answer, "received");
    listing.photos = integerMember(received, "photos").value_or(0);
    listing.videos = integerMember(received, "videos").value_or(0);
    // An element without a file id or a usable address is left out.
    for (const JSON& element : arrayMember(answer, "files")) {
        const auto id = stringMember(element, "file_id");
        const auto text = stringMember(element, "url");
        auto url = text ? Url::parse(*text) : std::nullopt;
        if (!id || !url)
            continue;
        listing.files.push_back(File{*id, stringMember(element, "kind").value_or("photo"),
                                     integerMember(element, "size_bytes").value_or(0),
                                     stringMember(element, "uploaded_at").value_or(""), std::move(*url)});
    }
    return listing;
}

void DropsAPI::deleteFile(const std::string& dropID, const std::string& fileID, const std::string& token) const
{
    static_cast<void>(
        request("DELETE", "drops/" + pathComponent(dropID) + "/files/" + pathComponent(fileID), std::nullopt, token));
}

void DropsAPI::close(const std::string& dropID, const std::string& token) const
{
    static_cast<void>(request("DELETE", "drops/" + pathComponent(dropID), std::nullopt, token));
}

}  // namespace rirazovar
