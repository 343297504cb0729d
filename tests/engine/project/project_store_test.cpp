#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/core/file_replacement.h"
#include "engine/core/json.h"
#include "engine/project/poster_settings.h"
#include "engine/project/project_store.h"
#include "tests/support/engine_errors.h"
#include "tests/support/project_folder.h"

namespace rirazovar {
namespace {

using testing::TemporaryProject;

TEST(ProjectStore, FoldersLieBelowTheRoot)
{
    const ProjectStore store("/projects/one");
    EXPECT_EQ(store.root(), "/projects/one");
    EXPECT_EQ(store.data(), "/projects/one/data");
    EXPECT_EQ(store.output(), "/projects/one/output");
}

TEST(ProjectStore, AFolderOfTheProjectThatLeadsOutsideIsRefused)
{
    const std::string refusal = "The folder “%@” of this project leads to a place outside the project.";
    using Call = std::function<void(const ProjectStore&)>;
    const struct {
        const char* folder;
        std::vector<Call> calls;  // every document of the folder, read or written, goes through it
    } cases[] = {
        {"data",
         {[](const ProjectStore& store) { (void)store.rawManifest(); },
          [](const ProjectStore& store) { (void)store.removedPhotos(); },
          [](const ProjectStore& store) { (void)store.loadSettings(JSON::object()); },
          [](const ProjectStore& store) { (void)store.saveSettings(JSON::object(), JSON::object()); }}},
        {"output",
         {[](const ProjectStore& store) { (void)store.currentLayout(); },
          [](const ProjectStore& store) { store.setCurrent(JSON::object({{"id", "r1"}})); },
          [](const ProjectStore& store) { store.writeLayout(JSON::object(), "r1"); }}},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        const std::filesystem::path elsewhere = project.outside() / "elsewhere";
        std::filesystem::create_directories(elsewhere);
        project.write("elsewhere.txt", "");  // the root exists
        std::filesystem::create_symlink(elsewhere, project.root() / c.folder);
        const std::string expected = std::string(refusal).replace(refusal.find("%@"), 2, c.folder);
        for (const auto& call : c.calls)
            EXPECT_EQ(testing::engineErrorOf([&] { call(project.store()); }), expected) << c.folder;
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << c.folder;
    }

    // A link that stays inside the project is a folder of the project like any other.
    const TemporaryProject project;
    project.write("kept/data/manifest.json", R"({"photos": []})");
    std::filesystem::create_symlink("kept/data", project.root() / "data");
    EXPECT_EQ(project.store().rawManifest(), JSON::parse(R"({"photos": []})"));
}

// What the project's writers left when stopped before their rename goes at opening, wherever they
// write; every other file stays, a writer's at work among them.
TEST(ProjectStore, RemoveAbandonedWritesTakesOnlyTheWritersLeftovers)
{
    const TemporaryProject project;
    const std::string leftover = ".0123456789abcdef.tmp";
    const std::vector<std::string> gone{
        "data/" + leftover,
        "data/tiles/" + leftover,
        "data/print-jobs/print-0123456789abcdef/" + leftover,
        "output/" + leftover,
        "output/1748779200000-a1b2c3/" + leftover,
        "output/compositions/00112233445566778899aabb/" + leftover,
    };
    const std::vector<std::string> kept{
        leftover,                              // the root: no writer's file goes there
        "data/originals/photo-01/" + leftover,  // copies of the library's originals, under their own names
        "data/.0123456789ABCDEF.tmp",
        "data/manifest.json",
        "output/current.json",
        "output/1748779200000-a1b2c3/preview.jpg.tmp",
    };
    for (const auto& file : gone)
        project.write(file, "half");
    for (const auto& file : kept)
        project.write(file, "kept");
    // Nothing is reached through a link, and a writer at work keeps its temporary file.
    const std::filesystem::path elsewhere = project.outside() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::ofstream(elsewhere / leftover) << "someone else's";
    std::filesystem::create_symlink(elsewhere, project.root() / "data" / "linked");
    FileReplacement writer(project.root() / "output" / "1748779200000-a1b2c3" / "layout.json");
    writer.write(std::string_view("{}"));

    project.store().removeAbandonedWrites();
    for (const auto& file : gone)
        EXPECT_FALSE(std::filesystem::exists(project.root() / file)) << file;
    for (const auto& file : kept)
        EXPECT_EQ(testing::readText(project.root() / file), "kept") << file;
    EXPECT_EQ(testing::readText(elsewhere / leftover), "someone else's");
    EXPECT_TRUE(std::filesystem::exists(writer.temporary()));
    writer.commit();
    EXPECT_EQ(testing::readText(project.root() / "output" / "1748779200000-a1b2c3" / "layout.json"), "{}");
}

TEST(ProjectStore, LoadManifestFiltersRemovedPhotosByIdAndDigest)
{
    const char* pool = R"({"photos": [{"id": "a"}, {"id": "b", "sha256": "x"}, 7, {"name": "n"}, {"id": 5}], "subject": "s"})";
    const struct {
        const char* manifest;
        const char* removed;  // nullptr: no removed.json
        const char* loaded;
    } cases[] = {
        {pool, R"([{"photo": {"id": "a"}}])", R"({"photos": [{"id": "b", "sha256": "x"}], "subject": "s"})"},
        {pool, R"([{"photo": {"id": "z", "sha256": "x"}}])", R"({"photos": [{"id": "a"}], "subject": "s"})"},
        {pool, nullptr, R"({"photos": [{"id": "a"}, {"id": "b", "sha256": "x"}], "subject": "s"})"},
        // An empty digest removes nothing by digest; records without an object "photo" remove nothing.
        {R"({"photos": [{"id": "a", "sha256": ""}]})", R"([{"photo": {"id": "q", "sha256": ""}}, {"photo": "a"}, 3])",
         R"({"photos": [{"id": "a", "sha256": ""}]})"},
        // A photo whose digest is no string passes the digest test.
        {R"({"photos": [{"id": "a", "sha256": 1}]})", R"([{"photo": {"id": "q", "sha256": "1"}}])",
         R"({"photos": [{"id": "a", "sha256": 1}]})"},
        // The last pair with a key counts, in the records and in the photos.
        {R"({"photos": [{"id": "a", "id": "b"}]})", R"([{"photo": {"id": "b", "id": "c"}}])",
         R"({"photos": [{"id": "a", "id": "b"}]})"},
        {R"({"photos": [{"id": "a"}]})", "{}", R"({"photos": [{"id": "a"}]})"},
        {R"({"subject": "s"})", "[]", R"({"subject": "s", "photos": []})"},
        {R"({"photos": {"id": "a"}, "subject": "s"})", "[]", R"({"photos": [], "subject": "s"})"},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        project.write("data/manifest.json", c.manifest);
        if (c.removed)
            project.write("data/removed.json", c.removed);
        // Compared as file text, so the order of the members counts.
        EXPECT_EQ(project.store().loadManifest().pythonFileText(), JSON::parse(c.loaded).pythonFileText())
            << c.manifest << " without " << (c.removed ? c.removed : "nothing");
        EXPECT_EQ(project.store().rawManifest(), JSON::parse(c.manifest)) << c.manifest;
    }
}

TEST(ProjectStore, RemovedPhotosAreAnArrayOrNothing)
{
    const struct {
        const char* removed;
        const char* records;
    } cases[] = {
        {nullptr, "[]"},
        {"{}", "[]"},
        {"\"x\"", "[]"},
        {R"([{"photo": {"id": "a"}}, 3])", R"([{"photo": {"id": "a"}}, 3])"},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        if (c.removed)
            project.write("data/removed.json", c.removed);
        EXPECT_EQ(project.store().removedPhotos(), JSON::parse(c.records)) << (c.removed ? c.removed : "no file");
    }
}

TEST(ProjectStore, UnreadableDocumentsThrow)
{
    const TemporaryProject project;
    EXPECT_THROW((void)project.store().rawManifest(), std::filesystem::filesystem_error);
    EXPECT_THROW((void)project.store().loadManifest(), std::filesystem::filesystem_error);

    project.write("data/manifest.json", R"({"photos": []})");
    project.write("data/removed.json", "[");
    EXPECT_THROW((void)project.store().loadManifest(), JSONParseError);
    EXPECT_THROW((void)project.store().removedPhotos(), JSONParseError);

    project.write("data/manifest.json", "{");
    EXPECT_THROW((void)project.store().rawManifest(), JSONParseError);
}

TEST(ProjectStore, AutoEligibleKeepsOutUnapprovedUploadsUnlessPinned)
{
    const std::set<std::string> pinned{"p"};
    const struct {
        const char* photo;
        bool eligible;
    } cases[] = {
        {R"({"id": "u", "source_kind": "upload", "upload_status": "staged"})", false},
        {R"({"id": "p", "source_kind": "upload", "upload_status": "staged"})", true},
        {R"({"source_kind": "upload", "upload_status": "staged"})", false},
        {R"({"id": "u", "source_kind": "upload", "upload_status": "approved"})", true},
        {R"({"id": "u", "source_kind": "upload"})", true},
        {R"({"id": "u", "source_kind": "upload", "upload_status": 3})", true},
        {R"({"id": "u", "source_kind": "library", "upload_status": "staged"})", true},
        {R"({"id": "u", "source_kind": 1, "upload_status": "staged"})", true},
        {R"({})", true},
        {R"(7)", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectStore::autoEligible(JSON::parse(c.photo), pinned), c.eligible) << c.photo;
}

TEST(ProjectStore, AutoPlacedKeepsOutRepeatedMomentsUnlessPinnedOrRequired)
{
    const std::set<std::string> pinned{"p"};
    const struct {
        const char* photo;
        bool placed;
    } cases[] = {
        {R"({"id": "m", "moment_lead": null})", false},
        {R"({"id": "m", "moment_lead": "lead", "must_include": true})", true},
        {R"({"id": "m", "moment_lead": "lead", "must_include": 0})", false},
        {R"({"id": "p", "moment_lead": null})", true},
        {R"({"id": "m"})", true},
        {R"({"id": "u", "source_kind": "upload", "upload_status": "staged", "must_include": true})", false},
        {R"({"id": "p", "source_kind": "upload", "upload_status": "staged", "moment_lead": 1})", true},
        {R"([])", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectStore::autoPlaced(JSON::parse(c.photo), pinned), c.placed) << c.photo;
}

TEST(ProjectStore, SettingsComeFromTheFileOnceItExists)
{
    const TemporaryProject project;
    const auto& store = project.store();
    const JSON plain = Engine::defaultSettings(std::nullopt);
    EXPECT_EQ(store.loadSettings(), plain);

    // Without a file the defaults follow the manifest given, else the one on disk.
    const JSON onDisk = JSON::parse(R"({"person": "Ana", "photos": [{"id": "a"}]})");
    const JSON given = JSON::parse(R"({"person": "Bo"})");
    project.write("data/manifest.json", onDisk.pythonFileText());
    EXPECT_EQ(store.loadSettings(), Engine::defaultSettings(onDisk));
    EXPECT_EQ(store.loadSettings(given), Engine::defaultSettings(given));
    EXPECT_NE(store.loadSettings(), store.loadSettings(given));

    // With the file, its members lie over the plain defaults whatever the manifest.
    project.write("data/project.json", R"({"caption": "c", "extra": [1]})");
    JSON expected = plain;
    expected.set("caption", "c");
    expected.set("extra", JSON::array({1}));
    EXPECT_EQ(store.loadSettings().pythonFileText(), expected.pythonFileText());
    EXPECT_EQ(store.loadSettings(given), store.loadSettings());

    project.write("data/project.json", "{");
    EXPECT_THROW((void)store.loadSettings(), JSONParseError);
}

TEST(ProjectStore, SaveSettingsStoresTheTextMembersAsStrippedText)
{
    const struct {
        const char* update;
        const char* member;
        std::string stored;
    } cases[] = {
        {R"({"caption": "  word\t"})", "caption", "word"},
        {R"({"caption": null})", "caption", "before"},
        {R"({"footer": 0})", "footer", ""},
        {R"({"footer": 0.0})", "footer", ""},
        {R"({"footer": 12})", "footer", "12"},
        {R"({"footer": 1.50})", "footer", "1.50"},
        {R"({"display_name": true})", "display_name", "True"},
        {R"({"display_name": false})", "display_name", ""},
        {R"({"caption": ["a"]})", "caption", R"(["a"])"},
        {R"({"caption": {"b": 1, "a": "\u00e9"}})", "caption", R"({"a": "\u00e9", "b": 1})"},
        {R"({"caption": []})", "caption", ""},
        {R"({"caption": {}})", "caption", ""},
        {R"({"occasion": " 50 "})", "occasion", "50"},
        {R"([1, 2])", "caption", "before"},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        project.write("data/project.json", R"({"caption": "before"})");
        const JSON saved = project.store().saveSettings(JSON::parse(c.update));
        EXPECT_EQ(saved[c.member], JSON(c.stored)) << c.update;
        // Every save leaves the three texts as strings and the version.
        for (const char* key : {"display_name", "caption", "footer"})
            EXPECT_TRUE(saved[key] && saved[key]->asString()) << c.update << " " << key;
        EXPECT_EQ(saved["version"], JSON(1)) << c.update;
        EXPECT_EQ(testing::readText(project.root() / "data/project.json"), saved.pythonFileText()) << c.update;
        EXPECT_EQ(project.store().loadSettings(), saved) << c.update;
    }
}

TEST(ProjectStore, RefusedSettingsLeaveTheFolderAsItWas)
{
    const struct {
        const char* update;
        const char* message;
    } cases[] = {
        {R"({"typography": "fancy"})", "Unknown typography preset: 'fancy'."},
        {R"({"typography": 3})", "Unknown typography preset: ''."},
        {R"({"occasion": "a b"})", "Choose a number of up to four digits or a word of up to five characters, such as 40 or MAMA."},
    };
    for (const bool fileBefore : {false, true})
        for (const auto& c : cases) {
            const TemporaryProject project;
            project.write("data/manifest.json", R"({"person": "Ana"})");
            if (fileBefore)
                project.write("data/project.json", R"({"caption": "kept"})");
            const auto before = project.snapshot();
            try {
                (void)project.store().saveSettings(JSON::parse(c.update));
                ADD_FAILURE() << c.update << " was saved";
            } catch (const EngineError& error) {
                EXPECT_EQ(error.message, c.message);
            }
            EXPECT_EQ(project.snapshot(), before) << c.update;
        }
}

TEST(ProjectStore, EnsureSettingsWritesTheDefaultsOnce)
{
    const TemporaryProject project;
    const auto& store = project.store();
    store.ensureSettings();
    EXPECT_TRUE(project.snapshot().empty()) << "no manifest, no settings";

    const JSON manifest = JSON::parse(R"({"person": "Ana", "photos": [{"id": "a"}]})");
    project.write("data/manifest.json", manifest.pythonFileText());
    project.write("data/removed.json", R"([{"photo": {"id": "a"}}])");
    store.ensureSettings();
    JSON expected = Engine::defaultSettings(manifest);
    expected.set("version", 1);
    EXPECT_EQ(testing::readText(project.root() / "data/project.json"), expected.pythonFileText());

    project.write("data/project.json", R"({"caption": "mine"})");
    const auto before = project.snapshot();
    store.ensureSettings();
    EXPECT_EQ(project.snapshot(), before);
}

}  // namespace
}  // namespace rirazovar
