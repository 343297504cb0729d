#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/engine/composition/studio_actions_fixture.h"
#include "tests/support/engine_errors.h"

namespace rirazovar {
namespace {

using testing::engineErrorOf;
using testing::tileIDs;
using Texts = std::vector<std::string>;

const std::string invalidTile = "Invalid tile.";
const std::string noUnused = "No unused photos left. Expand the sample to add more choices.";
const std::string notAvailable = "Replacement must be an unused, available photo.";
const std::string nothingNew = "Choose photos that are not in the mosaic yet.";
const std::string allPinned = "Every tile holds a photo you chose. Remove a few from the mosaic first.";

JSON photo(const std::string& id, const std::string& year, JSON favorite = false, double score = 0.5)
{
    return JSON::object({{"id", id}, {"date", year + "-06-01T10:00:00"}, {"favorite", std::move(favorite)},
                         {"score", score}});
}

JSON replacementManifest(std::vector<JSON> photos) { return JSON::object({{"photos", JSON(JSON::Array(std::move(photos)))}}); }

// A layout of one row of 10-pixel tiles showing these ids, with the lists given.
JSON replacementLayout(const Texts& ids, const Texts& excluded = {}, const Texts& pinned = {})
{
    JSON::Array tiles;
    for (std::size_t i = 0; i < ids.size(); ++i)
        tiles.push_back(JSON::object({{"x", static_cast<std::int64_t>(i) * 12}, {"y", 0}, {"w", 10}, {"h", 10},
                                      {"id", ids[i]}}));
    return JSON::object({{"id", "r0"}, {"tiles", JSON(std::move(tiles))}, {"excluded", JSON::strings(excluded)},
                         {"pinned_ids", JSON::strings(pinned)}, {"palette", "ivory"}});
}

// The photos of a year, tiles of the mosaic: "<prefix>1" … "<prefix>n".
std::vector<JSON> yearPhotos(const std::string& prefix, const std::string& year, int count, double score = 0.5)
{
    std::vector<JSON> photos;
    for (int i = 1; i <= count; ++i)
        photos.push_back(photo(prefix + std::to_string(i), year, false, score));
    return photos;
}

Texts replacementIdsOf(const std::vector<JSON>& photos)
{
    Texts ids;
    for (const JSON& p : photos)
        ids.push_back(*p["id"]->asString());
    return ids;
}

JSON tileAt(const JSON& layout, std::size_t index) { return (*layout["tiles"]->asArray())[index]; }

std::string replaced(const JSON& layout, const JSON& manifest, std::int64_t slot)
{
    return tileIDs(StudioActions::replaceLayout(layout, manifest, JSON(slot), std::nullopt)).at(static_cast<std::size_t>(slot));
}

TEST(TileReplacement, TheAutomaticChoiceTakesFavouritesThenTheLeastShownYearThenScoreThenID)
{
    // The mosaic: ten photos of 2019, two of 2021 and one of 2023.
    std::vector<JSON> shown = yearPhotos("a", "2019", 10);
    for (const JSON& p : yearPhotos("b", "2021", 2))
        shown.push_back(p);
    shown.push_back(photo("c1", "2023"));
    const JSON layout = replacementLayout(replacementIdsOf(shown));

    const struct {
        const char* label;
        std::vector<JSON> unused;
        const char* chosen;
    } cases[] = {
        {"a favourite before a higher score and a rarer year",
         {photo("p1", "2025", false, 0.9), photo("p2", "2019", true, 0.1)}, "p2"},
        {"a number as favourite is judged by its truthiness",
         {photo("p1", "2025", 0, 0.9), photo("p2", "2019", 1, 0.1)}, "p2"},
        {"of two favourites the year the mosaic shows less, whatever the score",
         {photo("p1", "2019", true, 0.9), photo("p2", "2021", true, 0.2)}, "p2"},
        {"a year no tile shows counts 0",
         {photo("p1", "2023", false, 0.9), photo("p2", "1999", false, 0.1)}, "p2"},
        {"equal years: the higher score", {photo("p1", "2021", false, 0.3), photo("p2", "2021", false, 0.6)}, "p2"},
        {"a missing score counts 0",
         {JSON::object({{"id", "p1"}, {"date", "2021-01-01"}}), photo("p2", "2021", false, 0.01)}, "p2"},
        {"all else equal: the smaller id, wherever it is listed",
         {photo("p9", "2021"), photo("p10", "2021"), photo("p2", "2021")}, "p10"},
        {"a photo without a date is of the empty year",
         {photo("p1", "2023", false, 0.9), JSON::object({{"id", "p2"}})}, "p2"},
        {"the excluded and the uploads waiting for approval are never chosen",
         {photo("x1", "1999", true, 0.9),
          photo("u1", "1998", true, 0.9).merging(JSON::object({{"source_kind", "upload"}, {"upload_status", "staged"}})),
          photo("u2", "2021", false, 0.1).merging(JSON::object({{"source_kind", "upload"}, {"upload_status", "approved"}}))},
         "u2"},
    };
    for (const auto& c : cases) {
        std::vector<JSON> photos = shown;
        photos.insert(photos.end(), c.unused.begin(), c.unused.end());
        JSON excluding = layout;
        excluding.set("excluded", JSON::array({"x1"}));
        EXPECT_EQ(replaced(excluding, replacementManifest(photos), 0), c.chosen) << c.label;
    }
}

TEST(TileReplacement, YearsAreCountedOverEveryTileAndByCharacters)
{
    // A tile whose photo is not in the manifest counts under the empty year, like a photo without a date.
    const JSON layout = replacementLayout({"a1", "gone1", "gone2"});
    JSON manifest = replacementManifest({photo("a1", "2019"), JSON::object({{"id", "p1"}}), photo("p2", "2019", false, 0.1)});
    EXPECT_EQ(replaced(layout, manifest, 0), "p2");
    // The year is the first four characters: "é" written as e and a combining accent is one.
    // Read by bytes, all three would be of the year "éx" and the score would choose p2.
    manifest = replacementManifest({photo("a1", "e\u0301xyz"), photo("p1", "e\u0301xy", false, 0.1),
                           JSON::object({{"id", "p2"}, {"date", "e\u0301xyzw"}, {"score", 0.9}})});
    EXPECT_EQ(replaced(replacementLayout({"a1"}), manifest, 0), "p1");
}

TEST(TileReplacement, TheSlotIsAWholeDecimalNumberBelowTheTileCount)
{
    const JSON layout = replacementLayout({"a1", "a2", "a3", "a4", "a5"});
    const JSON manifest = replacementManifest({photo("a1", "2001"), photo("a2", "2001"), photo("a3", "2001"),
                                      photo("a4", "2001"), photo("a5", "2001"), photo("new", "2001")});
    const struct {
        std::optional<JSON> slot;
        std::optional<std::size_t> tile;
    } cases[] = {
        {JSON::number("3"), 3},
        {JSON::number("+3"), 3},
        {JSON::number("-0"), 0},
        {JSON::number("04"), 4},
        {JSON::number("3.0"), std::nullopt},
        {JSON::number("1e1"), std::nullopt},
        {JSON::number("3e0"), std::nullopt},
        {JSON("3"), std::nullopt},
        {JSON(true), std::nullopt},
        {JSON(), std::nullopt},
        {std::nullopt, std::nullopt},
        {JSON::number("-1"), std::nullopt},
        {JSON::number("5"), std::nullopt},
        {JSON::number("18446744073709551619"), std::nullopt},
        {JSON::number("-9223372036854775808"), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string label = c.slot ? c.slot->pythonCanonicalText() : "(none)";
        if (!c.tile) {
            EXPECT_EQ(engineErrorOf([&] { (void)StudioActions::replaceLayout(layout, manifest, c.slot, "new"); }),
                      invalidTile)
                << label;
            continue;
        }
        Texts expected = tileIDs(layout);
        expected[*c.tile] = "new";
        EXPECT_EQ(tileIDs(StudioActions::replaceLayout(layout, manifest, c.slot, "new")), expected) << label;
    }
    // Without tiles every slot is invalid, also when no photo is left.
    for (const JSON& bare : {JSON::object(), JSON::object({{"tiles", "none"}})})
        EXPECT_EQ(engineErrorOf([&] { (void)StudioActions::replaceLayout(bare, replacementManifest({}), JSON(0), std::nullopt); }),
                  invalidTile);
}

TEST(TileReplacement, ANamedReplacementMustBeAPhotoOnNoTile)
{
    JSON manifest = replacementManifest({photo("a1", "2001"), photo("a2", "2001"), photo("x1", "2001"),
                                photo("u1", "2001").merging(JSON::object({{"source_kind", "upload"},
                                                                          {"upload_status", "later"}}))});
    const JSON layout = replacementLayout({"a1", "a2"}, {"x1", "u0"});
    const struct {
        std::optional<std::string> replacement;
        std::string outcome;  // the tile's new photo, or the refusal
    } cases[] = {
        {"a2", notAvailable},        // on another tile
        {"a1", notAvailable},        // the tile's own photo
        {"nowhere", notAvailable},   // not in the manifest
        {"x1", "x1"},                // excluded, yet the user may name it
        {"u1", "u1"},                // an upload waiting for approval, yet the user may name it
        {"", "u1"},                  // the empty text asks for the automatic choice: x1 is excluded
        {std::nullopt, "u1"},
    };
    for (const auto& c : cases) {
        const std::string label = c.replacement.value_or("(none)");
        std::string outcome;
        const std::string refusal = engineErrorOf([&] {
            // Automatically only the upload is left, and only when it is approved.
            JSON approved = manifest;
            if (!c.replacement || c.replacement->empty())
                approved = replacementManifest({photo("a1", "2001"), photo("a2", "2001"), photo("x1", "2001"),
                                       photo("u1", "2001").merging(JSON::object({{"source_kind", "upload"}}))});
            outcome = tileIDs(StudioActions::replaceLayout(layout, approved, JSON(0), c.replacement)).at(0);
        });
        EXPECT_EQ(refusal == "(no error)" ? outcome : refusal, c.outcome) << label;
    }
    // With the named photo excluded and the upload still waiting, nothing is left automatically.
    EXPECT_EQ(engineErrorOf([&] { (void)StudioActions::replaceLayout(layout, manifest, JSON(0), std::nullopt); }),
              noUnused);
    EXPECT_EQ(engineErrorOf([&] { (void)StudioActions::replaceLayout(layout, manifest, JSON(0), ""); }), noUnused);

    // When every photo is on a tile, naming one gives the message of no unused photos.
    manifest = replacementManifest({photo("a1", "2001"), photo("a2", "2001")});
    for (const std::string name : {"a1", "a2", "nowhere"})
        EXPECT_EQ(engineErrorOf([&] { (void)StudioActions::replaceLayout(layout, manifest, JSON(1), name); }), noUnused)
            << name;
}

TEST(TileReplacement, TheOldPhotoIsExcludedAndTheNewOnePinnedBothSortedOnce)
{
    const JSON manifest = replacementManifest({photo("a1", "2001"), photo("a2", "2001"), photo("a3", "2001"),
                                      photo("new", "2001"), photo("x1", "2001")});
    JSON layout = replacementLayout({"a2", "a1", "a3"}, {"x1", "b", "x1", "a"}, {"z", "a1", "new", "a1"});
    layout.set("excluded", JSON::array({"x1", "b", 7, "new", "x1", "a"}));
    const JSON result = StudioActions::replaceLayout(layout, manifest, JSON(1), "new");

    EXPECT_EQ(tileIDs(result), (Texts{"a2", "new", "a3"}));
    // The displaced photo is excluded even though it was pinned; the new one is no longer excluded.
    EXPECT_EQ(result["excluded"], JSON::array({"a", "a1", "b", "x1"}));
    EXPECT_EQ(result["pinned_ids"], JSON::array({"new", "z"}));
    // Every other member and tile is unchanged, in place.
    EXPECT_EQ(result.keys(), layout.keys());
    EXPECT_EQ(result["palette"], layout["palette"]);
    EXPECT_EQ(tileAt(result, 0), tileAt(layout, 0));
    EXPECT_EQ(tileAt(result, 2), tileAt(layout, 2));
    EXPECT_EQ(tileAt(result, 1).keys(), (Texts{"x", "y", "w", "h", "id"}));

    // Members that were missing are appended.
    JSON bare = JSON::object({{"tiles", layout["tiles"].value()}});
    const JSON appended = StudioActions::replaceLayout(bare, manifest, JSON(0), "new");
    EXPECT_EQ(appended.keys(), (Texts{"tiles", "excluded", "pinned_ids"}));
    EXPECT_EQ(appended["excluded"], JSON::array({"a2"}));
    EXPECT_EQ(appended["pinned_ids"], JSON::array({"new"}));

    // A tile without a text id: the empty id is excluded and unpinned.
    JSON::Array tiles(layout["tiles"]->asArray()->begin(), layout["tiles"]->asArray()->end());
    tiles[2].set("id", 42);
    layout.set("tiles", JSON(tiles));
    layout.set("pinned_ids", JSON::array({"", "a1"}));
    const JSON nameless = StudioActions::replaceLayout(layout, manifest, JSON(2), "new");
    EXPECT_EQ(nameless["excluded"], JSON::array({"", "a", "b", "x1"}));
    EXPECT_EQ(nameless["pinned_ids"], JSON::array({"a1", "new"}));
    // The photo a non-text id stood for is no photo: "a3" is unused and may be named.
    EXPECT_EQ(tileIDs(StudioActions::replaceLayout(layout, manifest, JSON(2), "a3")).at(2), "a3");
}

// --- Chosen photos taking tiles ---

TEST(PhotoAdding, TheTileThatGivesWayIsAnUnpinnedNonFavouriteOfTheMostShownYearWithTheLowestScore)
{
    const struct {
        const char* label;
        std::vector<JSON> tiles;  // the photos on the tiles, in order
        Texts pinned;
        std::size_t givesWay;
    } cases[] = {
        {"a favourite never gives way while a non-favourite can",
         {photo("f", "2001", true, 0.0), photo("n", "2002", false, 1.0)}, {}, 1},
        {"the year the mosaic shows most, whatever the score",
         {photo("a", "2003", false, 0.1), photo("b", "2001", false, 0.9), photo("c", "2001", false, 0.9),
          photo("d", "2002", false, 0.9)},
         {}, 1},
        {"equal years: the lower score",
         {photo("a", "2001", false, 0.9), photo("b", "2001", false, 0.4), photo("c", "2001", false, 0.6)}, {}, 1},
        {"all else equal: the earlier tile", {photo("a", "2001"), photo("b", "2001"), photo("c", "2001")}, {}, 0},
        {"pinned tiles never give way",
         {photo("a", "2001", false, 0.1), photo("b", "2002", true, 0.9)}, {"a"}, 1},
        {"of favourites only, the same order",
         {photo("a", "2001", true, 0.9), photo("b", "2001", true, 0.2), photo("c", "2002", true, 0.1)}, {}, 1},
    };
    for (const auto& c : cases) {
        std::vector<JSON> photos = c.tiles;
        photos.push_back(photo("new", "2010", true, 1.0));
        const JSON result =
            StudioActions::addLayout(replacementLayout(replacementIdsOf(c.tiles), {}, c.pinned), replacementManifest(photos), {"new"});
        Texts expected = replacementIdsOf(c.tiles);
        expected[c.givesWay] = "new";
        EXPECT_EQ(tileIDs(result), expected) << c.label;
    }

    // A year with 40 tiles gives way before one with 3, even from a higher score.
    std::vector<JSON> photos = yearPhotos("a", "2001", 3, 0.1);
    for (const JSON& p : yearPhotos("b", "2002", 40, 0.9))
        photos.push_back(p);
    const Texts shown = replacementIdsOf(photos);
    photos.push_back(photo("new", "2010"));
    EXPECT_EQ(tileIDs(StudioActions::addLayout(replacementLayout(shown), replacementManifest(photos), {"new"})).at(3), "new");

    // Tiles whose photo left the manifest are non-favourites of the empty year: two of them make it
    // the year the mosaic shows most.
    photos = {photo("a", "2001", false, 0.0), photo("b", "2002", false, 0.0), photo("new", "2010")};
    EXPECT_EQ(tileIDs(StudioActions::addLayout(replacementLayout({"a", "gone1", "gone2", "b"}), replacementManifest(photos), {"new"})),
              (Texts{"a", "new", "gone2", "b"}));
}

TEST(PhotoAdding, YearCountsAreTakenAnewBeforeEachPlacement)
{
    // Three tiles of 2001, two of 2002. The first photo displaces a 2001 tile; then both years show
    // two and the lower score decides, which is the 2002 tile.
    std::vector<JSON> photos = {photo("a1", "2001", false, 0.5), photo("a2", "2001", false, 0.6),
                                photo("a3", "2001", false, 0.7), photo("b1", "2002", false, 0.9),
                                photo("b2", "2002", false, 0.55), photo("n1", "2010"), photo("n2", "2010")};
    const JSON result = StudioActions::addLayout(replacementLayout({"a1", "a2", "a3", "b1", "b2"}), replacementManifest(photos),
                                                 {"n1", "n2"});
    EXPECT_EQ(tileIDs(result), (Texts{"n1", "a2", "a3", "b1", "n2"}));
    EXPECT_EQ(result["pinned_ids"], JSON::array({"n1", "n2"}));
}

TEST(PhotoAdding, ExcludedEndsAsBeforeWithoutTheAddedPhotos)
{
    const JSON manifest = replacementManifest({photo("a1", "2001", false, 0.1), photo("a2", "2001", false, 0.9),
                                      photo("x1", "2005"), photo("x2", "2005"), photo("n1", "2010")});
    const JSON result = StudioActions::addLayout(replacementLayout({"a1", "a2"}, {"x2", "x1", "x2"}, {"a2"}), manifest,
                                                 {"x1", "a2", "unknown", "x1-not-there"});
    // x1 was excluded and is now added; the displaced a1 does not stay excluded.
    EXPECT_EQ(tileIDs(result), (Texts{"x1", "a2"}));
    EXPECT_EQ(result["excluded"], JSON::array({"x2"}));
    EXPECT_EQ(result["pinned_ids"], JSON::array({"a2", "x1"}));
}

TEST(PhotoAdding, RefusalsWhenNothingIsFreshWhenEveryTileIsPinnedAndForARepeatedID)
{
    const JSON manifest = replacementManifest({photo("a1", "2001"), photo("a2", "2001"), photo("n1", "2010"),
                                      photo("n2", "2010")});
    const JSON layout = replacementLayout({"a1", "a2"}, {}, {"a1"});
    const struct {
        const char* label;
        JSON layout;
        Texts ids;
        std::string message;
    } cases[] = {
        {"no ids", layout, {}, nothingNew},
        {"only photos on tiles and unknown ids", layout, {"a1", "a2", "zz"}, nothingNew},
        {"every tile pinned", replacementLayout({"a1", "a2"}, {}, {"a1", "a2"}), {"n1"}, allPinned},
        {"the second photo finds the one open tile pinned by the first", layout, {"n1", "n2"}, allPinned},
        {"a repeated id is on a tile at its second placement", replacementLayout({"a1", "a2"}), {"n1", "n1"}, notAvailable},
        // The first n1 displaces a tile whose photo is not in the manifest, so every photo is on a tile.
        {"a repeated id when no photo is left off the mosaic",
         replacementLayout({"gone1", "gone2", "a1", "a2", "n2"}), {"n1", "n1"}, noUnused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)StudioActions::addLayout(c.layout, manifest, c.ids); }), c.message)
            << c.label;
}

}  // namespace
}  // namespace rirazovar
