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
using testing::tileIDs;
using Texts = std::vector<std::string>;

// 2025-06-01T12:00:00 UTC, the fixture's clock.
const JSON fixtureTime = "2025-06-01T12:00:00+00:00";

JSON record(const JSON& photo, const std::string& run)
{
    return JSON::object({{"photo", photo}, {"removed_at", fixtureTime}, {"before_id", "r0"}, {"removal_run_id", run},
                         {"reason", "Removed from project"}});
}

TEST(StudioActionsRemovePhotos, TheGuardsAndLookupsRefuseBeforeAnythingIsWrittenOrReported)
{
    RemovalProject project;
    const JSON current = project.current();
    const std::string onTile = tileIDs(current).at(0);
    project.removePhotos({"photo-21"});
    const std::string changedOne = "The mosaic changed. Refresh before removing this photo.";
    const std::string changedMany = "The mosaic changed. Refresh before removing these photos.";
    const std::string goneOne = "This photo is no longer in the project.";
    const std::string goneMany = "These photos are no longer in the project.";
    const struct {
        const char* action;
        JSON payload;
        std::string message;
        bool withoutID = false;  // the current layout has no "id"
    } cases[] = {
        {"remove-photo", JSON::object({{"id", onTile}, {"layout_id", "r9"}}), changedOne},
        {"remove-photo", JSON::object({{"id", onTile}, {"layout_id", 0.5}}), changedOne},
        {"remove-photo", JSON::object({{"id", onTile}, {"layout_id", "r0"}}), changedOne, true},
        {"remove-photo", JSON::object({{"id", "photo-99"}, {"layout_id", "r0"}}), goneOne},
        {"remove-photo", JSON::object({{"id", "photo-21"}}), goneOne},  // removed already
        {"remove-photo", JSON::object({{"id", 3}}), goneOne},
        {"remove-photo", JSON::object(), goneOne},
        {"remove-photos", JSON::object({{"ids", JSON::array({onTile})}, {"layout_id", "r9"}}), changedMany},
        {"remove-photos", JSON::object({{"ids", JSON::array({onTile})}, {"layout_id", "r0"}}), changedMany, true},
        {"remove-photos", JSON::object({{"ids", JSON::array({"photo-99", "photo-21", 4})}}), goneMany},
        {"remove-photos", JSON::object({{"ids", JSON::array()}}), goneMany},
        {"remove-photos", JSON::object({{"ids", onTile}}), goneMany},
        {"remove-photos", JSON::object(), goneMany},
    };
    for (const auto& c : cases) {
        JSON layout = current;
        if (c.withoutID)
            layout.remove("id");
        project.store().setCurrent(layout);
        const auto before = project.snapshot();
        const auto name = std::string(c.action) + " " + c.payload.pythonCanonicalText();
        EXPECT_EQ(project.refusal(c.action, c.payload), c.message) << name;
        EXPECT_EQ(project.snapshot(), before) << name;
        EXPECT_TRUE(project.reports.empty()) << name;
    }
}

TEST(StudioActionsRemovePhotos, APhotoOnATileLeavesForRemovedAndItsTileGetsAnother)
{
    RemovalProject project;
    const Texts before = tileIDs(project.current());
    const auto manifest = testing::readText(project.root() / "data" / "manifest.json");

    project.run("remove-photo", JSON::object({{"id", before[3]}, {"layout_id", "r0"}}));
    EXPECT_EQ(project.reports, Texts{"Removing this photo from the project and updating its mosaic tile…"});
    const JSON current = project.current();
    Texts expected = before;
    expected[3] = "photo-20";  // the favourite among the spares
    EXPECT_EQ(tileIDs(current), expected);
    EXPECT_EQ(current["id"], JSON("run-1"));
    EXPECT_EQ(current["parent"], JSON("r0"));
    EXPECT_EQ(current["density"], JSON("balanced"));
    EXPECT_EQ(current["removed_photo_id"], JSON(before[3]));
    EXPECT_EQ(current["excluded"], JSON::array({before[3]}));
    EXPECT_EQ(project.store().layout("run-1"), current);
    EXPECT_EQ(project.store().removedPhotos(), JSON::array({record(project.photo(before[3]), "run-1")}));
    // Nothing is deleted: the manifest keeps the record, every load hides it.
    EXPECT_EQ(testing::readText(project.root() / "data" / "manifest.json"), manifest);
    EXPECT_EQ(project.store().loadManifest()["photos"]->asArray()->size(), 23u);

    // With "layout_id" empty the guard is skipped; a photo on no tile keeps every tile.
    project.run("remove-photo", JSON::object({{"id", "photo-22"}, {"layout_id", ""}}));
    EXPECT_EQ(tileIDs(project.current()), expected);
    EXPECT_EQ(project.current()["parent"], JSON("run-1"));
    EXPECT_EQ(project.current()["removed_photo_id"], JSON("photo-22"));
    const JSON second = *project.store().removedPhotos()[1];
    EXPECT_EQ(second, JSON::object({{"photo", project.photo("photo-22")}, {"removed_at", fixtureTime},
                                    {"before_id", "run-1"}, {"removal_run_id", "run-2"},
                                    {"reason", "Removed from project"}}));
}

TEST(StudioActionsRemovePhotos, TheIdsInTheManifestLeaveInManifestOrderWithOneTimeAndRun)
{
    RemovalProject project;
    const Texts before = tileIDs(project.current());
    const auto manifest = testing::readText(project.root() / "data" / "manifest.json");
    // Asked in another order, with an id the project does not hold and one asked twice.
    project.run("remove-photos",
                JSON::object({{"ids", JSON::array({"photo-09", "photo-99", "photo-02", "photo-09", 7})},
                              {"layout_id", "r0"}}));
    EXPECT_EQ(project.reports, Texts{"Removing 2 photos from the project and updating their mosaic tiles…"});
    const JSON current = project.current();
    EXPECT_EQ(current["removed_photo_ids"], JSON::array({"photo-02", "photo-09"}));
    EXPECT_EQ(current["parent"], JSON("r0"));
    for (const std::string& id : tileIDs(current))
        EXPECT_TRUE(id != "photo-02" && id != "photo-09") << id;
    EXPECT_EQ(project.store().removedPhotos(),
              JSON::array({record(project.photo("photo-02"), "run-1"), record(project.photo("photo-09"), "run-1")}));
    EXPECT_EQ(testing::readText(project.root() / "data" / "manifest.json"), manifest);
    EXPECT_EQ(project.runIDsTaken, 1);
}

}  // namespace
}  // namespace rirazovar
