#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/core/project_lock.h"
#include "tests/engine/composition/removal_fixture.h"
#include "tests/support/interruption/rename_interruption.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::RemovalProject;
using testing::tileIDs;
using Texts = std::vector<std::string>;

const JSON reason = "Removed from project";

TEST(RemovalRuns, TheRecordsOfOneRemovalShareTheirTimeAndNameTheLayoutsAroundIt)
{
    using namespace std::chrono;
    StudioActions actions(ProjectStore("/nowhere"), "/assets", std::nullopt);
    // 2026-01-02T03:04:05 UTC.
    const system_clock::time_point second{seconds(1767323045)};
    const JSON photos[] = {JSON::object({{"id", "b"}, {"score", 1}}), JSON::object({{"id", "a"}}), JSON("odd")};
    const struct {
        system_clock::time_point time;
        JSON before;
        const char* removedAt;
        JSON beforeID;
    } cases[] = {
        {second, JSON::object({{"id", "r7"}}), "2026-01-02T03:04:05+00:00", "r7"},
        {second + microseconds(250000), JSON::object({{"id", 5}}), "2026-01-02T03:04:05.250000+00:00", 5},
        {second + nanoseconds(999), JSON::object(), "2026-01-02T03:04:05+00:00", JSON()},
        {second + microseconds(7), JSON::array({JSON::object({{"id", "r7"}})}), "2026-01-02T03:04:05.000007+00:00",
         JSON()},
    };
    for (const auto& c : cases) {
        int clockReads = 0;
        actions.now = [&] {
            ++clockReads;
            return c.time;
        };
        JSON::Array expected;
        for (const JSON& photo : photos)
            expected.push_back(JSON::object({{"photo", photo}, {"removed_at", c.removedAt}, {"before_id", c.beforeID},
                                             {"removal_run_id", "run-4"}, {"reason", reason}}));
        // Objects compare pair by pair in order: the members' order is checked too.
        EXPECT_EQ(JSON(actions.removalRecords(photos, c.before, "run-4")), JSON(expected)) << c.removedAt;
        EXPECT_EQ(clockReads, 1) << c.removedAt;
    }
}

TEST(RemovalRuns, APhotoOnNoTileCarriesTheLayoutOverWithTheCurrentPreview)
{
    RemovalProject project;
    JSON current = project.current();
    current.remove("pinned_ids");
    current.set("density", 3);
    const std::string onTile = tileIDs(current).at(4);
    // No render may happen: it would need this tile's file.
    fs::rename(project.root() / "data" / "tiles" / (onTile + ".jpg"), project.outside() / "hidden.jpg");
    const auto before = project.snapshot();

    JSON working = current;
    const std::vector<JSON> offTheMosaic{project.photo("photo-22")};
    const JSON layout = project.actions.removalLayout(offTheMosaic, working, project.manifest(), "run-1");
    EXPECT_EQ(layout["id"], JSON("run-1"));
    EXPECT_EQ(layout["preview"], JSON("/output/run-1/preview.jpg"));
    EXPECT_EQ(layout["tiles"], current["tiles"]);
    EXPECT_EQ(layout["parent"], JSON("r0"));
    EXPECT_EQ(layout["density"], JSON(3));
    EXPECT_EQ(testing::readText(project.root() / "output" / "run-1" / "preview.jpg"),
              testing::readText(project.root() / "output" / "r0" / "preview.jpg"));
    // The caller's current layout gets its recovered pins; nothing outside the run folder changes.
    EXPECT_EQ(working["pinned_ids"], JSON::array());
    auto after = project.snapshot();
    std::erase_if(after, [](const std::string& line) { return line.starts_with("output/run-1"); });
    EXPECT_EQ(after, before);

    // Without the current preview the same tiles are rendered.
    fs::rename(project.outside() / "hidden.jpg", project.root() / "data" / "tiles" / (onTile + ".jpg"));
    fs::remove(project.root() / "output" / "r0" / "preview.jpg");
    const JSON rendered = project.actions.removalLayout(offTheMosaic, working, project.manifest(), "run-2");
    EXPECT_EQ(tileIDs(rendered), tileIDs(current));
    EXPECT_EQ(rendered["parent"], JSON("r0"));
    EXPECT_EQ(rendered["density"], JSON(3));
    EXPECT_TRUE(fs::is_regular_file(project.root() / "output" / "run-2" / "preview.jpg"));
    EXPECT_EQ(project.store().layout("run-2")["id"], JSON("run-2"));
}

TEST(RemovalRuns, PhotosOnTilesAreRepairedWithThoseRemovedBeforeAndRenderedUnpublished)
{
    RemovalProject project;
    JSON current = project.current();
    const Texts before = tileIDs(current);
    current.set("palette", "midnight");
    current.remove("id");
    project.store().setCurrent(current);
    const auto currentText = testing::readText(project.root() / "output" / "current.json");
    // photo-20 and photo-21 were removed earlier: neither may come back as a replacement.
    project.removePhotos({"photo-20", "photo-21"});

    const JSON layout =
        project.actions.removalLayout(std::vector<JSON>{project.photo(before[3])}, current, project.manifest(), "run-1");
    Texts expected = before;
    expected[3] = "photo-23";
    EXPECT_EQ(tileIDs(layout), expected);
    EXPECT_EQ(layout["excluded"], JSON::array({before[3]}));
    EXPECT_EQ(layout["palette"], JSON("midnight"));
    EXPECT_EQ(layout["parent"], JSON());
    EXPECT_EQ(layout["density"], JSON("balanced"));
    EXPECT_EQ(testing::readText(project.root() / "output" / "current.json"), currentText);
    EXPECT_TRUE(fs::is_regular_file(project.root() / "output" / "run-1" / "preview.jpg"));

    // A photo removed earlier on a tile of the current layout is replaced along with the one removed now.
    project.removePhotos({"photo-20", before[0]});
    const std::vector<JSON> second{project.photo(before[1])};
    const JSON both = project.actions.removalLayout(second, current, project.manifest(), "run-2");
    EXPECT_EQ(tileIDs(both).at(0), "photo-23");
    EXPECT_EQ(tileIDs(both).at(1), "photo-22");

    // A Removed list that cannot be read ends the step before anything is written.
    project.write("data/removed.json", "[{");
    const auto unchanged = project.snapshot();
    EXPECT_THROW((void)project.actions.removalLayout(second, current, project.manifest(), "run-3"), JSONParseError);
    EXPECT_EQ(project.snapshot(), unchanged);
}

