#pragma once
// The engine's user-facing error: one message, already localised, shown to the user unchanged.
#include <exception>
#include <string>

namespace rirazovar {

class EngineError : public std::exception {
public:
    explicit EngineError(std::string message) : message(std::move(message)) {}

    std::string message;

    // The message itself, with no prefix or type name.
    [[nodiscard]] const char* what() const noexcept override { return message.c_str(); }

    friend bool operator==(const EngineError& a, const EngineError& b) { return a.message == b.message; }
};

// The end of an operation whose caller cancelled it. It carries no message of its own: the caller
// asked for it and shows nothing.
class CancellationError : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return ""; }
};

}  // namespace rirazovar
