#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/engine/composition/removal_fixture.h"
#include "tests/support/engine_errors.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::RemovalProject;
using testing::tileIDs;
using Texts = std::vector<std::string>;

// Tiles in a row, one per id; a null id makes a tile without one.
JSON tilesOf(const std::vector<JSON>& ids)
{
    JSON::Array tiles;
    std::int64_t x = 0;
    for (const JSON& id : ids) {
        JSON tile = JSON::object({{"x", x}, {"y", 0}, {"w", 10}, {"h", 10}});
        if (!id.isNull())
            tile.set("id", id);
        tiles.push_back(std::move(tile));
        x += 12;
    }
    return JSON(std::move(tiles));
}

// Photos without dates or scores: the automatic choice takes favourites first, then the smaller id.
JSON manifestOf(const Texts& ids, const Texts& favourites = {})
{
    JSON::Array photos;
    for (const auto& id : ids)
        photos.push_back(JSON::object(
            {{"id", id}, {"favorite", std::find(favourites.begin(), favourites.end(), id) != favourites.end()}}));
    return JSON::object({{"photos", JSON(std::move(photos))}});
}

JSON jsonTexts(const Texts& texts) { return JSON::strings(texts); }

TEST(RemovedTileRepair, ALayoutWhosePhotosAreAllPresentOnlyGetsItsPinsRewritten)
{
    const JSON manifest = manifestOf({"a", "b", "c", "spare"});
    const struct {
        const char* name;
        JSON layout;
        JSON pins;  // "pinned_ids" after the repair
    } cases[] = {
        {"pins of gone photos and of photos on no tile go, the rest sorted",
         JSON::object({{"id", "r1"}, {"tiles", tilesOf({"c", "a", "b"})}, {"excluded", JSON::array({"z"})},
                       {"pinned_ids", JSON::array({"c", "gone", "spare", 7, "a"})}, {"palette", "white"}}),
         jsonTexts({"a", "c"})},
        {"no pins", JSON::object({{"tiles", tilesOf({"a"})}}), JSON::array()},
        {"pins of another kind", JSON::object({{"tiles", tilesOf({"a"})}, {"pinned_ids", "a"}}), JSON::array()},
        {"no tiles", JSON::object({{"id", "r1"}, {"pinned_ids", JSON::array({"a"})}}), JSON::array()},
    };
    for (const auto& c : cases) {
        JSON expected = c.layout;
        expected.set("pinned_ids", c.pins);
        EXPECT_EQ(StudioActions::repairRemovedTiles(c.layout, manifest), expected) << c.name;
    }
    // Nothing to repair and nothing to repair with.
    EXPECT_EQ(StudioActions::repairRemovedTiles(JSON::object({{"id", "r1"}}), JSON::object()),
              JSON::object({{"id", "r1"}, {"pinned_ids", JSON::array()}}));
}

TEST(RemovedTileRepair, GoneTilesGetTheAutomaticChoiceInOrderOrAreDropped)
{
    const struct {
        const char* name;
        JSON manifest;
        JSON layout;
        JSON tiles;     // the tiles' ids after the repair
        JSON excluded;
        JSON pins;
    } cases[] = {
        {"two spares for two gone tiles", manifestOf({"a", "c", "x", "y"}),
         JSON::object({{"tiles", tilesOf({"a", "b", "c", "d"})}, {"pinned_ids", JSON::array({"a", "b"})}}),
         tilesOf({"a", "x", "c", "y"}), jsonTexts({"b", "d"}), jsonTexts({"a"})},
        {"a favourite goes first", manifestOf({"a", "c", "x", "y"}, {"y"}),
         JSON::object({{"tiles", tilesOf({"a", "b", "c", "d"})}}), tilesOf({"a", "y", "c", "x"}),
         jsonTexts({"b", "d"}), JSON::array()},
        {"one spare: the lower tile gets it, the other is dropped", manifestOf({"a", "c", "x"}),
         JSON::object({{"tiles", tilesOf({"a", "b", "c", "d"})}, {"excluded", JSON::array({"e"})}}),
         tilesOf({"a", "x", "c"}), jsonTexts({"b", "d", "e"}), JSON::array()},
        {"no spare: both dropped, later tiles move down", manifestOf({"a", "c"}),
         JSON::object({{"tiles", tilesOf({"b", "d", "a", "c"})}}), tilesOf({"a", "c"}), jsonTexts({"b", "d"}),
         JSON::array()},
        {"an excluded photo is no spare", manifestOf({"a", "x"}),
         JSON::object({{"tiles", tilesOf({"a", "b"})}, {"excluded", JSON::array({"x"})}}), tilesOf({"a"}),
         jsonTexts({"b", "x"}), JSON::array()},
        {"a tile without a text id counts as the empty id", manifestOf({"a", "x"}),
         JSON::object({{"tiles", tilesOf({"a", JSON()})}}), tilesOf({"a", "x"}), jsonTexts({""}), JSON::array()},
    };
    for (const auto& c : cases) {
        const JSON repaired = StudioActions::repairRemovedTiles(c.layout, c.manifest);
        JSON::Array ids;
        for (const JSON& tile : *repaired["tiles"]->asArray())
            ids.push_back(*tile["id"]);
        JSON::Array expectedIDs;
        for (const JSON& tile : *c.tiles.asArray())
            expectedIDs.push_back(*tile["id"]);
        EXPECT_EQ(JSON(ids), JSON(expectedIDs)) << c.name;
        EXPECT_EQ(repaired["excluded"], c.excluded) << c.name;
        EXPECT_EQ(repaired["pinned_ids"], c.pins) << c.name;
    }
}

