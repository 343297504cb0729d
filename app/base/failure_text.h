#pragma once
// The text of a failure as the user reads it: every error that reaches a user passes through here.
#include <QString>
#include <exception>
#include <filesystem>
#include <system_error>

namespace rirazovar {

// The failure in a sentence. The system's own errors (an EngineError, a JSONParseError, a PrintError …)
// carry the user's text already and give it unchanged. A file system error names the file or folder,
// what could not be done to it and why ("The file “current.json” could not be read: no such file."),
// another failed call of the system says why, and a lack of memory says so. A fault of the program (a
// std::logic_error) and a failure that is no std::exception give `otherwise`.
[[nodiscard]] QString failureText(const std::exception_ptr& failure, const QString& otherwise);

// The sentence for a failed file system call.
[[nodiscard]] QString fileSystemFailureText(const std::filesystem::filesystem_error& error);

// Why a call of the system failed, in a few words that follow a colon ("no such file", "the disk is
// full"), from its error code; the code's number for one without words of its own.
[[nodiscard]] QString systemReason(const std::error_code& code);

}  // namespace rirazovar
