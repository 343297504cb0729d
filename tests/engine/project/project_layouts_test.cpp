#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/project/project_store.h"
#include "tests/support/project_folder.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TemporaryProject;
using Strings = std::vector<std::string>;

// 2024-05-01T12:30:05+00:00 and one second later.
const auto savedAt = std::chrono::system_clock::time_point(std::chrono::seconds(1714566605));
const auto savedLater = savedAt + std::chrono::seconds(1);
const char* const key = "0123456789abcdef01234567";
const char* const otherKey = "fedcba9876543210fedcba98";

std::string engineMessage(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const EngineError& error) {
        return error.message;
    }
    return "(no error)";
}

// A run as the renderer leaves it: its layout and its preview.
void writeRun(const TemporaryProject& project, const std::string& run, const std::string& layoutText,
              const std::string& preview = "preview of ")
{
    project.store().writeLayout(JSON::parse(layoutText), run);
    project.write("output/" + run + "/preview.jpg", preview + run);
}

TEST(ProjectLayouts, LayoutsAndTheCurrentLayoutRoundTrip)
{
    const TemporaryProject project;
    const auto& store = project.store();
    const JSON layout = JSON::parse(R"({"id": "r1", "tiles": [{"id": "a", "x": 0.50}], "count": 1})");
    store.writeLayout(layout, "r1");
    store.setCurrent(layout);
    EXPECT_EQ(readText(project.root() / "output/r1/layout.json"), layout.pythonFileText());
    EXPECT_EQ(readText(project.root() / "output/current.json"), layout.pythonFileText());
    EXPECT_EQ(store.layout("r1"), layout);
    EXPECT_EQ(store.currentLayout(), layout);
    EXPECT_THROW((void)store.layout("r2"), fs::filesystem_error);
}

TEST(ProjectLayouts, RunNamesMustBePlainFolderNames)
{
    const TemporaryProject project;
    fs::create_directories(project.root() / "output");
    fs::create_directories(project.outside() / "elsewhere");
    fs::create_symlink(project.outside() / "elsewhere", project.root() / "output" / "away");
    const auto before = project.snapshot();
    for (const char* run : {"", ".", "..", "../data", "a/b", "away"}) {
        EXPECT_EQ(engineMessage([&] { project.store().writeLayout(JSON::object(), run); }), "Invalid run name.") << run;
        EXPECT_EQ(engineMessage([&] { (void)project.store().layout(run); }), "Invalid run name.") << run;
    }
    EXPECT_EQ(project.snapshot(), before);
    EXPECT_TRUE(fs::is_empty(project.outside() / "elsewhere"));
}

TEST(ProjectLayouts, PinsOfTheLayoutItselfComeAsTheyAre)
{
    const TemporaryProject project;
    // No file is read: the parent does not exist, and the tiles do not matter.
    const JSON layout = JSON::parse(R"({"id": "r", "parent": "gone", "pinned_ids": ["b", 3, "a", "b"], "tiles": []})");
    EXPECT_EQ(project.store().recoverPins(layout), (Strings{"b", "a", "b"}));
    EXPECT_EQ(project.store().recoverPins(JSON::parse(R"({"id": "r", "tiles": [{"id": "a"}]})")), Strings{});
    EXPECT_EQ(project.store().recoverPins(JSON::parse("[1]")), Strings{});
}

// Tiles at two cells; each text names the photo at cell 1 and cell 2.
std::string tiles(const char* first, const char* second, int firstX = 0)
{
    return R"([{"id": ")" + std::string(first) + R"(", "x": )" + std::to_string(firstX) +
           R"(, "y": 0, "w": 1, "h": 1}, {"id": ")" + second + R"(", "x": 1, "y": 0, "w": 1, "h": 1}])";
}

