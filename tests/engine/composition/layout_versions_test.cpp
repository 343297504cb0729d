#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/engine/composition/removal_fixture.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::RemovalProject;
using testing::StudioProject;
using testing::tileIDs;
using Texts = std::vector<std::string>;

const std::string nothingToUndo = "There is no earlier version to restore.";

std::string text(const StudioProject& project, const std::string& relative)
{
    return testing::readText(project.root() / relative);
}

TEST(StudioActionsUndo, ARemovalIsUndoneToTheLayoutBeforeWithItsPhotosBack)
{
    const struct {
        const char* action;
        JSON payload;
    } cases[] = {
        {"remove-photo", JSON::object({{"id", "photo-04"}})},
        {"remove-photos", JSON::object({{"ids", JSON::array({"photo-04", "photo-22"})}})},
    };
    for (const auto& c : cases) {
        RemovalProject project;
        const auto before = text(project, "output/r0/layout.json");
        project.run(c.action, c.payload);
        project.run("undo");
        EXPECT_EQ(text(project, "output/current.json"), before) << c.action;
        EXPECT_EQ(project.store().removedPhotos(), JSON::array()) << c.action;
        EXPECT_EQ(project.store().loadManifest()["photos"]->asArray()->size(), 24u) << c.action;
        EXPECT_FALSE(fs::exists(project.root() / "output" / "run-2")) << c.action;
        // The layout before has no parent: nothing further back.
        EXPECT_EQ(project.refusal("undo", JSON::object()), nothingToUndo) << c.action;
    }
}

TEST(StudioActionsUndo, EachUndoGoesOneLayoutFurtherBackAlongTheParents)
{
    RemovalProject project;
    const auto first = text(project, "output/current.json");
    project.run("replace", JSON::object({{"slot", 0}, {"replacement", "photo-21"}}));
    const auto second = text(project, "output/current.json");
    project.run("replace", JSON::object({{"slot", 1}, {"replacement", "photo-22"}}));
    ASSERT_EQ(project.current()["parent"], JSON("run-1"));

    project.run("undo");
    EXPECT_EQ(text(project, "output/current.json"), second);
    project.run("undo");
    EXPECT_EQ(text(project, "output/current.json"), first);
    EXPECT_EQ(project.refusal("undo", JSON::object()), nothingToUndo);
    EXPECT_FALSE(fs::exists(project.root() / "output" / "run-3"));
    EXPECT_FALSE(fs::exists(project.root() / "output" / "run-4"));
}

TEST(StudioActionsUndo, RemovedPhotosNoLongerInRemovedLeaveUndoToTheParent)
{
    const struct {
        const char* name;
        const char* key;
        JSON value;
    } cases[] = {
        {"one photo", "removed_photo_id", "photo-04"},
        {"several photos", "removed_photo_ids", JSON::array({"photo-04", "photo-05"})},
        {"an empty id", "removed_photo_id", ""},
    };
    for (const auto& c : cases) {
        RemovalProject project;
        const auto before = text(project, "output/r0/layout.json");
        // Another photo is in Removed; the ones the layout names were restored another way.
        project.removePhotos({"photo-22"});
        JSON later = project.current();
        later.set("id", "later");
        later.set("parent", "r0");
        later.set(c.key, c.value);
        project.store().setCurrent(later);

        project.run("undo");
        EXPECT_EQ(text(project, "output/current.json"), before) << c.name;
        const JSON removed = project.store().removedPhotos();
        EXPECT_EQ(removed.asArray()->size(), 1u) << c.name;
    }
}

TEST(StudioActionsUndo, WithoutAnEarlierVersionUndoIsRefusedAndAMissingParentFails)
{
    const struct {
        const char* name;
        JSON parent;  // null: no "parent"
        const char* outcome;
    } cases[] = {
        {"no parent", JSON(), nothingToUndo.c_str()},
        {"an empty parent", "", nothingToUndo.c_str()},
        {"a parent that is no text", JSON(7), nothingToUndo.c_str()},
        {"a parent outside output/", "../data", "Invalid run name."},
        {"a missing parent", "gone", "file"},
        {"a parent that does not parse", "broken", "parse"},
    };
    for (const auto& c : cases) {
        StudioProject project;
        project.write("output/broken/layout.json", "{\"id\":");
        JSON current = project.current();
        current.remove("parent");
        if (!c.parent.isNull())
            current.set("parent", c.parent);
        project.store().setCurrent(current);
        const auto before = project.snapshot();
        const std::string outcome = c.outcome;
        if (outcome == "file")
            EXPECT_THROW(project.run("undo"), fs::filesystem_error) << c.name;
        else if (outcome == "parse")
            EXPECT_THROW(project.run("undo"), JSONParseError) << c.name;
        else
            EXPECT_EQ(project.refusal("undo", JSON::object()), outcome) << c.name;
        EXPECT_EQ(project.snapshot(), before) << c.name;
    }
}

