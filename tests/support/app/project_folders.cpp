#include "tests/support/app/project_folders.h"

#include <fstream>
#include <stdexcept>

namespace rirazovar::testing {

namespace {

// A JSON string literal of a text without quotes, backslashes or control characters.
std::string quoted(const QString& text) { return "\"" + text.toStdString() + "\""; }

}  // namespace

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::filesystem::path makeProject(const std::filesystem::path& folder, const QString& displayName, const QString& occasion)
{
    writeFile(folder / "data" / "manifest.json", "{\"photos\": []}");
    std::string settings = "{\"version\": 1";
    if (!displayName.isEmpty())
        settings += ", \"display_name\": " + quoted(displayName);
    if (!occasion.isEmpty())
        settings += ", \"occasion\": " + quoted(occasion);
    writeFile(folder / "data" / "project.json", settings + "}");
    return folder;
}

void markGathering(const std::filesystem::path& folder) { writeFile(folder / "maker-gathering", ""); }

void writeLayout(const std::filesystem::path& folder, const std::string& id, const std::string& parent)
{
    std::string layout = "{\"id\": \"" + id + "\", \"tiles\": []";
    if (!parent.empty())
        layout += ", \"parent\": \"" + parent + "\"";
    writeFile(folder / "output" / "current.json", layout + "}");
}

void makeOlder(const std::filesystem::path& path, std::chrono::hours age)
{
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - age);
}

}  // namespace rirazovar::testing
