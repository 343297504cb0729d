#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/engine/composition/photo_pool_fixture.h"
#include "tests/support/interruption/rename_interruption.h"
#include "tests/support/assets.h"
#include "tests/support/project_folder.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::PoolProject;
using testing::poolIDs;
using testing::textsOf;
using Texts = std::vector<std::string>;

// An interpreter on a project folder that holds only what a test writes into it.
class MergeProject : public testing::TemporaryProject {
public:
    MergeProject() : actions(store(), testing::assetsFolder(), std::nullopt) {}

    // Writes data/removed.json with a removal record for each photo.
    void remove(const std::vector<JSON>& photos) const
    {
        JSON::Array records;
        for (const JSON& photo : photos)
            records.push_back(JSON::object({{"photo", photo}, {"removed_at", "2025-01-01T00:00:00+00:00"}}));
        JSON(std::move(records)).writePythonFile(store().data() / "removed.json");
    }

    StudioActions actions;
};

JSON mergedPhoto(const char* id, std::initializer_list<JSON::Member> more = {})
{
    JSON record = JSON::object({{"id", id}});
    for (const auto& [key, value] : more)
        record.set(key, value);
    return record;
}

JSON mergedUpload(const char* id, bool favorite)
{
    return mergedPhoto(id, {{"source_kind", "upload"}, {"favorite", favorite}, {"upload_status", "approved"}});
}

TEST(RetainPrevious, KeepsWhatTheImportDidNotBringAfterTheFreshPhotos)
{
    MergeProject project;
    const JSON fresh = JSON::object({
        {"person", "Anna"},
        {"sampled_ids", JSON::array({"b", "c", "f"})},
        {"favorite_ids", JSON::array({"a", "c", "e"})},
        {"photos", JSON::array({mergedPhoto("b", {{"score", 2}, {"favorite", true}}), mergedPhoto("c"), mergedPhoto("f")})},
        {"duplicates_removed", JSON::array()},
        {"created", "2025-06-01T12:00:00+00:00"},
    });
    const JSON previous = JSON::object({
        {"person", "Anna"},
        {"sampled_ids", JSON::array({"a", "b", "d"})},
        {"photos", JSON::array({mergedPhoto("a"), mergedPhoto("b", {{"score", 1}}), mergedUpload("u", true), mergedPhoto("d"),
                                mergedUpload("v", false), mergedPhoto("e", {{"favorite", false}})})},
        {"put_back", JSON::array({"a"})},
        {"custom", 1},
    });
    // "c" came again from the library and "d" is in the previous pool: both were removed since; "f"
    // is removed by its content alone.
    project.remove({mergedPhoto("c"), mergedPhoto("d"), mergedPhoto("x", {{"sha256", "f00d"}})});
    JSON withDigest = fresh;
    withDigest.set("photos", JSON::array({mergedPhoto("b", {{"score", 2}, {"favorite", true}}), mergedPhoto("c"),
                                          mergedPhoto("f", {{"sha256", "f00d"}})}));

    const JSON result = project.actions.retainPrevious(withDigest, previous);

    // The fresh version of "b" at its fresh place; then the previous photos the import did not bring,
    // in their order; uploads with their own favourite mark, every other photo with the library's.
    const JSON expectedPhotos = JSON::array({
        mergedPhoto("b", {{"score", 2}, {"favorite", false}}),
        mergedPhoto("a", {{"favorite", true}}),
        mergedUpload("u", true),
        mergedUpload("v", false),
        mergedPhoto("e", {{"favorite", true}}),
    });
    EXPECT_EQ(result["photos"], expectedPhotos);
    EXPECT_EQ(textsOf(result, "sampled_ids"), (Texts{"a", "b", "c", "d", "f"}));
    EXPECT_EQ(result["sample_count"], JSON(5));
    // The fresh manifest's keys in its order, the sample count added; none of the previous one's own.
    EXPECT_EQ(result.keys(), (Texts{"person", "sampled_ids", "favorite_ids", "photos", "duplicates_removed",
                                    "created", "sample_count"}));
    EXPECT_EQ(JSON::parseFile(project.store().data() / "manifest.json"), result);
}

TEST(RetainPrevious, RebuildsAnUnlistedSampleAndKeepsOnlyDuplicatesThatAreNoPhotos)
{
    const JSON previousPool = JSON::array({mergedPhoto("b"), mergedUpload("u", false), mergedPhoto("a"), mergedPhoto("é")});
    const JSON previousErrors =
        JSON::array({JSON::object({{"id", "d"}, {"error", "broken"}}), JSON::object({{"error", "no id"}}), "e"});
    const struct {
        const char* name;
        JSON previousSample;
        Texts sampled;
    } cases[] = {
        // Without a listed sample the previous pool's library photos, duplicates and failures are it.
        {"no sample listed", JSON::array(), {"Z", "a", "b", "d", "dup-1", "dup-2", "m", "é"}},
        {"no sample key", JSON(), {"Z", "a", "b", "d", "dup-1", "dup-2", "m", "é"}},
        {"a sample of no texts", JSON::array({1, JSON()}), {"Z", "a", "b", "d", "dup-1", "dup-2", "m", "é"}},
        {"a listed sample", JSON::array({"q", "a", "q"}), {"Z", "a", "m", "q"}},
    };
    for (const auto& c : cases) {
        MergeProject project;
        JSON previous = JSON::object({
            {"photos", previousPool},
            {"duplicates_removed", JSON::array({"dup-1", "dup-2", "m"})},
            {"errors", previousErrors},
        });
        if (!c.previousSample.isNull())
            previous.set("sampled_ids", c.previousSample);
        const JSON fresh = JSON::object({
            {"photos", JSON::array({mergedPhoto("m"), mergedPhoto("a")})},
            {"sampled_ids", JSON::array({"m", "a", "Z"})},
            {"duplicates_removed", JSON::array({"dup-2", "dup-3", "a"})},
        });

        const JSON result = project.actions.retainPrevious(fresh, previous);
        // Sorted by code point: capitals before small letters, "é" after both.
        EXPECT_EQ(textsOf(result, "sampled_ids"), c.sampled) << c.name;
        EXPECT_EQ(result["sample_count"], JSON(c.sampled.size())) << c.name;
        // "m" and "a" are photos again.
        EXPECT_EQ(textsOf(result, "duplicates_removed"), (Texts{"dup-1", "dup-2", "dup-3"})) << c.name;
        EXPECT_EQ(poolIDs(result), (Texts{"m", "a", "b", "u", "é"})) << c.name;
    }
}

