#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/private_temporary.h"
#include "tests/support/environment.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

using testing::ScopedVariable;

fs::perms permissionsOf(const fs::path& path)
{
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}

TEST(PrivateTemporary, OneClosedFolderPerUserInTheCacheFolder)
{
    const testing::TemporaryFolder cache;
    const ScopedVariable variable("XDG_CACHE_HOME", cache.path().string());

    const fs::path folder = privateTemporaryFolder();
    EXPECT_EQ(folder, cache / "Rirazovar/tmp");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(permissionsOf(folder), fs::perms::owner_all);
    EXPECT_EQ(privateTemporaryFolder(), folder);  // the same folder, taken as it is

    const fs::path first = newPrivateTemporaryFolder("unzip-");
    const fs::path second = newPrivateTemporaryFolder("unzip-");
    EXPECT_NE(first, second);
    for (const fs::path& made : {first, second}) {
        EXPECT_EQ(made.parent_path(), folder) << made;
        EXPECT_TRUE(made.filename().string().starts_with("unzip-")) << made;
        EXPECT_EQ(made.filename().string().size(), 12u) << made;
        EXPECT_TRUE(fs::is_empty(made)) << made;
        EXPECT_EQ(permissionsOf(made), fs::perms::owner_all) << made;
    }
}

TEST(PrivateTemporary, FallsBackToTheHomeFolderCache)
{
    const testing::TemporaryFolder home;
    const ScopedVariable homeVariable("HOME", home.path().string());
    for (const std::optional<std::string>& cache : {std::optional<std::string>(), std::optional<std::string>("relative/cache")}) {
        const ScopedVariable cacheVariable("XDG_CACHE_HOME", cache);
        EXPECT_EQ(privateTemporaryFolder(), home / ".cache/Rirazovar/tmp") << cache.value_or("(unset)");
    }
}

TEST(PrivateTemporary, RefusesAFolderThatIsNotTheUsersAlone)
{
    const struct {
        const char* name;
        // False when the case cannot be set up by this user.
        bool (*prepare)(const fs::path& folder, const fs::path& elsewhere);
    } cases[] = {
        {"a link to a folder",
         [](const fs::path& folder, const fs::path& elsewhere) {
             fs::create_directories(elsewhere);
             fs::permissions(elsewhere, fs::perms::owner_all);
             fs::create_directory_symlink(elsewhere, folder);
             return true;
         }},
        {"a file", [](const fs::path& folder, const fs::path&) { return static_cast<bool>(std::ofstream(folder) << "x"); }},
        {"open to others",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
             return true;
         }},
        {"open to the group",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all);
             return true;
         }},
        {"another user's",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             return ::chown(folder.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;  // root only
         }},
    };
    for (const auto& c : cases) {
        const testing::TemporaryFolder cache;
        const ScopedVariable variable("XDG_CACHE_HOME", cache.path().string());
        fs::create_directories(cache / "Rirazovar");
        if (!c.prepare(cache / "Rirazovar/tmp", cache / "elsewhere"))
            continue;
        EXPECT_THROW((void)privateTemporaryFolder(), fs::filesystem_error) << c.name;
        EXPECT_THROW((void)newPrivateTemporaryFolder("unzip-"), fs::filesystem_error) << c.name;
        EXPECT_TRUE(!fs::exists(cache / "elsewhere") || fs::is_empty(cache / "elsewhere")) << c.name;
    }
}

}  // namespace
}  // namespace rirazovar
