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

void setLocalizationCatalogue(Catalogue catalogue)
{
    auto replacement = std::make_shared<const Catalogue>(std::move(catalogue));
    std::lock_guard lock(catalogueMutex);
    currentCatalogue = std::move(replacement);
}

}  // namespace rirazovar
