#pragma once
// Zip archives written with libarchive for the tests of unpacking, hostile ones among them: names
// that climb out or are absolute, links, encrypted entries.
#include <filesystem>
#include <string>
#include <vector>

namespace rirazovar::testing {

struct ZipEntry {
    enum class Kind { file, folder, symlink };
    std::string name;     // stored exactly as given
    std::string content;  // a file's bytes, a link's target
    Kind kind = Kind::file;
};

// An archive of the entries in order. With a passphrase, every file is encrypted (traditional PKWARE).
void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries,
              const std::string& passphrase = {});

// The names of an archive's entries as a reader sees them, to show that a hostile name was stored as
// meant.
[[nodiscard]] std::vector<std::string> zipEntryNames(const std::filesystem::path& path);

}  // namespace rirazovar::testing
