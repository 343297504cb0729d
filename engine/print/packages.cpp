#include "engine/print/packages.h"

#include "engine/core/localization.h"
#include "engine/print/catalog.h"

namespace rirazovar {

std::optional<Package> Package::fromRawValue(std::string_view text)
{
    for (const Package package : allCases())
        if (package.id() == text)
            return package;
    return std::nullopt;
}

std::string_view Package::id() const
{
    switch (case_) {
    case Case::digital:
        return "digital";
    case Case::printed:
        return "printed";
    case Case::framed:
        return "framed";
    }
    return "digital";
}

std::string Package::name() const
{
    switch (case_) {
    case Case::digital:
        return localized("Digital artwork");
    case Case::printed:
        return localized("Printed artwork");
    case Case::framed:
        return localized("Framed artwork");
    }
    return localized("Digital artwork");
}

std::string Package::fullName(bool withVideo) const
{
    if (!withVideo)
        return name();
    return localized("%@ + %@", {name(), Catalog::displayName(Catalog::showID())});
}

}  // namespace rirazovar