TEST(ProjectLayouts, PinsFollowSingleReplacementsAlongTheChain)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> ancestors;  // run and layout, oldest last
        std::string layout;
        Strings pins;
    } cases[] = {
        {"one tile replaced in place",
         {{"p", R"({"id": "p", "tiles": )" + tiles("A", "B") + "}"}},
         R"({"id": "c", "parent": "p", "tiles": )" + tiles("A", "C") + "}",
         {"C"}},
        {"the replacement is excluded",
         {{"p", R"({"id": "p", "tiles": )" + tiles("A", "B") + "}"}},
         R"({"id": "c", "parent": "p", "excluded": ["C"], "tiles": )" + tiles("A", "C") + "}",
         {}},
        {"a second tile moved",
         {{"p", R"({"id": "p", "tiles": )" + tiles("A", "B") + "}"}},
         R"({"id": "c", "parent": "p", "tiles": )" + tiles("A", "C", 5) + "}",
         {}},
        {"two tiles changed",
         {{"p", R"({"id": "p", "tiles": )" + tiles("A", "B") + "}"}},
         R"({"id": "c", "parent": "p", "tiles": )" + tiles("D", "C") + "}",
         {}},
        {"the cell changed with the photo",
         {{"p", R"({"id": "p", "tiles": )" + tiles("A", "B") + "}"}},
         R"({"id": "c", "parent": "p", "tiles": )" + tiles("C", "B", 5) + "}",
         {}},
        {"an ancestor's pins, then a replacement; the old photo of the replaced tile loses its pin",
         {{"p1", R"({"id": "p1", "parent": "p2", "tiles": )" + tiles("A", "C") + "}"},
          {"p2", R"({"id": "p2", "parent": "p3", "pinned_ids": ["A", "B"], "tiles": )" + tiles("A", "B") + "}"},
          {"p3", R"({"id": "p3", "pinned_ids": ["Z"], "tiles": )" + tiles("A", "B") + "}"}},
         R"({"id": "c", "parent": "p1", "tiles": )" + tiles("A", "C") + "}",
         {"A", "C"}},
        {"an ancestor's pin that is no longer a tile",
         {{"p", R"({"id": "p", "parent": "g", "pinned_ids": ["Q", "B"], "tiles": )" + tiles("A", "B") + "}"},
          {"g", R"({"id": "g", "tiles": []})"}},
         R"({"id": "c", "parent": "p", "tiles": )" + tiles("A", "B") + "}",
         {"B"}},
        {"a missing ancestor ends the walk; what was found still counts",
         {{"p", R"({"id": "p", "parent": "missing", "tiles": )" + tiles("A", "B") + "}"}},
         R"({"id": "c", "parent": "p", "tiles": )" + tiles("A", "C") + "}",
         {"C"}},
        {"a broken ancestor ends the walk",
         {{"p", R"({"id": "p", "parent": "broken", "tiles": )" + tiles("A", "B") + "}"}},
         R"({"id": "c", "parent": "p", "tiles": )" + tiles("A", "C") + "}",
         {"C"}},
        {"a layout that is its own parent",
         {},
         R"({"id": "c", "parent": "c", "tiles": )" + tiles("A", "C") + "}",
         {}},
        {"a cycle of two",
         {{"p", R"({"id": "p", "parent": "c", "pinned_ids": ["A"], "tiles": )" + tiles("A", "B") + "}"}},
         R"({"id": "c", "parent": "p", "tiles": )" + tiles("A", "C") + "}",
         {"C"}},
        {"a parent that is no plain name is not followed",
         {},
         R"({"id": "c", "parent": "../data", "tiles": )" + tiles("X", "C") + "}",
         {}},
        {"a parent that leads out through a link is not followed",
         {},
         R"({"id": "c", "parent": "away", "tiles": )" + tiles("X", "C") + "}",
         {}},
        {"results in code point order",
         {{"p", R"({"id": "p", "parent": "g", "pinned_ids": ["\u00e9", "Z", "a"], "tiles": []})"},
          {"g", R"({"id": "g", "tiles": []})"}},
         R"({"id": "c", "parent": "p", "tiles": [{"id": "a"}, {"id": "\u00e9"}, {"id": "Z"}]})",
         {"Z", "a", "\u00e9"}},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        for (const auto& [run, layout] : c.ancestors)
            writeRun(project, run, layout);
        project.write("output/broken/layout.json", "{");
        // Layouts outside output/ that must never be read: as parents of a layout with X at cell 1
        // they would pin X.
        project.write("data/layout.json", R"({"id": "y", "tiles": )" + tiles("Y", "C") + "}");
        project.write("outside-run/layout.json", R"({"id": "y", "tiles": )" + tiles("Y", "C") + "}");
        fs::create_symlink(project.root() / "outside-run", project.root() / "output" / "away");
        EXPECT_EQ(project.store().recoverPins(JSON::parse(c.layout)), c.pins) << c.name;
    }
}

