#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_folder.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryProject;
using Texts = std::vector<std::string>;

struct ReuseProject : TemporaryProject {
    ReuseProject() { write("output/r0/preview.jpg", "the preview of r0"); }

    StudioActions actions{store(), "/assets", std::nullopt};
};

JSON layoutWithPreview(JSON preview) { return JSON::object({{"id", "r0"}, {"preview", std::move(preview)}}); }

TEST(PreviewReuse, ThePreviewFileIsARegularFileTheLayoutNamesInsideOutput)
{
    ReuseProject project;
    project.write("data/manifest.json", "{}");
    project.write("output/r1/preview.jpg/inside", "a folder named like a preview");
    fs::create_symlink(project.outside() / "elsewhere.jpg", project.root() / "output" / "away.jpg");
    testing::writeBytes(project.outside() / "elsewhere.jpg", "outside the project");
    fs::create_symlink(project.root() / "output" / "r0" / "preview.jpg", project.root() / "output" / "here.jpg");

    const struct {
        JSON layout;
        std::optional<std::string> file;  // below the project folder
    } cases[] = {
        {layoutWithPreview("/output/r0/preview.jpg"), "output/r0/preview.jpg"},
        {layoutWithPreview("/output/here.jpg"), "output/here.jpg"},  // a link that stays inside
        {layoutWithPreview("/output/r9/preview.jpg"), std::nullopt},
        {layoutWithPreview("output/r0/preview.jpg"), std::nullopt},
        {layoutWithPreview("/Output/r0/preview.jpg"), std::nullopt},
        {layoutWithPreview("/output/../data/manifest.json"), std::nullopt},
        {layoutWithPreview("/output/./r0/preview.jpg"), std::nullopt},
        {layoutWithPreview("/output//r0/preview.jpg"), std::nullopt},
        {layoutWithPreview("/output/away.jpg"), std::nullopt},  // a link out of the project
        {layoutWithPreview("/output/r1/preview.jpg"), std::nullopt},  // a folder
        {layoutWithPreview("/output/r0"), std::nullopt},
        {layoutWithPreview("/output/"), std::nullopt},
        {layoutWithPreview(5), std::nullopt},
        {JSON::object({{"id", "r0"}}), std::nullopt},
        {JSON::array({"/output/r0/preview.jpg"}), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto file = project.actions.previewFile(c.layout);
        const std::optional<fs::path> expected = c.file ? std::optional(project.root() / *c.file) : std::nullopt;
        EXPECT_EQ(file, expected) << c.layout.pythonCanonicalText();
    }

    // The same layout once the file is gone.
    fs::remove(project.root() / "output" / "r0" / "preview.jpg");
    EXPECT_EQ(project.actions.previewFile(layoutWithPreview("/output/r0/preview.jpg")), std::nullopt);
}

TEST(PreviewReuse, TheNewPreviewFileHasItsFolderAndNoFileYet)
{
    ReuseProject project;
    const fs::path fresh = project.actions.newPreviewFile("run-1");
    EXPECT_EQ(fresh, project.root() / "output" / "run-1" / "preview.jpg");
    EXPECT_TRUE(fs::is_directory(fresh.parent_path()));
    EXPECT_FALSE(fs::exists(fresh));

    // A preview already there goes; the folder and its other files stay.
    project.write("output/run-1/preview.jpg", "old");
    project.write("output/run-1/layout.json", "{}");
    EXPECT_EQ(project.actions.newPreviewFile("run-1"), fresh);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(fresh.parent_path() / "layout.json"));

    // Something that cannot be removed is left for the write to meet.
    project.write("output/run-2/preview.jpg/inside", "a folder");
    EXPECT_EQ(project.actions.newPreviewFile("run-2"), project.root() / "output" / "run-2" / "preview.jpg");
    EXPECT_TRUE(fs::is_directory(project.root() / "output" / "run-2" / "preview.jpg"));

    // A run is one plain folder inside output/.
    const auto before = project.snapshot();
    for (const std::string& run : Texts{"", ".", "..", "../data", "a/b", std::string("a\0b", 3)})
        EXPECT_EQ(testing::engineErrorOf([&] { (void)project.actions.newPreviewFile(run); }), "Invalid run name.")
            << run;
    EXPECT_EQ(project.snapshot(), before);

    // A folder that cannot be made is the file system's error.
    project.write("output/blocked", "a file");
    EXPECT_THROW((void)project.actions.newPreviewFile("blocked"), fs::filesystem_error);
}

