#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/confined_path.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

TEST(ConfinedPath, SafeComponentIsOneOrdinaryName)
{
    using namespace std::string_view_literals;
    const struct {
        std::string_view name;
        bool safe;
    } cases[] = {
        {"layout.json", true}, {"a1b2c3", true},  {".hidden", true}, {"...", true},   {"a b", true},
        {"é", true},           {"back\\slash", true},                 {"", false},     {".", false},
        {"..", false},         {"a/b", false},    {"/", false},      {"/etc", false}, {"run/", false},
        {"a\0b"sv, false},     {"\0"sv, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeComponent(c.name), c.safe) << "'" << c.name << "' (" << c.name.size() << " bytes)";
}

TEST(ConfinedPath, JoinsASafeNameToTheRootAsGiven)
{
    const TemporaryFolder folder;
    EXPECT_EQ(confinedPath(folder.path(), "run-1"), folder.path() / "run-1");
    // The root need not exist, and neither need the name.
    EXPECT_EQ(confinedPath(folder / "missing", "run-1"), folder / "missing" / "run-1");
    // A root written with a trailing slash gives the same file.
    const fs::path slashed = folder.path().string() + "/";
    ASSERT_TRUE(confinedPath(slashed, "run-1"));
    EXPECT_EQ(confinedPath(slashed, "run-1")->lexically_normal(), folder.path() / "run-1");
    EXPECT_TRUE(confinedPath(fs::path((folder / "missing").string() + "/"), "run-1"));
}

TEST(ConfinedPath, RefusesUnsafeNames)
{
    using namespace std::string_view_literals;
    const TemporaryFolder folder;
    for (const std::string_view name : {""sv, "."sv, ".."sv, "../x"sv, "a/b"sv, "/etc/passwd"sv, "x\0y"sv})
        EXPECT_FALSE(confinedPath(folder.path(), name)) << name;
}

TEST(ConfinedPath, FollowsLinksAndRefusesThoseLeadingOut)
{
    const TemporaryFolder folder;
    const fs::path root = folder / "project";
    fs::create_directories(root / "inner");
    fs::create_directories(folder / "outside");
    fs::create_symlink(folder / "outside", root / "away");
    fs::create_symlink("../outside", root / "relative-away");
    fs::create_symlink(folder / "outside" / "not-yet", root / "dangling-away");
    fs::create_symlink("inner", root / "here");
    fs::create_symlink("inner/not-yet", root / "dangling-here");
    fs::create_symlink(".", root / "self");
    fs::create_symlink("loop", root / "loop");

    EXPECT_FALSE(confinedPath(root, "away"));
    EXPECT_FALSE(confinedPath(root, "relative-away"));
    EXPECT_FALSE(confinedPath(root, "dangling-away"));
    EXPECT_FALSE(confinedPath(root, "loop"));
    EXPECT_EQ(confinedPath(root, "here"), root / "here");
    EXPECT_EQ(confinedPath(root, "dangling-here"), root / "dangling-here");
    EXPECT_EQ(confinedPath(root, "self"), root / "self");
    EXPECT_EQ(confinedPath(fs::path(root.string() + "/"), "self")->lexically_normal(), root / "self");
}

TEST(ConfinedPath, ComparesWholeComponentsOfTheRoot)
{
    // /…/b/link → /…/bc lies beside the root, although its text starts with the root's text.
    const TemporaryFolder folder;
    fs::create_directories(folder / "b");
    fs::create_directories(folder / "bc");
    fs::create_symlink(folder / "bc", folder / "b" / "link");
    EXPECT_FALSE(confinedPath(folder / "b", "link"));
    EXPECT_FALSE(confinedPath(fs::path((folder / "b").string() + "/"), "link"));
}

TEST(ConfinedPath, RootReachedThroughALinkIsResolvedLikeTheName)
{
    const TemporaryFolder folder;
    fs::create_directories(folder / "real");
    fs::create_symlink(folder / "real", folder / "alias");
    fs::create_symlink(folder / "real" / "x", folder / "real" / "absolute-inside");
    EXPECT_EQ(confinedPath(folder / "alias", "x"), folder / "alias" / "x");
    EXPECT_EQ(confinedPath(folder / "alias", "absolute-inside"), folder / "alias" / "absolute-inside");
}

TEST(ConfinedPath, RelativePathOfSafeComponents)
{
    using namespace std::string_view_literals;
    const TemporaryFolder folder;
    const fs::path root = folder / "project";
    fs::create_directories(root / "output");
    fs::create_directories(folder / "outside");
    fs::create_symlink(folder / "outside", root / "output" / "away");

    EXPECT_EQ(confinedRelativePath(root, "output/run/preview.jpg"), root / "output" / "run" / "preview.jpg");
    EXPECT_EQ(confinedRelativePath(root, "data"), root / "data");
    const std::string_view refused[] = {
        ""sv, "/output/x"sv, "output/../../x"sv, "./output"sv, "output//x"sv, "output/"sv,
        "output/x\0y"sv, "output/away/x"sv, "output/away"sv,
    };
    for (const auto relative : refused)
        EXPECT_FALSE(confinedRelativePath(root, relative)) << relative;
}

}  // namespace
}  // namespace rirazovar
