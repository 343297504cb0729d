#include "engine/core/confined_path.h"

#include <deque>
#include <system_error>

namespace rirazovar {

bool isSafeComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

namespace {

namespace fs = std::filesystem;

// The absolute path with every link resolved, as realpath(3) does, except that the path need not
// exist: once a component is missing the rest is taken as written. A link is followed even when
// its target is missing, so a dangling link that points out of a folder is seen for what it is.
// Absent on a loop of links or a failure other than a missing file.
std::optional<fs::path> resolvedPath(const fs::path& path)
{
    constexpr int maximumLinks = 40;  // as the kernel's own limit on a lookup
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return std::nullopt;
    std::deque<fs::path> pending(absolute.begin(), absolute.end());
    fs::path result = "/";
    bool missing = false;
    int links = 0;
    while (!pending.empty()) {
        const fs::path component = std::move(pending.front());
        pending.pop_front();
        if (component.empty() || component == ".")
            continue;
        if (component == "/") {
            result = "/";
            continue;
        }
        if (component == "..") {
            // The result holds no links, so its parent is the real parent.
            result = result.parent_path();
            continue;
        }
        fs::path next = result / component;
        if (!missing) {
            const fs::file_status status = fs::symlink_status(next, error);
            if (status.type() == fs::file_type::not_found) {
                missing = true;
            } else if (error) {
                return std::nullopt;
            } else if (fs::is_symlink(status)) {
                if (++links > maximumLinks)
                    return std::nullopt;
                const fs::path target = fs::read_symlink(next, error);
                if (error)
                    return std::nullopt;
                pending.insert(pending.begin(), target.begin(), target.end());
                continue;  // an absolute target starts again at "/"; a relative one at result
            }
        }
        result = std::move(next);
    }
    return result;
}

bool staysInside(const fs::path& root, const fs::path& candidate)
{
    const auto resolvedRoot = resolvedPath(root);
    const auto resolved = resolvedPath(candidate);
    if (!resolvedRoot || !resolved)
        return false;
    // Compare component by component, so /a/bc is not taken to lie inside /a/b. Both paths are
    // written without "." or "..", empty components or a trailing slash.
    auto c = resolved->begin();
    for (const auto& component : *resolvedRoot) {
        if (c == resolved->end() || component != *c)
            return false;
        ++c;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> confinedPath(const std::filesystem::path& root, std::string_view name)
{
    if (!isSafeComponent(name))
        return std::nullopt;
    auto candidate = root / std::filesystem::path(std::string(name));
    if (!staysInside(root, candidate))
        return std::nullopt;
    return candidate;
}

std::optional<std::filesystem::path> confinedRelativePath(const std::filesystem::path& root, std::string_view relative)
{
    if (relative.empty() || relative.front() == '/')
        return std::nullopt;
    auto candidate = root;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view component = relative.substr(start, end - start);
        if (!isSafeComponent(component))
            return std::nullopt;
        candidate /= std::filesystem::path(std::string(component));
        start = end + 1;
    }
    if (!staysInside(root, candidate))
        return std::nullopt;
    return candidate;
}

}  // namespace rirazovar
