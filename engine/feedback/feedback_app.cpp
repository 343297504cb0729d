#include "engine/feedback/feedback_app.h"

#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/core/text_trimming.h"
#include "engine/core/utf8.h"

namespace rirazovar {

namespace {

// The file's first bytes as well-formed UTF-8 (a firmware's name or the system's release file is small);
// none when it cannot be opened.
std::optional<std::string> smallFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes(FeedbackApp::maxFileFactBytes, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    std::string text;
    UTF8::appendRepaired(bytes, text);
    return text;
}

// A value of the os-release file: shell-style, either bare or in double or single quotes, where a
// backslash in double quotes takes the next character as it is.
std::string osReleaseValue(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::string(value);
    std::string text;
    value = value.substr(1, value.size() - 2);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        text += value[i];
    }
    return text;
}

}  // namespace

FeedbackApp FeedbackApp::current(std::string language, const std::optional<std::string>& version,
                                  const std::optional<std::string>& build)
{
    const auto known = [](const std::optional<std::string>& fact) {
        return fact && !fact->empty() ? *fact : std::string("?");
    };
    return FeedbackApp{"linux", known(version), known(build), systemName(), deviceModel(), std::move(language)};
}

std::string FeedbackApp::deviceModel(const std::filesystem::path& productName)
{
    const std::string name = firmwareProductName(productName);
    return name.empty() ? "PC" : name;
}

std::string FeedbackApp::firmwareProductName(const std::filesystem::path& productName)
{
    const auto text = smallFile(productName);
    return text ? stripped(*text) : std::string();
}

std::string FeedbackApp::systemName(std::initializer_list<std::filesystem::path> osRelease)
{
    for (const auto& path : osRelease) {
        const auto text = smallFile(path);
        if (!text)
            continue;
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);) {
            constexpr std::string_view key = "PRETTY_NAME=";
            if (!line.starts_with(key))
                continue;
            const std::string name = stripped(osReleaseValue(stripped(std::string_view(line).substr(key.size()))));
            if (!name.empty())
                return name;
        }
        // The first file that can be read is the system's, with or without a name in it.
        break;
    }
    return "Linux";
}

}  // namespace rirazovar
