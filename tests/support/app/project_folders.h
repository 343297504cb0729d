#pragma once
// Project folders for the application's tests: the files that make a folder a project (a manifest and
// settings with a name and an occasion), the marker of one still being gathered, a current layout, and
// older modification dates.
#include <QString>
#include <chrono>
#include <filesystem>
#include <string>

namespace rirazovar::testing {

// data/manifest.json (no photos) and data/project.json with "display_name" and "occasion" when not
// empty; folders made as needed. Returns the folder.
std::filesystem::path makeProject(const std::filesystem::path& folder, const QString& displayName = {},
                                  const QString& occasion = {});
// Writes a file, its folders made first.
void writeFile(const std::filesystem::path& file, const std::string& bytes);
// "maker-gathering" in the folder: a project the maker is still gathering.
void markGathering(const std::filesystem::path& folder);
// output/current.json: a layout made from `parent` when there is one.
void writeLayout(const std::filesystem::path& folder, const std::string& id, const std::string& parent = {});
// Moves the file's or folder's modification date back by the given time.
void makeOlder(const std::filesystem::path& path, std::chrono::hours age);

}  // namespace rirazovar::testing
