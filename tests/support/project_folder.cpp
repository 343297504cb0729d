#include "tests/support/project_folder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace rirazovar::testing {

void TemporaryProject::write(const std::string& relative, const std::string& bytes) const
{
    const auto path = root() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> TemporaryProject::snapshot() const
{
    std::vector<std::string> lines;
    if (!std::filesystem::exists(root()))
        return lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root())) {
        std::string line = entry.path().lexically_relative(root()).string();
        if (entry.is_symlink())
            line += " -> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            line += ": " + readText(entry.path());
        else
            line += "/";
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace rirazovar::testing