// A project in the middle of a removal: the new layout made, nothing committed yet.
struct CommitProject : RemovalProject {
    CommitProject()
    {
        before = current();
        before.set("pinned_ids", JSON::array({tileIDs(before).at(0)}));  // as the layout step leaves it
        layout = before;
        layout.set("id", "run-1");
        layout.set("parent", "r0");
        photos = {photo("photo-03"), photo("photo-05")};
        previousRecord = JSON::object({{"photo", JSON::object({{"id", "photo-09"}})}, {"reason", "earlier"}});
        write("data/removed.json", JSON::array({previousRecord}).pythonFileText());
    }

    [[nodiscard]] std::string text(const std::string& relative) const { return testing::readText(root() / relative); }
    void commit() const { actions.recordRemoval(layout, photos, before, "run-1"); }

    JSON before;
    JSON layout;
    std::vector<JSON> photos;
    JSON previousRecord;
};

TEST(RemovalRuns, TheCommitWritesTheRunThenTheRecordsThenTheCurrentLayout)
{
    CommitProject project;
    const auto manifest = project.text("data/manifest.json");
    project.commit();

    EXPECT_EQ(project.store().layout("run-1"), project.layout);
    EXPECT_EQ(project.current(), project.layout);
    JSON::Array expected{project.previousRecord};
    for (const JSON& record : project.actions.removalRecords(project.photos, project.before, "run-1"))
        expected.push_back(record);
    EXPECT_EQ(project.text("data/removed.json"), JSON(expected).pythonFileText());
    EXPECT_EQ(expected[1]["before_id"], JSON("r0"));
    EXPECT_EQ(project.text("data/manifest.json"), manifest);
}

TEST(RemovalRuns, AFailingWriteOfTheCommitLeavesBothFilesAsTheyWere)
{
    // The file system refuses one of the two files, as a full disk would.
    for (const char* failing : {"data/removed.json", "output/current.json"}) {
        CommitProject project;
        const auto removed = project.text("data/removed.json");
        const auto current = project.text("output/current.json");
        std::string message;
        {
            const testing::RenameOntoFails refused(project.root() / failing, ENOSPC);
            try {
                project.commit();
            } catch (const fs::filesystem_error& error) {
                message = error.what();
            }
        }
        // The write's own reason is told: the disk is full.
        EXPECT_NE(message.find(std::generic_category().message(ENOSPC)), std::string::npos) << failing << message;
        EXPECT_NE(message.find(failing), std::string::npos) << failing << message;
        EXPECT_EQ(project.text("data/removed.json"), removed) << failing;
        EXPECT_EQ(project.text("output/current.json"), current) << failing;
        EXPECT_EQ(project.store().layout("run-1"), project.layout) << failing;
        // Where even putting a file back meets the refusal, the next writer to open the project does it.
        { const ProjectLock lock = ProjectLock::acquire(project.root()); }
        EXPECT_EQ(project.text("data/removed.json"), removed) << failing;
        EXPECT_EQ(testing::folderEntries(project.root()), (Texts{"data", "output"})) << failing;
    }
}

TEST(RemovalRuns, ARemovedFileHoldingNoListIsKeptBesideBeforeItIsReplaced)
{
    const std::string unlisted = "{ \"photo\" : {\"id\": \"photo-09\"},\n  \"note\": \"hand-made\" }\n";

    CommitProject project;
    project.write("data/removed.json", unlisted);
    // An earlier copy under the run's name is never written over.
    project.write("data/removed-run-1.json", "an earlier copy");
    project.commit();
    EXPECT_EQ(project.text("data/removed-run-1.json"), "an earlier copy");
    EXPECT_EQ(project.text("data/removed-run-1-2.json"), unlisted);
    EXPECT_EQ(project.text("data/removed.json"),
              JSON(project.actions.removalRecords(project.photos, project.before, "run-1")).pythonFileText());

    // A failed commit puts the document back, not an empty list: the new current layout is refused.
    CommitProject failing;
    failing.write("data/removed.json", unlisted);
    {
        const testing::RenameOntoFails refused(failing.root() / "output" / "current.json", ENOSPC);
        EXPECT_THROW(failing.commit(), fs::filesystem_error);
    }
    EXPECT_EQ(failing.text("data/removed.json"), unlisted);
    EXPECT_EQ(failing.text("data/removed-run-1.json"), unlisted);

    // A file that is a list is not copied.
    CommitProject listed;
    listed.commit();
    EXPECT_FALSE(fs::exists(listed.root() / "data" / "removed-run-1.json"));
}

}  // namespace
}  // namespace rirazovar
