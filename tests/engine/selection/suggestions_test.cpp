// The replacement suggestions of SuggestionIndex: the ranking on injected vectors, and the pages
// answered over a project's previews.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/imaging/image_files.h"
#include "engine/selection/suggestion_index.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using Vector = SuggestionIndex::Vector;

// A vector whose first two components are x and y, the rest 0: distances are plane distances.
Vector point(float x, float y = 0)
{
    Vector v(768, 0.0F);
    v[0] = x;
    v[1] = y;
    return v;
}

JSON tile(const std::string& id, std::int64_t slot) { return JSON::object({{"id", id}, {"slot", JSON::fromInt(slot)}}); }

JSON suggestedPhoto(const std::string& id, double score = 0.5, bool favourite = false)
{
    return JSON::object({{"id", id}, {"favorite", favourite}, {"score", JSON::fromDouble(score)}});
}

std::vector<std::string> idsOf(const std::vector<JSON>& items)
{
    std::vector<std::string> ids;
    for (const JSON& item : items)
        ids.push_back(*item["id"]->asString());
    return ids;
}

TEST(Suggestions, OneTileHasNoRepeat)
{
    const auto items = SuggestionIndex::rank(std::vector{suggestedPhoto("a")}, std::vector{tile("a", 3)},
                                             std::vector<Vector>{point(0)}, point(0.5F), {}, "repeated");
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0], JSON::parse(R"({"id": "a", "slot": 3, "similar_id": null, "similar_photos": [],
        "similar_count": 0, "reason": "No close visual repeat found", "favorite": false, "kept": false,
        "distance": 0.5})"));
    EXPECT_TRUE(SuggestionIndex::rank({}, {}, {}, point(0), {}, "repeated").empty());
}

TEST(Suggestions, RepeatedModeRanksCloseTilesFirst)
{
    const testing::ShippedCatalogue english("en");
    // a and b are 0.3 apart, c is 0.6 from b, d far off; b is a favourite, c is pinned.
    const std::vector<JSON> photos = {suggestedPhoto("a", 0.7), suggestedPhoto("b", 0.5, true), suggestedPhoto("c", 0.2), suggestedPhoto("d")};
    const std::vector<JSON> tiles = {tile("a", 0), tile("b", 1), tile("c", 2), tile("d", 5)};
    const std::vector<Vector> vectors = {point(0), point(0.3F), point(0.9F), point(10)};
    const auto items = SuggestionIndex::rank(photos, tiles, vectors, point(0.25F, 0.1F), std::vector<std::string>{"c"}, "repeated");
    // Scores: a 0.7 + 0.04 = 0.74; b 0.7 + 0.08 − 0.15 = 0.63; c 0.4 + 0.04 − 0.15 = 0.29; d 0.
    EXPECT_EQ(idsOf(items), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(items[1], JSON::parse(R"({"id": "b", "slot": 1, "similar_id": "a", "similar_photos": [
        {"id": "a", "slot": 0, "favorite": false, "kept": false},
        {"id": "c", "slot": 2, "favorite": false, "kept": true}],
        "similar_count": 2, "reason": "Looks similar to 2 other mosaic photos", "favorite": true, "kept": true,
        "distance": 0.1118})")
        .merging(JSON::object({{"kept", false}})));
    EXPECT_EQ(items[0]["reason"], JSON("Looks similar to 1 other mosaic photo"));
    EXPECT_EQ(items[3]["similar_id"], JSON("c"));
}

