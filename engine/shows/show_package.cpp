#include "engine/shows/show_package.h"

#include <system_error>

#include "engine/core/confined_path.h"
#include "engine/core/file_contents.h"
#include "engine/core/json_members.h"

namespace rirazovar::ShowPackage {

namespace fs = std::filesystem;

namespace {

// The path with "." and ".." taken out and every link resolved (the missing rest as written); absent
// when the file system cannot say.
std::optional<fs::path> resolved(const fs::path& path)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    if (error)
        return std::nullopt;
    return result;
}

// True when inner lies strictly below outer: outer's path followed by "/" begins inner's.
bool liesBelow(const fs::path& inner, const fs::path& outer)
{
    const std::string& text = inner.native();
    std::string prefix = outer.native();
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

fs::path contents(const fs::path& package) { return package / "Contents"; }

std::optional<fs::path> file(const fs::path& package, std::string_view path, std::optional<std::int64_t> maxBytes)
{
    const auto root = resolved(package);
    if (!root)
        return std::nullopt;
    const auto folder = resolved(*root / "Contents");
    if (!folder || !liesBelow(*folder, *root))
        return std::nullopt;
    // Names from a request: plain components only, and the result stays inside Contents with its links.
    if (!confinedRelativePath(*folder, path))
        return std::nullopt;
    const auto found = resolved(*folder / fs::path(std::string(path)));
    if (!found || !liesBelow(*found, *folder))
        return std::nullopt;

    std::error_code error;
    const fs::file_status status = fs::status(*found, error);
    if (error || !fs::is_regular_file(status))
        return std::nullopt;
    if (maxBytes) {
        const std::uintmax_t size = fs::file_size(*found, error);
        if (error || size > static_cast<std::uintmax_t>(*maxBytes))
            return std::nullopt;
    }
    return found;
}

std::optional<JSON> info(const fs::path& package)
{
    const auto found = file(package, "info.json", maxInfoBytes);
    if (!found)
        return std::nullopt;
    JSON document;
    try {
        document = JSON::parse(fileContents(*found));
    } catch (const std::exception&) {
        return std::nullopt;  // unreadable or no JSON: a package this version cannot play
    }
    if (stringMember(document, "format") != fileExtension)
        return std::nullopt;
    if (const auto stated = integerMember(document, "version"); stated && *stated > version)
        return std::nullopt;
    return document;
}

}  // namespace rirazovar::ShowPackage
