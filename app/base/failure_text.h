#pragma once
// The text of a failure of background work as the user reads it.
#include <QString>
#include <exception>

namespace rirazovar {

// The error's own message (an EngineError's message, another error's description); otherwise when the
// failure is no std::exception.
[[nodiscard]] QString failureText(const std::exception_ptr& failure, const QString& otherwise);

}  // namespace rirazovar