TEST(Suggestions, CloseTilesCountAtMostSix)
{
    std::vector<JSON> tiles;
    std::vector<Vector> vectors;
    for (int i = 0; i < 9; ++i) {
        tiles.push_back(tile("t" + std::to_string(i), i));
        vectors.push_back(point(0.0625F * static_cast<float>(i)));  // exact in 32 bits
    }
    const auto items = SuggestionIndex::rank({}, tiles, vectors, point(0), {}, "repeated");
    for (const JSON& item : items)
        EXPECT_EQ(item["similar_count"], JSON::fromInt(8));
    // Every tile is 0.0625 from its nearest: 0.9375 + 0.24 for all, so the ids decide.
    EXPECT_EQ(idsOf(items), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"}));
}

TEST(Suggestions, TiesGoToTheLowerPhotoScoreThenTheLowerID)
{
    const std::vector<JSON> photos = {suggestedPhoto("b", 0.9), suggestedPhoto("a", 0.9), suggestedPhoto("c", 0.1), suggestedPhoto("b", 0.3)};
    const std::vector<JSON> tiles = {tile("a", 0), tile("b", 1), tile("c", 2)};
    // Three corners of an equilateral triangle: equal scores everywhere.
    const std::vector<Vector> vectors = {point(0, 0), point(0.5F, 0), point(0.25F, 0.4330127F)};
    const auto items = SuggestionIndex::rank(photos, tiles, vectors, point(0), {}, "repeated");
    // The later record of "b" (score 0.3) counts.
    EXPECT_EQ(idsOf(items), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(Suggestions, SimilarModeOrdersByDistanceToTheIncomingPhoto)
{
    const std::vector<JSON> tiles = {tile("a", 0), tile("b", 1), tile("c", 2)};
    const std::vector<Vector> vectors = {point(3), point(1.00004F), point(1.00002F)};
    const auto items = SuggestionIndex::rank({}, tiles, vectors, point(0), {}, "similar");
    EXPECT_EQ(idsOf(items), (std::vector<std::string>{"c", "b", "a"}));  // unrounded distances decide
    for (const JSON& item : items)
        EXPECT_EQ(item["reason"], JSON("Visually closest to your incoming photo"));
    EXPECT_EQ(items[0]["distance"], JSON::fromDouble(1.0));
}

// A project whose previews are red, green and blue in turn; tile ids t0…, the incoming photo "new".
struct SuggestionsProject {
    testing::TemporaryFolder folder;
    std::filesystem::path data = folder / "data";
    JSON manifest = JSON::object({{"photos", JSON::array()}});
    JSON layout = JSON::object({{"id", "run-1"}, {"tiles", JSON::array()}, {"pinned_ids", JSON::array({"t1", 5})}});

    explicit SuggestionsProject(int tiles)
    {
        JSON::Array photos;
        JSON::Array placed;
        for (int i = 0; i <= tiles; ++i) {
            const std::string id = i == tiles ? "new" : "t" + std::to_string(i);
            const std::array<std::uint8_t, 3> colours[] = {{200, 30, 30}, {30, 160, 40}, {40, 50, 220}};
            ImageFiles::save(PillowImage(90, 60, colours[i % 3]), data / "previews" / (id + ".jpg"));
            photos.push_back(suggestedPhoto(id));
            if (i < tiles)
                placed.push_back(JSON::object({{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}, {"id", id}}));
        }
        manifest.set("photos", JSON(photos));
        layout.set("tiles", JSON(placed));
    }
};

TEST(Suggestions, RefusesUnknownModesAndUsedPhotos)
{
    const SuggestionsProject project(2);
    SuggestionIndex index(project.data);
    const struct {
        const char* incoming;
        const char* mode;
        const char* error;
    } cases[] = {
        {"new", "Repeated", "Choose repeated moments or similar photos."},
        {"t0", "repeated", "Choose an unused incoming photograph."},
        {"unknown", "similar", "Choose an unused incoming photograph."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::engineErrorOf([&] { (void)index.suggestions(project.manifest, project.layout, c.incoming, c.mode, 0); }),
                  c.error)
            << c.incoming << " " << c.mode;
}

TEST(Suggestions, AnswersWithTheJobStatusThenPagesOfTheRanking)
{
    const SuggestionsProject project(8);
    SuggestionIndex index(project.data);
    const JSON first = index.suggestions(project.manifest, project.layout, "new", "repeated", 0);
    EXPECT_EQ(first, JSON::parse(R"({"layout_id": "run-1", "incoming_id": "new", "mode": "repeated",
        "index": {"busy": true, "done": 0, "total": 9, "error": null}, "items": [], "total": 0, "offset": 0})")
                         .merging(JSON::object({{"index", *first["index"]}})));
    EXPECT_EQ(first["index"]->find("busy")->asBool(), true);
    index.waitUntilIdle(60);

    const JSON page1 = index.suggestions(project.manifest, project.layout, "new", "repeated", 0);
    const JSON page2 = index.suggestions(project.manifest, project.layout, "new", "repeated", 6);
    EXPECT_EQ(page1.keys(), (std::vector<std::string>{"layout_id", "incoming_id", "mode", "index", "items", "total",
                                                      "offset", "analysed"}));
    EXPECT_EQ(page1["items"]->asArray()->size(), 6U);
    EXPECT_EQ(page2["items"]->asArray()->size(), 2U);
    EXPECT_EQ(page1["total"], JSON::fromInt(8));
    EXPECT_EQ(page2["total"], JSON::fromInt(8));
    EXPECT_EQ(page1["analysed"], JSON::fromInt(8));
    const JSON past = index.suggestions(project.manifest, project.layout, "new", "similar", 8);
    EXPECT_TRUE(past["items"]->asArray()->empty());
    const JSON negative = index.suggestions(project.manifest, project.layout, "new", "similar", -3);
    EXPECT_EQ(negative["items"]->asArray()->size(), 6U);
    EXPECT_EQ(negative["offset"], JSON::fromInt(-3));

    // Colours repeat every third preview: t0 and t1 have two identical others, t1 is kept.
    const JSON& top = (*page1["items"]->asArray())[0];
    EXPECT_EQ(top["similar_count"], JSON::fromInt(2));
    for (const JSON& item : *page1["items"]->asArray())
        EXPECT_EQ(item["kept"], JSON(item["id"] == JSON("t1")));
}

TEST(Suggestions, AnIncomingPhotoWithoutVectorIsAnError)
{
    SuggestionsProject project(2);
    std::filesystem::remove(project.data / "previews" / "new.jpg");
    SuggestionIndex index(project.data);
    (void)index.suggestions(project.manifest, project.layout, "new", "similar", 0);
    index.waitUntilIdle(60);
    const JSON answer = index.suggestions(project.manifest, project.layout, "new", "similar", 0);
    EXPECT_EQ(answer["error"], JSON("This photo could not be analysed. Choose a mosaic tile manually."));
    EXPECT_EQ(answer["total"], JSON::fromInt(0));
    EXPECT_EQ(answer.keys().back(), "error");
}

}  // namespace
}  // namespace rirazovar
