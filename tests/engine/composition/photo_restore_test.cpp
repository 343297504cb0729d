#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "tests/engine/composition/removal_fixture.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::RemovalProject;
using testing::tileIDs;
using Texts = std::vector<std::string>;

// The ids of data/manifest.json's photos as stored, in order.
Texts storedPhotoIDs(const RemovalProject& project)
{
    Texts ids;
    const JSON manifest = project.store().rawManifest();
    for (const JSON& photo : *manifest["photos"]->asArray())
        ids.push_back(photo["id"]->asString().value_or("?"));
    return ids;
}

// The fixture's ids with these moved to the end, in this order.
Texts movedToTheEnd(const RemovalProject& project, const Texts& moved)
{
    Texts ids;
    for (const auto& id : project.photoIDs())
        if (std::find(moved.begin(), moved.end(), id) == moved.end())
            ids.push_back(id);
    ids.insert(ids.end(), moved.begin(), moved.end());
    return ids;
}

std::string currentText(const RemovalProject& project)
{
    return testing::readText(project.root() / "output" / "current.json");
}

TEST(StudioActionsRestorePhotos, RightAfterTheRemovalTheLayoutFromBeforeComesBackUnchanged)
{
    const struct {
        const char* action;
        JSON removal;
        JSON restore;
        Texts order;  // the restored photos at the end of the manifest
    } cases[] = {
        {"restore-photo", JSON::object({{"id", "photo-03"}}), JSON::object({{"id", "photo-03"}}), {"photo-03"}},
        // Two photos removed together: the layout comes back once, from the first id's record.
        {"restore-photos", JSON::object({{"ids", JSON::array({"photo-03", "photo-11"})}}),
         JSON::object({{"ids", JSON::array({"photo-11", "photo-03"})}}), {"photo-11", "photo-03"}},
    };
    for (const auto& c : cases) {
        RemovalProject project;
        const auto before = testing::readText(project.root() / "output" / "r0" / "layout.json");
        project.run(c.removal.find("id") ? "remove-photo" : "remove-photos", c.removal);
        ASSERT_NE(currentText(project), before) << c.action;

        project.run(c.action, c.restore);
        EXPECT_EQ(currentText(project), before) << c.action;
        EXPECT_FALSE(fs::exists(project.root() / "output" / "run-2")) << c.action;
        EXPECT_EQ(project.runIDsTaken, 2) << c.action;
        EXPECT_EQ(project.store().removedPhotos(), JSON::array()) << c.action;
        EXPECT_EQ(storedPhotoIDs(project), movedToTheEnd(project, c.order)) << c.action;
        EXPECT_EQ(project.store().rawManifest()["photos"]->asArray()->back(), project.photo(c.order.back()))
            << c.action;
    }
}

TEST(StudioActionsRestorePhotos, AfterAnotherEditOnlyThePhotoComesBack)
{
    RemovalProject project;
    const Texts before = tileIDs(project.current());
    project.run("remove-photo", JSON::object({{"id", before[2]}}));
    project.run("replace", JSON::object({{"slot", 0}, {"replacement", "photo-21"}}));
    const auto current = currentText(project);

    project.run("restore-photo", JSON::object({{"id", before[2]}}));
    EXPECT_EQ(currentText(project), current);
    EXPECT_FALSE(fs::exists(project.root() / "output" / "run-3"));
    EXPECT_EQ(storedPhotoIDs(project), movedToTheEnd(project, {before[2]}));
    EXPECT_EQ(project.store().removedPhotos(), JSON::array());
}

TEST(StudioActionsRestorePhotos, ARemovedPhotoComesBackFromItsRecordAndAnUploadForReview)
{
    RemovalProject project;
    project.setPhotoMember("photo-22", "source_kind", "upload");
    project.setPhotoMember("photo-22", "upload_status", "approved");
    project.setPhotoMember("photo-22", "must_include", true);
    project.setPhotoMember("photo-21", "source_kind", "upload");
    project.run("remove-photos", JSON::object({{"ids", JSON::array({"photo-22", "photo-23"})}}));
    // A writer of the manifest in its loaded form has dropped the removed photos from the file since.
    project.run("stage-photo", JSON::object({{"id", "photo-21"}, {"status", "later"}}));
    EXPECT_EQ(storedPhotoIDs(project).size(), 22u);

    // Named twice, restored once.
    project.run("restore-photos", JSON::object({{"ids", JSON::array({"photo-22", "photo-22"})}}));
    const Texts expected = [&] {
        Texts ids = movedToTheEnd(project, {"photo-22"});
        std::erase(ids, "photo-23");
        return ids;
    }();
    EXPECT_EQ(storedPhotoIDs(project), expected);
    JSON restored = project.photo("photo-22");
    restored.set("upload_status", "staged");
    restored.set("must_include", false);
    EXPECT_EQ(project.store().rawManifest()["photos"]->asArray()->back(), restored);
    // The other photo of the removal stays in Removed.
    const JSON removed = project.store().removedPhotos();
    ASSERT_EQ(removed.asArray()->size(), 1u);
    EXPECT_EQ((*removed[0])["photo"], project.photo("photo-23"));
}

