#pragma once
// A project folder in a scratch folder, for tests of everything that reads or writes a project.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/project/project_store.h"
#include "tests/support/test_files.h"

namespace rirazovar::testing {

class TemporaryProject {
public:
    TemporaryProject() : store_(folder_ / "project") {}

    [[nodiscard]] const ProjectStore& store() const { return store_; }
    [[nodiscard]] const std::filesystem::path& root() const { return store_.root(); }
    // The scratch folder around the project, for things that must lie outside it.
    [[nodiscard]] const std::filesystem::path& outside() const { return folder_.path(); }

    // Writes bytes to a file below the root (a path like "data/manifest.json"), folders created first.
    void write(const std::string& relative, const std::string& bytes) const;
    // Every path below the root with the bytes of each file, one line each, sorted: equal listings
    // mean an operation left the folder as it was.
    [[nodiscard]] std::vector<std::string> snapshot() const;

private:
    TemporaryFolder folder_;
    ProjectStore store_;
};

}  // namespace rirazovar::testing
