#include "engine/core/confined_path.h"

#include <system_error>

namespace rirazovar {

bool isSafeComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

namespace {

bool staysInside(const std::filesystem::path& root, const std::filesystem::path& candidate)
{
    std::error_code error;
    const auto resolvedRoot = std::filesystem::weakly_canonical(root, error);
    if (error)
        return false;
    const auto resolved = std::filesystem::weakly_canonical(candidate, error);
    if (error)
        return false;
    // Compare component by component, so /a/bc is not taken to lie inside /a/b.
    auto r = resolvedRoot.begin();
    auto c = resolved.begin();
    for (; r != resolvedRoot.end(); ++r, ++c) {
        if (r->empty())
            continue;  // the empty last component of a root written with a trailing slash
        if (c == resolved.end() || *r != *c)
            return false;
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