TEST(FilteredLayout, ALayoutWithEveryPhotoIsMadeCurrentUnchangedWithoutARender)
{
    RemovalProject project;
    JSON layout = project.store().layout("r0");
    // Members the repair would rewrite stay as they were in what becomes current.
    layout.set("pinned_ids", JSON::array({"photo-99", tileIDs(layout).at(0)}));
    layout.set("parent", "r-1");
    const JSON bare = JSON::object({{"id", "q"}});
    const struct {
        const char* name;
        JSON layout;
        JSON manifest;
    } cases[] = {
        {"every photo present", layout, project.manifest()},
        {"no tiles and no photos", bare, JSON::object()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(project.actions.openFilteredLayout(c.layout, c.manifest, "run-9", "p"), c.layout) << c.name;
        EXPECT_EQ(testing::readText(project.root() / "output" / "current.json"), c.layout.pythonFileText()) << c.name;
        EXPECT_FALSE(fs::exists(project.root() / "output" / "run-9")) << c.name;
    }
}

TEST(FilteredLayout, RepairedTilesAreRenderedAsTheRunWithTheGivenParent)
{
    RemovalProject project;
    JSON layout = project.current();
    const Texts before = tileIDs(layout);
    ASSERT_EQ(before.size(), 20u);
    layout.set("palette", "white");
    layout.set("density", "dense");

    const struct {
        const char* name;
        Texts gone;       // photos of the tiles at 2 and 5, and spares taken away too
        JSON parent;
        bool withDensity;
        Texts tiles;      // what the tiles show afterwards
        Texts excluded;
    } cases[] = {
        {"two spares", {before[2], before[5], "photo-20", "photo-23"}, "r0", true,
         [&] {
             Texts t = before;
             t[2] = "photo-22";  // the higher score
             t[5] = "photo-21";
             return t;
         }(),
         {before[2], before[5]}},
        {"one spare", {before[2], before[5], "photo-20", "photo-21", "photo-22"}, JSON(7), false,
         [&] {
             Texts t = before;
             t[2] = "photo-23";
             t.erase(t.begin() + 5);
             return t;
         }(),
         {before[2], before[5]}},
    };
    for (const auto& c : cases) {
        JSON given = layout;
        if (!c.withDensity)
            given.remove("density");
        const std::string run = std::string("run-") + (c.withDensity ? "a" : "b");
        const JSON result = project.actions.openFilteredLayout(given, project.manifestWithout(c.gone), run, c.parent);

        EXPECT_EQ(tileIDs(result), c.tiles) << c.name;
        Texts excluded = c.excluded;
        std::sort(excluded.begin(), excluded.end());
        EXPECT_EQ(result["excluded"], JSON::strings(excluded)) << c.name;
        EXPECT_EQ(result["id"], JSON(run)) << c.name;
        EXPECT_EQ(result["parent"], c.parent) << c.name;
        EXPECT_EQ(result["density"], JSON(c.withDensity ? "dense" : "balanced")) << c.name;
        EXPECT_EQ(result["palette"], JSON("white")) << c.name;  // the given layout's look
        EXPECT_EQ(project.store().layout(run), result) << c.name;
        EXPECT_EQ(project.current(), result) << c.name;
        EXPECT_TRUE(fs::is_regular_file(project.root() / "output" / run / "preview.jpg")) << c.name;
    }
}

TEST(FilteredLayout, AFailedRenderLeavesTheCurrentLayout)
{
    RemovalProject project;
    const JSON layout = project.current();
    const auto current = testing::readText(project.root() / "output" / "current.json");
    // The tile's replacement (photo-20, the one favourite among the spares) cannot be drawn.
    fs::remove(project.root() / "data" / "tiles" / "photo-20.jpg");
    EXPECT_ANY_THROW((void)project.actions.openFilteredLayout(layout, project.manifestWithout({tileIDs(layout).at(0)}),
                                                              "run-1", "r0"));
    EXPECT_EQ(testing::readText(project.root() / "output" / "current.json"), current);
}

}  // namespace
}  // namespace rirazovar
