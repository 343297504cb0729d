#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/core/project_lock.h"
#include "tests/support/assets.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/project_folder.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

// A project of hand-written documents and an interpreter on it.
class UploadsProject : public testing::TemporaryProject {
public:
    UploadsProject() : actions(store(), testing::assetsFolder(), std::nullopt) {}

    void writeManifest(const JSON& photos) const
    {
        JSON::object({{"person", "Anna"}, {"photos", photos}, {"sample_count", 2}})
            .writePythonFile(store().data() / "manifest.json");
    }
    // output/current.json with tiles of these photo ids.
    void writeCurrent(const std::vector<JSON>& tileIDs) const
    {
        JSON::Array tiles;
        for (const JSON& id : tileIDs)
            tiles.push_back(id.kind() == JSON::Kind::object ? id : JSON::object({{"id", id}, {"x", 0}}));
        store().setCurrent(JSON::object({{"id", "r0"}, {"tiles", JSON(std::move(tiles))}}));
    }
    [[nodiscard]] JSON manifest() const { return store().rawManifest(); }
    // The file's identity: a write replaces the file, so an unchanged inode means nothing was written.
    [[nodiscard]] ino_t manifestInode() const
    {
        struct stat status {};
        EXPECT_EQ(::stat((store().data() / "manifest.json").c_str(), &status), 0);
        return status.st_ino;
    }

    StudioActions actions;
};

JSON upload(std::initializer_list<JSON::Member> members)
{
    JSON record = JSON::object({{"source_kind", "upload"}});
    for (const auto& [key, value] : members)
        record.set(key, value);
    return record;
}

TEST(UploadBuckets, GivesEachUploadWithoutAStatusOneOfItsOwn)
{
    UploadsProject project;
    const JSON untouched[] = {
        JSON::object({{"id", "library"}, {"must_include", true}}),
        JSON::object({{"id", "odd-kind"}, {"source_kind", 3}}),
        JSON::object({{"id", "other-kind"}, {"source_kind", "Upload"}}),
        upload({{"id", "staged"}, {"upload_status", "staged"}, {"must_include", true}}),
        upload({{"id", "null-status"}, {"upload_status", JSON()}}),
        upload({{"id", "number-status"}, {"upload_status", 0}}),
        upload({{"id", "odd-status"}, {"upload_status", "elsewhere"}}),
    };
    JSON::Array photos(std::begin(untouched), std::end(untouched));
    photos.push_back(upload({{"id", "on-a-tile"}, {"must_include", true}}));
    photos.push_back(upload({{"id", "aside"}, {"must_include", true}, {"favorite", true}}));
    photos.push_back(upload({{"id", "new"}}));
    photos.push_back(upload({{"id", "removed"}}));
    project.writeManifest(JSON(photos));
    project.write("data/removed.json", R"([{"photo": {"id": "removed"}}, {"photo": {"id": "library-gone"}}])");
    project.writeCurrent({JSON("on-a-tile"), JSON(7), JSON("staged"), JSON::object({{"x", 1}})});

    project.actions.migrateUploadBuckets();

    JSON::Array expected(std::begin(untouched), std::end(untouched));
    // On a tile: approved, "must_include" as it was. Elsewhere: set aside, "must_include" false in
    // place or appended after the status.
    expected.push_back(upload({{"id", "on-a-tile"}, {"must_include", true}, {"upload_status", "approved"}}));
    expected.push_back(
        upload({{"id", "aside"}, {"must_include", false}, {"favorite", true}, {"upload_status", "later"}}));
    expected.push_back(upload({{"id", "new"}, {"upload_status", "later"}, {"must_include", false}}));
    // The photos of removal records leave the file with the write.
    EXPECT_EQ(project.manifest(),
              JSON::object({{"person", "Anna"}, {"photos", JSON(expected)}, {"sample_count", 2}}));
}

