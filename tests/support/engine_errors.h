#pragma once
// The message a call fails with, so a table of cases can state the expected text next to each call.
#include <string>

#include "engine/core/engine_error.h"

namespace rirazovar::testing {

// The EngineError message the call throws, or "(no error)" when it returns.
template <typename Call>
std::string engineErrorOf(Call call)
{
    try {
        call();
    } catch (const EngineError& error) {
        return error.message;
    }
    return "(no error)";
}

}  // namespace rirazovar::testing