TEST(StudioActionsRestorePhotos, NoIdInRemovedIsRefusedAndNothingIsWritten)
{
    const std::string refusal = "This photo is not in Removed.";
    const struct {
        const char* name;
        const char* removed;  // data/removed.json, none when null
        const char* action;
        JSON payload;
    } cases[] = {
        {"no Removed list", nullptr, "restore-photo", JSON::object({{"id", "photo-03"}})},
        {"another photo", R"([{"photo": {"id": "photo-05"}}])", "restore-photo", JSON::object({{"id", "photo-03"}})},
        {"an id that is no text", R"([{"photo": {"id": "5"}}])", "restore-photo", JSON::object({{"id", 5}})},
        {"a photo that is no object", R"([{"photo": "photo-03"}])", "restore-photo",
         JSON::object({{"id", "photo-03"}})},
        {"no ids", R"([{"photo": {"id": "photo-05"}}])", "restore-photos", JSON::object({{"ids", JSON::array()}})},
        {"a list that holds no list", R"({"photo": {"id": "photo-03"}})", "restore-photos",
         JSON::object({{"ids", JSON::array({"photo-03"})}})},
    };
    for (const auto& c : cases) {
        RemovalProject project;
        if (c.removed)
            project.write("data/removed.json", c.removed);
        const auto before = project.snapshot();
        EXPECT_EQ(project.refusal(c.action, c.payload), refusal) << c.name;
        EXPECT_EQ(project.snapshot(), before) << c.name;
    }
}

TEST(StudioActionsRestorePhotos, TheLayoutStaysUnlessTheRecordNamesAnEarlierLayoutThatCanBeRead)
{
    const struct {
        const char* name;
        JSON beforeID;
        const char* error;  // what the action ends with once the photo is back
    } cases[] = {
        {"no earlier layout", JSON(), nullptr},
        {"an id that is no text", JSON(5), nullptr},
        {"a name outside output/", "../data", "Invalid run name."},
        {"a missing layout", "gone", "file"},
    };
    for (const auto& c : cases) {
        RemovalProject project;
        const JSON photo = project.photo("photo-03");
        const JSON record = JSON::object({{"photo", photo}, {"before_id", c.beforeID}, {"removal_run_id", "r0"}});
        project.write("data/removed.json", JSON::array({record}).pythonFileText());
        const auto current = currentText(project);
        if (c.error == nullptr) {
            project.run("restore-photo", JSON::object({{"id", "photo-03"}}));
        } else if (std::string(c.error) == "file") {
            EXPECT_THROW(project.run("restore-photo", JSON::object({{"id", "photo-03"}})), fs::filesystem_error)
                << c.name;
        } else {
            EXPECT_EQ(project.refusal("restore-photo", JSON::object({{"id", "photo-03"}})), c.error) << c.name;
        }
        EXPECT_EQ(currentText(project), current) << c.name;
        EXPECT_EQ(storedPhotoIDs(project), movedToTheEnd(project, {"photo-03"})) << c.name;
        EXPECT_EQ(project.store().removedPhotos(), JSON::array()) << c.name;
    }
}

TEST(StudioActionsRestorePhotos, AnEarlierLayoutWithAPhotoRemovedSinceIsRepairedAsANewRun)
{
    RemovalProject project;
    const Texts before = tileIDs(project.current());
    JSON current = project.current();
    current.set("id", "later");
    current.set("parent", "r0");
    project.store().setCurrent(current);
    // photo-22 left with the current run; a photo of the earlier layout is still in Removed.
    const JSON records = JSON::array({
        JSON::object({{"photo", project.photo("photo-22")}, {"before_id", "r0"}, {"removal_run_id", "later"}}),
        JSON::object({{"photo", project.photo(before[6])}, {"before_id", "r0"}, {"removal_run_id", "r0"}}),
    });
    project.write("data/removed.json", records.pythonFileText());

    project.run("restore-photo", JSON::object({{"id", "photo-22"}}));
    const JSON reopened = project.current();
    Texts expected = before;
    expected[6] = "photo-20";
    EXPECT_EQ(tileIDs(reopened), expected);
    EXPECT_EQ(reopened["id"], JSON("run-1"));
    EXPECT_EQ(reopened["parent"], JSON());  // the earlier layout's own parent
    EXPECT_EQ(project.store().layout("run-1"), reopened);
}

}  // namespace
}  // namespace rirazovar
