#include "tests/support/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "engine/core/localization.h"

namespace rirazovar::testing {

std::filesystem::path sourceData(const std::string& relative)
{
    return std::filesystem::path(RIRAZOVAR_SOURCE_DIR) / "tests" / relative;
}

ShippedCatalogue::ShippedCatalogue(const std::string& language)
{
    LocalizationCatalogue catalogue = readLocalizationCatalogue(std::filesystem::path(RIRAZOVAR_SOURCE_DIR) / "resources" /
                                                                "localization" / (language + ".json"));
    catalogue.language = language;
    installLocalization(std::move(catalogue));
}

ShippedCatalogue::~ShippedCatalogue() { setLocalizationCatalogue({}); }

std::filesystem::path sharedFixtures()
{
    return std::filesystem::path(RIRAZOVAR_SHARED_FIXTURES_DIR);
}

std::optional<std::string> missingSharedFixture(const std::string& relative)
{
    const auto path = sharedFixtures() / relative;
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return std::nullopt;
    return "the shared fixture " + path.lexically_normal().string() + " is missing (a clone without ../shared beside it)";
}

bool sharedFixturesRequired()
{
    const char* value = std::getenv("RIRAZOVAR_REQUIRE_SHARED_FIXTURES");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::filesystem::path> temporaryFilesBelow(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.ends_with(".tmp"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "rirazovar-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;  // a scratch folder that cannot be removed must not fail the test
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace rirazovar::testing
