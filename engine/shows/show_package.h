#pragma once
// The show package: a folder "<name>.plendeck" that holds one project's show whole (its manifest in
// Contents/show.json, Contents/info.json, the atlas, the mosaic surface, the screen photos, detail
// tiles, previews and video copies), so that the player plays it without the project or the Photos
// library. This is its format and its reading side: how a file inside a package is reached, and which
// packages this version can play.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/core/json.h"

namespace rirazovar::ShowPackage {

// The extension of package folders, and the "format" of their info.json.
inline constexpr std::string_view fileExtension = "plendeck";
// The version written into info.json, and the newest that info() accepts.
inline constexpr std::int64_t version = 1;
// The largest info.json that info() reads.
inline constexpr std::int64_t maxInfoBytes = 65'536;

// package/Contents, where every file of a package lies.
[[nodiscard]] std::filesystem::path contents(const std::filesystem::path& package);

// The regular file at a relative path inside the package's Contents, or absent: the package, its
// Contents and the file are resolved with their links, and Contents must lie inside the package and the
// file inside Contents, so a link or ".." that leads out gives nothing; so do a folder, a missing file, a
// path of anything but plain names, and a file larger than maxBytes (when given). Never throws.
[[nodiscard]] std::optional<std::filesystem::path> file(const std::filesystem::path& package, std::string_view path,
                                                        std::optional<std::int64_t> maxBytes = std::nullopt);

// The package's info.json, whole, when this version can play the package: the file is at most
// maxInfoBytes, parses, has the "format" "plendeck" (exactly) and no integral "version" above version (a
// missing or non-integral one is accepted). Absent otherwise. Never throws.
[[nodiscard]] std::optional<JSON> info(const std::filesystem::path& package);

}  // namespace rirazovar::ShowPackage