TEST(ProjectLayouts, PinRecoveryReadsAtMost499Ancestors)
{
    // r0 ← r1 ← … ← r501, all with the same tiles; one ancestor resets the pins to ["P"].
    const auto recovered = [](int pinnedRun) {
        const TemporaryProject project;
        const std::string sameTiles = R"([{"id": "P"}])";
        for (int k = 1; k <= 501; ++k) {
            JSON layout = JSON::parse(R"({"tiles": )" + sameTiles + "}");
            layout.set("id", "r" + std::to_string(k));
            layout.set("parent", "r" + std::to_string(k + 1));
            if (k == pinnedRun)
                layout.set("pinned_ids", JSON::array({"P"}));
            project.write("output/r" + std::to_string(k) + "/layout.json", layout.pythonFileText());
        }
        return project.store().recoverPins(JSON::parse(R"({"id": "r0", "parent": "r1", "tiles": )" + sameTiles + "}"));
    };
    // The chain holds r0 … r499; the pins of r498 reach r0, while r499 is only ever the older side.
    EXPECT_EQ(recovered(498), Strings{"P"});
    EXPECT_EQ(recovered(499), Strings{});
}

// A project with one run "r1" (layout and preview) ready to be saved.
void prepareRun(const TemporaryProject& project)
{
    writeRun(project, "r1", R"({"id": "r1", "parent": "r0", "paper": "a2", "count": 300, "preview": "/output/r1/preview.jpg", "tiles": []})",
             "JPEG bytes of ");
}

TEST(ProjectCompositions, SaveWritesTheRecordAndACopyOfThePreview)
{
    const TemporaryProject project;
    prepareRun(project);
    const auto& store = project.store();
    const JSON record = store.saveComposition(store.layout("r1"), JSON("  Summer \u2600 "), key, savedAt);

    const std::string folder = std::string("output/compositions/") + key;
    const JSON expected = JSON::object({
        {"id", key},
        {"name", "Summer \u2600"},
        {"created_at", "2024-05-01T12:30:05+00:00"},
        {"layout", JSON::parse(R"({"id": "r1", "parent": "r0", "paper": "a2", "count": 300, "preview": "/output/compositions/)" +
                               std::string(key) + R"(/preview.jpg", "tiles": []})")},
    });
    EXPECT_EQ(record.pythonFileText(), expected.pythonFileText());
    EXPECT_EQ(readText(project.root() / folder / "composition.json"), expected.pythonFileText());
    EXPECT_EQ(readText(project.root() / folder / "preview.jpg"), "JPEG bytes of r1");

    const auto [read, file] = store.readComposition(key);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(file, project.root() / folder / "composition.json");
}

TEST(ProjectCompositions, NamesHoldOneToAHundredScalars)
{
    std::string hundred;
    for (int k = 0; k < 100; ++k)
        hundred += "\u00e9";  // two bytes, one scalar
    // A family emoji: four people joined by three zero-width joiners, seven scalars in all.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    std::string fourteenFamilies, fifteenFamilies;
    for (int k = 0; k < 14; ++k)
        fourteenFamilies += family;
    fifteenFamilies = fourteenFamilies + family;

    const struct {
        JSON name;
        bool saved;
    } cases[] = {
        {JSON("x"), true},
        {JSON(" \t" + hundred + "\n"), true},
        {JSON(fourteenFamilies), true},  // 98 scalars
        {JSON(hundred + "e"), false},
        {JSON(fifteenFamilies), false},  // 105 scalars, though only 15 characters to the eye
        {JSON("   "), false},
        {JSON(""), false},
        {JSON(5), false},
        {JSON(), false},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        prepareRun(project);
        const auto before = project.snapshot();
        const std::string message =
            engineMessage([&] { (void)project.store().saveComposition(project.store().layout("r1"), c.name, key, savedAt); });
        if (c.saved) {
            EXPECT_EQ(message, "(no error)") << c.name.pythonCanonicalText();
        } else {
            EXPECT_EQ(message, "Give the composition a name of 1\u2013100 characters.") << c.name.pythonCanonicalText();
            EXPECT_EQ(project.snapshot(), before) << c.name.pythonCanonicalText();
        }
    }
}

