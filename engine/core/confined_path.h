#pragma once
// The one gate for file names that come from outside (photo ids, names from a library, a zip, a
// service, a friend, a layout file): a name must be a single safe component, and the path it makes
// must stay inside its root after resolving links.
#include <filesystem>
#include <optional>
#include <string_view>

namespace rirazovar {

// True for a single path component: not empty, not "." or "..", no "/" and no NUL byte.
[[nodiscard]] bool isSafeComponent(std::string_view name);

// root / name when name is a safe component and the result, with every link resolved (a dangling
// link by its target's text, the missing rest of a path as written), lies inside root (resolved the
// same way); otherwise absent. Absent too on a loop of links.
[[nodiscard]] std::optional<std::filesystem::path> confinedPath(const std::filesystem::path& root, std::string_view name);

// root / relative for a relative path of safe components (several, separated by "/"), under the same
// rule; absent for an absolute path, an empty one, or one with "." or ".." components.
[[nodiscard]] std::optional<std::filesystem::path> confinedRelativePath(const std::filesystem::path& root,
                                                                        std::string_view relative);

}  // namespace rirazovar