TEST(StudioActionsCompositions, ASaveNeedsANameAndTakesTheKeyAndTheClock)
{
    StudioProject project;
    const auto before = project.snapshot();
    for (const JSON& name : {JSON(), JSON(""), JSON("   "), JSON(5)})
        EXPECT_EQ(project.refusal("save-composition", name.isNull() ? JSON::object() : JSON::object({{"name", name}})),
                  "Give the composition a name of 1–100 characters.")
            << name.pythonCanonicalText();
    EXPECT_EQ(project.snapshot(), before);

    project.run("save-composition", JSON::object({{"name", " Summer "}}));
    const auto folder = project.root() / "output" / "compositions" / std::string(StudioProject::compositionKey);
    const JSON saved = JSON::parseFile(folder / "composition.json");
    EXPECT_EQ(saved["id"], JSON(StudioProject::compositionKey));
    EXPECT_EQ(saved["name"], JSON("Summer"));
    EXPECT_EQ(saved["created_at"], JSON("2025-06-01T12:00:00+00:00"));
    EXPECT_EQ((*saved["layout"])["tiles"], project.current()["tiles"]);
    EXPECT_TRUE(fs::is_regular_file(folder / "preview.jpg"));
    // No run is made and the current layout stays.
    EXPECT_EQ(project.current(), project.store().layout("r0"));
    EXPECT_FALSE(fs::exists(project.root() / "output" / "run-5"));
}

TEST(StudioActionsCompositions, ACompositionComesBackAsSavedOrRepairedAsANewRun)
{
    RemovalProject project;
    const std::string key(StudioProject::compositionKey);
    const Texts saved = tileIDs(project.current());
    project.run("save-composition", JSON::object({{"name", "Spring"}}));                       // run-1
    project.run("replace", JSON::object({{"slot", 0}, {"replacement", "photo-21"}}));         // run-2

    project.run("restore-composition", JSON::object({{"id", key}}));                          // run-3
    JSON current = project.current();
    EXPECT_EQ(tileIDs(current), saved);
    EXPECT_EQ(current["id"], JSON("run-3"));
    EXPECT_EQ(current["parent"], JSON("run-2"));
    EXPECT_EQ(current["restored_from"], JSON(key));
    EXPECT_EQ(text(project, "output/run-3/preview.jpg"), text(project, "output/compositions/" + key + "/preview.jpg"));

    project.run("remove-photo", JSON::object({{"id", saved[4]}}));                             // run-4
    project.run("restore-composition", JSON::object({{"id", key}}));                          // run-5
    current = project.current();
    Texts expected = saved;
    expected[4] = "photo-20";
    EXPECT_EQ(tileIDs(current), expected);
    EXPECT_EQ(current["id"], JSON("run-5"));
    EXPECT_EQ(current["parent"], JSON("run-4"));
    EXPECT_EQ(current["preview"], JSON("/output/run-5/preview.jpg"));
    EXPECT_TRUE(fs::is_regular_file(project.root() / "output" / "run-5" / "preview.jpg"));
    EXPECT_EQ(project.store().layout("run-5"), current);
}

TEST(StudioActionsCompositions, ARestoreNeedsTheKeyOfASavedComposition)
{
    StudioProject project;
    const auto before = project.snapshot();
    const struct {
        JSON payload;
        const char* message;
    } cases[] = {
        {JSON::object({{"id", 42}}), "Choose a saved composition."},
        {JSON::object(), "Choose a saved composition."},
        {JSON::object({{"id", "../r0"}}), "Choose a saved composition."},
        {JSON::object({{"id", "ffffffffffffffffffffffff"}}), "That saved composition could not be found."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(project.refusal("restore-composition", c.payload), c.message) << c.payload.pythonCanonicalText();
        EXPECT_EQ(project.snapshot(), before) << c.payload.pythonCanonicalText();
    }
}

}  // namespace
}  // namespace rirazovar
