#pragma once
// Where tests find their committed data and the shared fixtures, and a scratch folder per test.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rirazovar::testing {

// A file committed under tests/, e.g. sourceData("engine/core/data/json_golden.jsonl").
[[nodiscard]] std::filesystem::path sourceData(const std::string& relative);

// The read-only fixtures shared by every developer and CI (the real Photos library among them). A clone
// of the project alone has none beside it.
[[nodiscard]] std::filesystem::path sharedFixtures();
// Why a shared fixture cannot be used (its path does not exist), or none when it can.
[[nodiscard]] std::optional<std::string> missingSharedFixture(const std::string& relative);
// True when RIRAZOVAR_REQUIRE_SHARED_FIXTURES is set and not "0": CI sets it, so that a missing shared
// fixture fails its tests there instead of skipping them.
[[nodiscard]] bool sharedFixturesRequired();

[[nodiscard]] std::string readText(const std::filesystem::path& path);
// The names of everything in the folder, hidden ones too, sorted: a writer that leaves nothing behind
// leaves the same list.
[[nodiscard]] std::vector<std::string> folderEntries(const std::filesystem::path& folder);
// The hidden temporary files (".<name>.tmp") anywhere below the folder, as a writer stopped between
// writing a file and renaming it into place leaves them, sorted.
[[nodiscard]] std::vector<std::filesystem::path> temporaryFilesBelow(const std::filesystem::path& folder);

// The engine speaks a language with the catalogue the application ships for it
// (resources/localization/<code>.json) while the value lives, and without a catalogue (its texts are
// their keys) afterwards. English's catalogue gives the texts with a count their singular.
class ShippedCatalogue {
public:
    explicit ShippedCatalogue(const std::string& language);
    ~ShippedCatalogue();
    ShippedCatalogue(const ShippedCatalogue&) = delete;
    ShippedCatalogue& operator=(const ShippedCatalogue&) = delete;
};

// A fresh empty folder under the system's temporary folder, removed with everything in it when the
// value goes out of scope.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

}  // namespace rirazovar::testing