TEST(ProjectCompositions, AFailedSaveLeavesTheFolderAsItWas)
{
    const struct {
        const char* name;
        const char* layout;
        const char* key;
        bool outputExists;
    } cases[] = {
        {"the run has no preview", R"({"id": "r2"})", key, true},
        {"the layout has no id", R"({"tiles": []})", key, true},
        {"the layout's id leads out of output/", R"({"id": "../data"})", key, true},
        {"nothing was rendered yet", R"({"id": "r1"})", key, false},
        {"the key is upper case", R"({"id": "r1"})", "0123456789ABCDEF01234567", true},
        {"the key is too short", R"({"id": "r1"})", "0123456789abcdef", true},
        {"the key leads elsewhere", R"({"id": "r1"})", "../../data", true},
        {"the key names an existing composition", R"({"id": "r1"})", otherKey, true},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        project.write("data/manifest.json", "{}");
        if (c.outputExists) {
            prepareRun(project);
            (void)project.store().saveComposition(project.store().layout("r1"), JSON("kept"), otherKey, savedAt);
        }
        const auto before = project.snapshot();
        EXPECT_ANY_THROW((void)project.store().saveComposition(JSON::parse(c.layout), JSON("name"), c.key, savedLater)) << c.name;
        EXPECT_EQ(project.snapshot(), before) << c.name;
    }
}

TEST(ProjectCompositions, BadOrUnknownKeysAreRefusedWithTheirMessages)
{
    const TemporaryProject project;
    prepareRun(project);
    (void)project.store().saveComposition(project.store().layout("r1"), JSON("kept"), key, savedAt);
    const struct {
        std::string key;
        const char* message;
    } cases[] = {
        {"0123456789ABCDEF01234567", "Choose a saved composition."},
        {std::string(key) + "0", "Choose a saved composition."},
        {"", "Choose a saved composition."},
        {"../r1", "Choose a saved composition."},
        {otherKey, "That saved composition could not be found."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engineMessage([&] { (void)project.store().readComposition(c.key); }), c.message) << c.key;
        EXPECT_EQ(engineMessage([&] { (void)project.store().restoreComposition(c.key, JSON::object(), "r9"); }), c.message)
            << c.key;
    }
    EXPECT_FALSE(fs::exists(project.root() / "output/r9"));
}

TEST(ProjectCompositions, ListShowsNewestFirstWithTheLayoutsFacts)
{
    const TemporaryProject project;
    const auto& store = project.store();
    EXPECT_EQ(store.listCompositions(), JSON::array()) << "no compositions folder";

    prepareRun(project);
    (void)store.saveComposition(store.layout("r1"), JSON("old"), key, savedAt);
    (void)store.saveComposition(store.layout("r1"), JSON("new"), otherKey, savedLater);
    // A record without "created_at" and without a layout sorts last; a stray file is skipped.
    project.write("output/compositions/aaaaaaaaaaaaaaaaaaaaaaaa/composition.json", R"({"id": "a", "name": "bare", "paper": "kept"})");
    project.write("output/compositions/.DS_Store", "");
    project.write("output/compositions/empty/notes.txt", "");

    const JSON expected = JSON::parse(std::string(R"([
        {"id": ")") + otherKey + R"(", "name": "new", "created_at": "2024-05-01T12:30:06+00:00",
         "preview": "/output/compositions/)" + otherKey + R"(/preview.jpg", "paper": "a2", "count": 300, "source_id": "r1"},
        {"id": ")" + key + R"(", "name": "old", "created_at": "2024-05-01T12:30:05+00:00",
         "preview": "/output/compositions/)" + key + R"(/preview.jpg", "paper": "a2", "count": 300, "source_id": "r1"},
        {"id": "a", "name": "bare", "paper": null, "preview": null, "count": null, "source_id": null}
    ])");
    EXPECT_EQ(store.listCompositions().pythonFileText(), expected.pythonFileText());

    project.write("output/compositions/bbbbbbbbbbbbbbbbbbbbbbbb/composition.json", "{");
    EXPECT_THROW((void)store.listCompositions(), JSONParseError);
}

