#pragma once
// Where tests find their committed data and the shared fixtures, and a scratch folder per test.
#include <filesystem>
#include <string>

namespace rirazovar::testing {

// A file committed under tests/, e.g. sourceData("engine/core/data/json_golden.jsonl").
[[nodiscard]] std::filesystem::path sourceData(const std::string& relative);

// The read-only fixtures shared by every developer and CI (the real Photos library among them).
[[nodiscard]] std::filesystem::path sharedFixtures();

[[nodiscard]] std::string readText(const std::filesystem::path& path);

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
