#pragma once
// A file's size and modification time, used to tell whether a saved file changed since it was seen.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace rirazovar {

struct FileStamp {
    std::int64_t size = 0;      // bytes
    std::int64_t modified = 0;  // nanoseconds since 1970: seconds × 1 000 000 000 + nanoseconds
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The status of the file at the path (symbolic links followed); none when it cannot be read (no such
// file, no access). Never throws.
[[nodiscard]] std::optional<FileStamp> fileStamp(const std::filesystem::path& path) noexcept;

}  // namespace rirazovar
