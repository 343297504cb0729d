#pragma once
// The facts about the application and the computer that go with every piece of feedback: which build
// of the program, on which system and machine, speaking which language. Nothing about the user: no
// host or user name, no path.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace rirazovar {

struct FeedbackApp {
    // The most bytes read of a file that names the system or the machine.
    static constexpr std::size_t maxFileFactBytes = 4096;

    std::string platform;  // "linux"
    std::string version;   // the application's version, "0.1.0"
    std::string build;     // its build number
    std::string os;        // the system's own name for itself, "Debian GNU/Linux 12 (bookworm)"
    std::string device;    // the machine's model, as its firmware names it
    std::string language;  // the language the application speaks, "de"

    // The running system's facts with the application's version and build number as the program was
    // built ("?" for one it does not know) and the language it speaks.
    [[nodiscard]] static FeedbackApp current(std::string language, const std::optional<std::string>& version,
                                             const std::optional<std::string>& build);

    // The firmware's product name from the file, trimmed; "PC" when it cannot be read or is blank.
    [[nodiscard]] static std::string deviceModel(const std::filesystem::path& productName = "/sys/class/dmi/id/product_name");
    // The same name; "" when it cannot be read or is blank.
    [[nodiscard]] static std::string firmwareProductName(
        const std::filesystem::path& productName = "/sys/class/dmi/id/product_name");

    // PRETTY_NAME of the os-release file (the first of the files that can be read), unquoted; "Linux"
    // without one.
    [[nodiscard]] static std::string systemName(std::initializer_list<std::filesystem::path> osRelease = {
                                                    "/etc/os-release", "/usr/lib/os-release"});

    friend bool operator==(const FeedbackApp&, const FeedbackApp&) = default;
};

}  // namespace rirazovar
