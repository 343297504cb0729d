#pragma once
// An environment variable set, or unset, for the life of a value: the user's folders a test points
// elsewhere.
#include <cstdlib>
#include <optional>
#include <string>

namespace rirazovar::testing {

class ScopedVariable {
public:
    // Sets the variable to the value, or unsets it for none; the old state comes back at the end.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~ScopedVariable() { set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace rirazovar::testing
