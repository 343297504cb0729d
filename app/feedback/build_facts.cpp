#include "app/feedback/build_facts.h"

namespace rirazovar {

namespace {

std::optional<std::string> said(const char* fact)
{
    return *fact != '\0' ? std::optional<std::string>(fact) : std::nullopt;
}

}  // namespace

std::optional<std::string> buildVersion() { return said(RIRAZOVAR_VERSION); }

std::optional<std::string> buildNumber() { return said(RIRAZOVAR_BUILD_NUMBER); }

std::optional<QString> supportEmail()
{
    const QString address = QString::fromUtf8(RIRAZOVAR_SUPPORT_EMAIL).trimmed();
    return address.isEmpty() ? std::nullopt : std::optional<QString>(address);
}

}  // namespace rirazovar