TEST(UploadBuckets, WritesAtMostOnce)
{
    UploadsProject project;
    project.writeManifest(JSON::array({upload({{"id", "u"}}), JSON::object({{"id", "removed"}})}));
    project.write("data/removed.json", R"([{"photo": {"id": "removed"}}])");
    project.writeCurrent({JSON("u")});

    project.actions.migrateUploadBuckets();
    const auto migrated = project.snapshot();
    const ino_t written = project.manifestInode();
    EXPECT_EQ(project.manifest()["photos"], JSON::array({upload({{"id", "u"}, {"upload_status", "approved"}})}));

    // Everything has a status now: a second run writes nothing.
    project.actions.migrateUploadBuckets();
    EXPECT_TRUE(project.actions.tryMigrateUploadBuckets());
    EXPECT_EQ(project.snapshot(), migrated);
    EXPECT_EQ(project.manifestInode(), written);

    // Nor does a project whose removal records still name photos of the manifest, or one without photos.
    project.writeManifest(JSON::array({upload({{"id", "u"}, {"upload_status", "later"}}), JSON::object({{"id", "removed"}})}));
    const ino_t unmigrated = project.manifestInode();
    project.actions.migrateUploadBuckets();
    EXPECT_EQ(project.manifestInode(), unmigrated);
    const JSON kept = project.manifest();
    EXPECT_EQ(arrayMember(kept, "photos").size(), 2U);
    project.write("data/manifest.json", R"({"photos": "none"})");
    const ino_t noPhotos = project.manifestInode();
    project.actions.migrateUploadBuckets();
    EXPECT_EQ(project.manifestInode(), noPhotos);
}

TEST(UploadBuckets, ADocumentThatCannotBeReadEndsItBeforeWriting)
{
    const struct {
        const char* name;
        std::function<void(UploadsProject&)> spoil;
        bool parseError;
    } cases[] = {
        {"no current layout", [](UploadsProject& p) { fs::remove(p.root() / "output" / "current.json"); }, false},
        {"a current layout that does not parse", [](UploadsProject& p) { p.write("output/current.json", "{"); }, true},
        {"a removal list that does not parse", [](UploadsProject& p) { p.write("data/removed.json", "[{"); }, true},
        {"no manifest", [](UploadsProject& p) { fs::remove(p.store().data() / "manifest.json"); }, false},
    };
    for (const auto& c : cases) {
        UploadsProject project;
        project.writeManifest(JSON::array({upload({{"id", "u"}})}));
        project.writeCurrent({JSON("u")});
        c.spoil(project);
        const auto before = project.snapshot();
        if (c.parseError)
            EXPECT_THROW(project.actions.migrateUploadBuckets(), JSONParseError) << c.name;
        else
            EXPECT_THROW(project.actions.migrateUploadBuckets(), fs::filesystem_error) << c.name;
        EXPECT_EQ(project.snapshot(), before) << c.name;
    }
}

TEST(UploadBuckets, WaitsForOrLeavesAProjectAnotherWriterHolds)
{
    UploadsProject project;
    project.writeManifest(JSON::array({upload({{"id", "u"}})}));
    project.writeCurrent({});
    const auto before = project.snapshot();
    auto writer = std::optional<ProjectLock>(ProjectLock::acquire(project.root()));
    ASSERT_TRUE(writer->locked());

    // The trying form returns at once, having done nothing.
    EXPECT_FALSE(project.actions.tryMigrateUploadBuckets());
    EXPECT_EQ(project.snapshot(), before);

    // The waiting form waits until the writer is done.
    auto waiting = std::async(std::launch::async, [&] { project.actions.migrateUploadBuckets(); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(project.snapshot(), before);
    writer.reset();
    testing::requireReady(waiting, "The migration once the writer was done");
    waiting.get();
    EXPECT_EQ(project.manifest()["photos"],
              JSON::array({upload({{"id", "u"}, {"upload_status", "later"}, {"must_include", false}})}));

    // Free again afterwards.
    EXPECT_TRUE(project.actions.tryMigrateUploadBuckets());
}

}  // namespace
}  // namespace rirazovar