TEST(ProjectCompositions, EqualTimesKeepTheOrderOfTheFolderListing)
{
    const TemporaryProject project;
    prepareRun(project);
    const std::vector<std::string> keys{key, otherKey, "aaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbb"};
    for (const auto& k : keys)
        (void)project.store().saveComposition(project.store().layout("r1"), JSON(k), k, savedAt);
    std::vector<std::string> listing;
    for (const auto& entry : fs::directory_iterator(project.root() / "output/compositions"))
        listing.push_back(entry.path().filename().string());

    std::vector<std::string> listed;
    const JSON list = project.store().listCompositions();
    for (const JSON& entry : arrayMember(JSON::object({{"list", list}}), "list"))
        listed.push_back(*entry["id"]->asString());
    EXPECT_EQ(listed, listing);
}

TEST(ProjectCompositions, RestoreMakesANewCurrentRunChildOfTheLayoutBefore)
{
    const TemporaryProject project;
    prepareRun(project);
    const auto& store = project.store();
    (void)store.saveComposition(store.layout("r1"), JSON("saved"), key, savedAt);

    const struct {
        const char* before;
        const char* parent;
    } cases[] = {
        {R"({"id": "r1"})", R"("r1")"},
        {R"({"id": 7})", "7"},
        {R"({"tiles": []})", "null"},
        {R"([])", "null"},
    };
    int run = 2;
    for (const auto& c : cases) {
        const std::string runID = "r" + std::to_string(run++);
        const JSON restored = store.restoreComposition(key, JSON::parse(c.before), runID);
        const JSON expected = JSON::parse(R"({"id": ")" + runID + R"(", "parent": )" + c.parent +
                                          R"(, "paper": "a2", "count": 300, "preview": "/output/)" + runID +
                                          R"(/preview.jpg", "tiles": [], "restored_from": ")" + key + R"("})");
        EXPECT_EQ(restored.pythonFileText(), expected.pythonFileText()) << c.before;
        EXPECT_EQ(readText(project.root() / "output" / runID / "layout.json"), expected.pythonFileText()) << c.before;
        EXPECT_EQ(readText(project.root() / "output/current.json"), expected.pythonFileText()) << c.before;
        EXPECT_EQ(readText(project.root() / "output" / runID / "preview.jpg"), "JPEG bytes of r1") << c.before;
    }
}

TEST(ProjectCompositions, RestoreNeedsANewRunFolderInsideAnExistingOutput)
{
    const TemporaryProject project;
    prepareRun(project);
    const auto& store = project.store();
    (void)store.saveComposition(store.layout("r1"), JSON("saved"), key, savedAt);
    const auto before = project.snapshot();
    EXPECT_THROW((void)store.restoreComposition(key, JSON::object(), "r1"), fs::filesystem_error);
    EXPECT_EQ(engineMessage([&] { (void)store.restoreComposition(key, JSON::object(), "../data"); }), "Invalid run name.");
    EXPECT_EQ(project.snapshot(), before);

    const TemporaryProject empty;
    EXPECT_EQ(engineMessage([&] { (void)empty.store().restoreComposition(key, JSON::object(), "r2"); }),
              "That saved composition could not be found.");
}

}  // namespace
}  // namespace rirazovar
