#pragma once
// A whole file read into memory, for documents, tables and digests.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace rirazovar {

// Every byte of the file, read to its end (also when it grew since it was opened). Throws
// std::filesystem::filesystem_error when the file cannot be opened or read, a folder among them.
[[nodiscard]] std::vector<std::uint8_t> fileContents(const std::filesystem::path& path);

}  // namespace rirazovar