TEST(RetainPrevious, AnUnreadableRemovalListEndsItBeforeWriting)
{
    MergeProject project;
    project.write("data/manifest.json", R"({"photos": []})");
    project.write("data/removed.json", "[{");
    const auto before = project.snapshot();
    EXPECT_THROW((void)project.actions.retainPrevious(JSON::object({{"photos", JSON::array({mergedPhoto("a")})}}),
                                                      JSON::object()),
                 JSONParseError);
    EXPECT_EQ(project.snapshot(), before);
}

TEST(ReimportPhotos, ReadsAGroupSubjectThroughItAndEveryOtherProjectThroughThePerson)
{
    PoolProject project;
    const JSON loaded = project.store().loadManifest();
    const std::string throughSubject = "Reading the photos and which previews are on this computer…";
    const std::string throughPerson = "Reading Anna Berg’s photos and which previews are on this computer…";
    const JSON album = Subject(Subject::Album{project.library.album, "Summer"}).json();
    const JSON people = Subject(Subject::People{{project.library.anna, project.library.ben}, false}).json();
    const JSON person = Subject(Subject::Person{project.library.anna}).json();
    const struct {
        const char* name;
        std::optional<JSON> subject;  // none: no "subject" key
        std::string firstReport;
        std::optional<JSON> recorded;  // the fresh manifest's "subject"
    } cases[] = {
        {"an album", album, throughSubject, album},
        {"several people", people, throughSubject, people},
        {"one person", person, throughPerson, std::nullopt},
        {"an unreadable subject", JSON("Summer"), throughPerson, std::nullopt},
        {"no subject", std::nullopt, throughPerson, std::nullopt},
    };
    for (const auto& c : cases) {
        JSON manifest = loaded;
        manifest.remove("subject");
        if (c.subject)
            manifest.set("subject", *c.subject);
        project.clearReports();
        const JSON merged = project.actions.reimportPhotos(manifest, 30);
        const auto reports = project.reports();
        ASSERT_FALSE(reports.empty()) << c.name;
        EXPECT_EQ(reports.front(), c.firstReport) << c.name;
        EXPECT_EQ(merged.find("subject") != nullptr ? std::optional(*merged["subject"]) : std::nullopt, c.recorded)
            << c.name;
        // The display name of a group is the manifest's "person".
        EXPECT_EQ(merged["person"], JSON("Anna Berg")) << c.name;
        EXPECT_EQ(project.manifest(), merged) << c.name;
    }

    JSON nowhere = loaded;
    nowhere.remove("library");
    EXPECT_EQ(testing::engineErrorOf([&] { (void)project.actions.reimportPhotos(nowhere, 30); }),
              "Photos library not found: ");
}

// The importer writes data/manifest.json with the fresh pool alone before the merge writes the merged
// one: a failure after that first write puts the earlier file back.
TEST(ReimportPhotos, AFailureAfterTheImportWroteItsManifestPutsTheEarlierOneBack)
{
    const struct {
        const char* name;
        // Called with the importer's last text, which comes after it wrote its manifest.
        std::function<void(const PoolProject&)> onReady;
        std::string failure;
    } cases[] = {
        {"the merge cannot write",
         // The next rename, the merge's, fails as on a full disk.
         [](const PoolProject&) { testing::failRename(1, ENOSPC); },
         "filesystem error: cannot replace: " + std::generic_category().message(ENOSPC)},
        {"the import fails after its write",
         [](const PoolProject&) { throw std::runtime_error("the import stopped"); }, "the import stopped"},
    };
    for (const auto& c : cases) {
        PoolProject project;
        (void)project.addUpload(2, false);
        const std::string before = testing::readText(project.manifestFile());
        const std::string current = testing::readText(project.root() / "output" / "current.json");
        project.onReport = [&](const std::string& text) {
            if (text.starts_with("Ready: "))
                c.onReady(project);
        };
        std::string failure = "(no error)";
        try {
            project.run("expand");
        } catch (const std::exception& error) {
            failure = error.what();
        }
        testing::countRenames();
        EXPECT_TRUE(failure.starts_with(c.failure)) << c.name << ": " << failure;
        EXPECT_EQ(testing::readText(project.manifestFile()), before) << c.name;
        EXPECT_FALSE(fs::exists(project.manifestFile().string() + ".previous")) << c.name;
        EXPECT_EQ(testing::readText(project.root() / "output" / "current.json"), current) << c.name;
    }
}

TEST(ReimportPhotos, AManifestKeptByAnInterruptedRunIsReplacedAndRemoved)
{
    PoolProject project;
    const fs::path kept = project.manifestFile().string() + ".previous";
    project.write("data/manifest.json.previous", "{\"left\": \"by a run that was stopped\"}");
    const JSON merged = project.actions.reimportPhotos(project.store().loadManifest(), 30);
    EXPECT_EQ(project.manifest(), merged);
    EXPECT_EQ(merged["sample_count"], JSON(30));
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
}  // namespace rirazovar
