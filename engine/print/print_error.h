#pragma once
// The error of print preparation and the print worker: what went wrong, in the user's words, and
// whether trying again later may help.
#include <exception>
#include <string>

namespace rirazovar {

class PrintError : public std::exception {
public:
    enum class Kind {
        timeout,       // the original did not arrive in time, or reading it failed
        photosExport,  // the library could not give the photo out
        failed,        // the user must act before the print can go on
        interrupted,   // the worker was paused or its round abandoned
    };

    [[nodiscard]] static PrintError timeout(std::string message) { return {Kind::timeout, std::move(message)}; }
    [[nodiscard]] static PrintError photosExport(std::string message) { return {Kind::photosExport, std::move(message)}; }
    [[nodiscard]] static PrintError failed(std::string message) { return {Kind::failed, std::move(message)}; }
    [[nodiscard]] static PrintError interrupted();

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    // The message of timeout, photosExport and failed, already localised; empty for interrupted.
    [[nodiscard]] const std::string& message() const noexcept { return message_; }
    // failed and interrupted never; the others unless the message names a refusal of access.
    [[nodiscard]] bool retryable() const;
    // The message itself; for interrupted the localised "Print preparation paused.".
    [[nodiscard]] const char* what() const noexcept override { return description_.c_str(); }

    // The same kind and, for the kinds that carry one, the same message.
    friend bool operator==(const PrintError& a, const PrintError& b)
    {
        return a.kind_ == b.kind_ && a.message_ == b.message_;
    }

private:
    PrintError(Kind kind, std::string message);

    Kind kind_;
    std::string message_;
    std::string description_;
};

}  // namespace rirazovar
