#pragma once
// An environment variable set, or unset, and a working folder changed, for the life of a value: the
// user's folders a test points elsewhere, given back whatever the test meets.
#include <cstdlib>
#include <filesystem>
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

// A working folder that is the given one for the life of the value.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder()
    {
        std::error_code ignored;  // the folder left may be gone; the test's outcome stands
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace rirazovar::testing