TEST(PreviewReuse, TheCarriedLayoutKeepsTheKnownMembersInTheirOrderAndTakesTheEditedLists)
{
    // The old layout: members in another order, some unknown to a new run, one repeated.
    const JSON old = JSON::object({
        {"tiles", JSON::array({JSON::object({{"x", 0}, {"id", "a"}})})},
        {"parent", "r-1"},
        {"id", "r0"},
        {"density", "dense"},
        {"print", "/output/r0/print-a2.png"},
        {"palette", "ivory"},
        {"removed_photo_id", "z"},
        {"preview", "/output/r0/preview.jpg"},
        {"grid", 2},
        {"palette", "midnight"},
        {"pinned_ids", JSON::array({"old"})},
    });
    const JSON edited = JSON::object({{"excluded", JSON::array({"b", "a", 3, "b"})},
                                      {"pinned_ids", JSON::array({"é", "z", JSON(), "a"})}});
    const JSON carried = StudioActions::carriedLayout(old, edited, "run-1");
    EXPECT_EQ(carried, JSON::object({
                           {"id", "run-1"},
                           {"palette", "midnight"},
                           {"preview", "/output/run-1/preview.jpg"},
                           {"print", JSON()},
                           {"tiles", JSON::array({JSON::object({{"x", 0}, {"id", "a"}})})},
                           {"pinned_ids", JSON::array({"a", "z", "é"})},
                           {"grid", 2},
                           {"excluded", JSON::array({"a", "b", "b"})},
                       }))
        << carried.pythonFileText();

    // With "excluded" in the old layout, the sorted list takes its place; an edited layout without
    // the lists gives empty ones.
    const JSON withExcluded = JSON::object({{"id", "r0"}, {"excluded", JSON::array({"q"})}, {"caption", "c"}});
    const JSON second = StudioActions::carriedLayout(withExcluded, JSON::object({{"excluded", "q"}}), "run-2");
    EXPECT_EQ(second.keys(), (Texts{"id", "excluded", "caption", "preview", "print", "pinned_ids"}));
    EXPECT_EQ(second["excluded"], JSON::array());
    EXPECT_EQ(second["pinned_ids"], JSON::array());
}

TEST(PreviewReuse, ATileFrameIsItsFourIntegers)
{
    using Frame = StudioActions::TileFrame;
    const struct {
        JSON tile;
        Frame frame;
    } cases[] = {
        {JSON::object({{"x", 10}, {"y", 0}, {"w", 20}}), {10, 0, 20, std::nullopt}},
        {JSON::object({{"h", 4}, {"w", 3}, {"y", 2}, {"x", 1}, {"id", "a"}}), {1, 2, 3, 4}},
        {JSON::object({{"x", "10"}, {"y", 1.5}, {"w", JSON()}, {"h", true}}), {}},
        {JSON::object({{"x", 1}, {"x", 7}, {"y", JSON::number("-3")}}), {7, -3, std::nullopt, std::nullopt}},
        {JSON::array({1, 2, 3, 4}), {}},
        {JSON(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudioActions::tileFrame(c.tile), c.frame) << c.tile.pythonCanonicalText();
}

TEST(PreviewReuse, AnEditThatChangesNoTileCopiesThePreview)
{
    ReuseProject project;
    const JSON old = JSON::object({{"id", "r0"}, {"preview", "/output/r0/preview.jpg"}, {"density", "airy"}});
    const JSON edited = old.merging(JSON::object({{"excluded", JSON::array({"gone"})}}));
    const auto document = project.actions.reusePreview(old, edited, "run-1");
    ASSERT_TRUE(document);
    EXPECT_EQ(*document, StudioActions::carriedLayout(old, edited, "run-1"));
    EXPECT_EQ(testing::readText(project.root() / "output" / "run-1" / "preview.jpg"), "the preview of r0");
    EXPECT_EQ(testing::readText(project.root() / "output" / "r0" / "preview.jpg"), "the preview of r0");
    // Only the preview is written; the document is the caller's to write.
    EXPECT_EQ(fs::directory_iterator(project.root() / "output" / "run-1")->path().filename(), "preview.jpg");
    EXPECT_EQ(std::distance(fs::directory_iterator(project.root() / "output" / "run-1"), fs::directory_iterator()), 1);

    // Without a preview file nothing is written.
    const auto before = project.snapshot();
    EXPECT_EQ(project.actions.reusePreview(layoutWithPreview("/output/r7/preview.jpg"), edited, "run-2"), std::nullopt);
    EXPECT_EQ(project.snapshot(), before);

    // A preview that cannot be replaced fails the reuse; the old run stays as it was.
    project.write("output/run-3/preview.jpg/inside", "a folder");
    EXPECT_THROW((void)project.actions.reusePreview(old, edited, "run-3"), fs::filesystem_error);
    EXPECT_EQ(testing::readText(project.root() / "output" / "r0" / "preview.jpg"), "the preview of r0");
}

}  // namespace
}  // namespace rirazovar
