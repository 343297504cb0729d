#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/contents_folder.h"
#include "tests/support/environment.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

// Both programs find Resources/app by one rule: the variable, the build tree beside the program, or the
// installed data folder seen from <prefix>/bin.
TEST(ContentsFolder, FollowsTheVariableTheBuildTreeOrTheInstallation)
{
    const testing::TemporaryFolder folder;
    const fs::path bin = folder / "prefix/bin";
    fs::create_directories(bin);
    const struct {
        std::optional<std::string> variable;
        bool buildTree;
        fs::path expected;
    } cases[] = {
        {std::nullopt, false, folder / "prefix/share/rirazovar"},
        {std::string(), false, folder / "prefix/share/rirazovar"},
        {std::nullopt, true, folder / "prefix"},
        {std::string(), true, folder / "prefix"},
        {"/opt/contents", true, "/opt/contents"},
        {"/opt/contents", false, "/opt/contents"},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder / "prefix/Resources");
        if (c.buildTree)
            fs::create_directories(folder / "prefix/Resources/app");
        const testing::ScopedVariable variable("RIRAZOVAR_CONTENTS_DIR", c.variable);
        EXPECT_EQ(contentsFolder(bin), c.expected) << c.variable.value_or("(unset)") << " " << c.buildTree;
    }
}

// The player's folder beside a show package holds the program and its own Resources/app: that folder
// is its contents, before any build tree or installation around it.
TEST(ContentsFolder, AProgramFolderHoldingItsResourcesIsItsOwnContents)
{
    const testing::TemporaryFolder folder;
    const fs::path player = folder / "SharedSupport/Ruvu Verero";
    fs::create_directories(player / "Resources/app");
    fs::create_directories(folder / "SharedSupport/Resources/app");
    const testing::ScopedVariable variable("RIRAZOVAR_CONTENTS_DIR", std::nullopt);
    EXPECT_EQ(contentsFolder(player), player);
    fs::remove_all(player / "Resources");
    EXPECT_EQ(contentsFolder(player), player.parent_path());
}

}  // namespace
}  // namespace rirazovar
