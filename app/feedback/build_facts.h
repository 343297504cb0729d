#pragma once
// What this build of the program says about itself, as the problem report and the crash records name
// it: its version and build number (none when the build did not say), and the support address problem
// reports are mailed to (none: the report can only be saved).
#include <QString>
#include <optional>
#include <string>

namespace rirazovar {

[[nodiscard]] std::optional<std::string> buildVersion();
[[nodiscard]] std::optional<std::string> buildNumber();
[[nodiscard]] std::optional<QString> supportEmail();

}  // namespace rirazovar
