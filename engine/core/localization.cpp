#include "engine/core/localization.h"

#include <memory>
#include <mutex>

namespace rirazovar {

namespace {

using Catalogue = std::map<std::string, std::string, std::less<>>;

std::mutex catalogueMutex;
std::shared_ptr<const Catalogue> currentCatalogue;

}  // namespace

std::string localized(std::string_view english)
{
    std::shared_ptr<const Catalogue> catalogue;
    {
        std::lock_guard lock(catalogueMutex);
        catalogue = currentCatalogue;
    }
    if (catalogue) {
        if (const auto it = catalogue->find(english); it != catalogue->end())
            return it->second;
    }
    return std::string(english);
}

std::string localized(std::string_view english, std::initializer_list<std::string> arguments)
{
    return localized(english, std::span<const std::string>(arguments.begin(), arguments.size()));
}

std::string localized(std::string_view english, std::span<const std::string> values)
{
    const std::string text = localized(english);
    std::string result;
    std::size_t next = 0;  // the argument of the next placeholder without a position
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            result += text[i++];
            continue;
        }
        // "%", optional digits and "$", then "@" or "lld".
        std::size_t at = i + 1;
        std::size_t position = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - i < 4)
            position = position * 10 + static_cast<std::size_t>(text[at++] - '0');
        const bool positional = at > i + 1;
        if (positional) {
            if (at >= text.size() || text[at] != '$' || position == 0) {
                result += text[i++];
                continue;
            }
            ++at;
        }
        std::size_t length = 0;
        if (text.compare(at, 1, "@") == 0)
            length = 1;
        else if (text.compare(at, 3, "lld") == 0)
            length = 3;
        const std::size_t index = positional ? position - 1 : next;
        if (length == 0 || index >= values.size()) {
            result += text[i++];
            continue;
        }
        result += values[index];
        if (!positional)
            ++next;
        i = at + length;
    }
    return result;
}

void setLocalizationCatalogue(Catalogue catalogue)
{
    auto replacement = std::make_shared<const Catalogue>(std::move(catalogue));
    std::lock_guard lock(catalogueMutex);
    currentCatalogue = std::move(replacement);
}

}  // namespace rirazovar
