#include "engine/print/print_error.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/localization.h"
#include "engine/core/utf8.h"

namespace rirazovar {

PrintError::PrintError(Kind kind, std::string message)
    : kind_(kind), message_(std::move(message)), description_(kind == Kind::interrupted ? localized("Print preparation paused.") : message_)
{
}

PrintError PrintError::interrupted()
{
    return {Kind::interrupted, {}};
}

bool PrintError::retryable() const
{
    if (kind_ == Kind::failed || kind_ == Kind::interrupted)
        return false;
    // Texts of a refused access, which waiting does not mend: the code of a refused automation
    // request and the system's words for refused permissions.
    static constexpr std::array<std::string_view, 3> refusals{"-1743", "not authorized", "not permitted"};
    const std::string lowered = UTF8::asciiLowercased(message_);
    return std::none_of(refusals.begin(), refusals.end(),
                        [&](std::string_view refusal) { return lowered.find(refusal) != std::string::npos; });
}

}  // namespace rirazovar
