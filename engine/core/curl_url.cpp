#include "engine/core/curl_url.h"

namespace rirazovar {

std::optional<std::string> urlPart(CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK)
        return std::nullopt;
    std::string result = text;
    curl_free(text);
    return result;
}

}  // namespace rirazovar
