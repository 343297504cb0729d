#include "engine/composition/photo_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/engine/composition/photo_pool_fixture.h"
#include "tests/engine/composition/studio_actions_fixture.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::PoolProject;
using testing::StudioProject;
using Texts = std::vector<std::string>;
using IDs = std::set<std::string>;

// The cells of a layout's tiles, without their photos.
std::vector<std::string> cells(const JSON& layout)
{
    std::vector<std::string> cells;
    for (const JSON& tile : arrayMember(layout, "tiles")) {
        std::string cell;
        for (const char* key : {"x", "y", "w", "h"})
            cell += tile[key]->numberText().value_or("?") + " ";
        cells.push_back(cell);
    }
    return cells;
}

// The message a call fails with: an EngineError's bare, any other failure's text after "other: ",
// or "(no error)".
template <typename Call>
std::string failureOf(Call call)
{
    try {
        call();
    } catch (const EngineError& error) {
        return error.message;
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "(no error)";
}

TEST(PhotoPool, TheNumbersOfAnImport)
{
    const struct {
        std::int64_t target, excluded, limit;
    } limits[] = {
        {240, 5, 329},    // ceil(324.0) + 5
        {241, 5, 331},    // ceil(325.35) + 5
        {2000, 0, 2500},  // 2700 cut to the cap
        {1500, 0, 2026},  // 1500 × 1.35 lies a little above 2025
        {1500, 7, 2033},
        {1851, 0, 2499},  // ceil(2498.85)
        {1851, 2, 2500},
        {20, 0, 27},
    };
    for (const auto& c : limits)
        EXPECT_EQ(PhotoPool::importLimit(c.target, c.excluded), c.limit) << c.target << " tiles, " << c.excluded
                                                                          << " excluded";

    const struct {
        std::int64_t target, margin;
    } margins[] = {{240, 60}, {241, 60}, {399, 99}, {400, 100}, {1000, 100}, {20, 5}};
    for (const auto& c : margins)
        EXPECT_EQ(PhotoPool::topUpMargin(c.target), c.margin) << c.target << " tiles";

    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t sample, added, limit;
    } resamples[] = {
        {2200, 500, 2500}, {0, 500, 500}, {300, 500, 800}, {2000, 500, 2500}, {1999, 500, 2499},
        {0, 0, 0},         {420, 0, 420}, {2600, 0, 2500}, {-5, 0, 0},        {largest, 500, 2500},
    };
    for (const auto& c : resamples)
        EXPECT_EQ(PhotoPool::resampleLimit(c.sample, c.added), c.limit) << "sample " << c.sample << " + " << c.added;
}

TEST(PhotoPool, AvailablePhotosAreThoseTheAutomaticChoiceMayPlace)
{
    const JSON plain = JSON::object({{"id", "p"}});
    const auto upload = [](const char* id, JSON status) {
        return JSON::object({{"id", id}, {"source_kind", "upload"}, {"upload_status", std::move(status)}});
    };
    const auto moment = [](const char* id, std::optional<JSON> mustInclude) {
        JSON photo = JSON::object({{"id", id}, {"moment_lead", "lead"}});
        if (mustInclude)
            photo.set("must_include", *mustInclude);
        return photo;
    };
    const struct {
        const char* name;
        JSON photo;
        IDs excluded, pinned;
        std::int64_t counted;
    } cases[] = {
        {"a plain photo", plain, {}, {}, 1},
        {"a plain photo, excluded", plain, {"p"}, {}, 0},
        {"a plain photo, excluded and pinned", plain, {"p"}, {"p"}, 0},
        {"no object", JSON(7), {}, {}, 1},
        {"no id", JSON::object({{"score", 1}}), {}, {}, 1},
        {"no id, the empty id excluded", JSON::object({{"score", 1}}), {""}, {}, 0},
        {"an approved upload", upload("u", "approved"), {}, {}, 1},
        {"an upload without status", JSON::object({{"id", "u"}, {"source_kind", "upload"}}), {}, {}, 1},
        {"an upload whose status is no text", upload("u", JSON(3)), {}, {}, 1},
        {"an upload whose status is null", upload("u", JSON()), {}, {}, 1},
        {"a staged upload", upload("u", "staged"), {}, {}, 0},
        {"a staged upload, pinned", upload("u", "staged"), {}, {"u"}, 1},
        {"an upload set aside", upload("u", "later"), {}, {}, 0},
        {"an upload set aside, pinned", upload("u", "later"), {}, {"u"}, 1},
        {"an upload set aside, pinned and excluded", upload("u", "later"), {"u"}, {"u"}, 0},
        {"a source kind of another case", JSON::object({{"id", "u"}, {"source_kind", "Upload"}, {"upload_status", "later"}}), {}, {}, 1},
        {"a moment's lead", JSON::object({{"id", "m"}, {"moments", 3}}), {}, {}, 1},
        {"a repeated moment", moment("m", std::nullopt), {}, {}, 0},
        {"a repeated moment, pinned", moment("m", std::nullopt), {}, {"m"}, 1},
        {"a repeated moment, must be included", moment("m", JSON(true)), {}, {}, 1},
        {"a repeated moment, must be included by a text", moment("m", JSON("yes")), {}, {}, 1},
        {"a repeated moment, must not be included", moment("m", JSON(false)), {}, {}, 0},
        {"a repeated moment, must be included but excluded", moment("m", JSON(true)), {"m"}, {}, 0},
        {"a repeated moment whose lead is null", JSON::object({{"id", "m"}, {"moment_lead", JSON()}}), {}, {}, 0},
        {"a staged upload of a repeated moment, must be included", [] {
             JSON photo = JSON::object({{"id", "u"}, {"source_kind", "upload"}, {"upload_status", "staged"}});
             photo.set("moment_lead", "lead");
             photo.set("must_include", true);
             return photo;
         }(), {}, {}, 0},
    };
    JSON::Array all;
    std::int64_t total = 0;
    for (const auto& c : cases) {
        const JSON manifest = JSON::object({{"photos", JSON::array({c.photo})}});
        EXPECT_EQ(StudioActions::availablePhotoCount(manifest, c.excluded, c.pinned), c.counted) << c.name;
        if (c.excluded.empty() && c.pinned.empty()) {
            all.push_back(c.photo);
            total += c.counted;
        }
    }
    EXPECT_EQ(StudioActions::availablePhotoCount(JSON::object({{"photos", JSON(all)}}), {}, {}), total);
    EXPECT_EQ(StudioActions::availablePhotoCount(JSON::object({{"photos", "none"}}), {}, {}), 0);
    EXPECT_EQ(StudioActions::availablePhotoCount(JSON::array(), {}, {}), 0);
}

// A project of 300 photos without a Photos library: on A2 at the density "balanced" (240 tiles, a
// margin of 60) it tops up only below 300 available photos, and a top-up then fails on the library.
TEST(PhotoPool, RecalculateTopsUpBelowTheTargetAndItsMargin)
{
    StudioProject::Setup setup;
    setup.photos = 300;
    setup.tileSide = 16;
    setup.printTileSide = 16;
    StudioProject project(setup);
    const JSON first = project.current();
    ASSERT_EQ(first.find("density"), nullptr);
    const std::string recalculating = "Recalculating A2: Favorites first, keeping your chosen replacements…";
    const std::string topUp = "Adding local previews for about 240 photos on A2…";

    // 300 available: no top-up; the density defaults to "balanced".
    project.run("recalculate");
    JSON result = project.current();
    EXPECT_EQ(project.reports, Texts{recalculating});
    EXPECT_EQ(result["id"], JSON("run-1"));
    EXPECT_EQ(result["parent"], JSON("r0"));
    EXPECT_EQ(result["density"], JSON("balanced"));
    EXPECT_EQ(result["recalculated"], JSON(true));
    EXPECT_EQ(result["source_limited"], JSON(false));
    EXPECT_EQ(result["requested"], JSON(240));
    EXPECT_EQ(project.store().layout("run-1"), result);

    // Without a density in the payload the current layout's counts; a name the table does not know,
    // or no text, is refused before anything is written.
    JSON spacious = project.current();
    spacious.set("density", "spacious");
    project.setCurrent(spacious);
    project.reports.clear();
    project.run("recalculate");
    EXPECT_EQ(project.current()["density"], JSON("spacious"));
    EXPECT_EQ(project.current()["requested"], JSON(160));
    EXPECT_EQ(project.reports, Texts{recalculating});
    const auto written = project.snapshot();
    for (const JSON& density : {JSON("dense"), JSON(240), JSON(), JSON("Balanced")})
        EXPECT_EQ(project.refusal("recalculate", JSON::object({{"density", density}})),
                  "Choose a supported paper format and photo density.")
            << density.pythonFileText();
    EXPECT_EQ(project.snapshot(), written);

    // One photo fewer in any way the count knows: the pool is topped up from the library first. The
    // fixture's manifest names no library, so the library's error then ends the run; nothing is written.
    const struct {
        const char* name;
        std::function<void(StudioProject&)> change;
    } fewer[] = {
        {"a staged upload",
         [](StudioProject& one) {
             one.setPhotoMember(one.photoIDs()[3], "source_kind", "upload");
             one.setPhotoMember(one.photoIDs()[3], "upload_status", "staged");
         }},
        {"an excluded photo",
         [](StudioProject& one) {
             JSON current = one.current();
             current.set("excluded", JSON::array({one.photoIDs()[5], one.photoIDs()[5], "not-in-the-pool"}));
             one.setCurrent(current);
         }},
        {"a removed photo", [](StudioProject& one) { one.removePhotos({one.photoIDs()[7]}); }},
        {"a repeated moment", [](StudioProject& one) { one.setPhotoMember(one.photoIDs()[9], "moment_lead", "x"); }},
    };
    // A staged upload the user pinned still counts: 300, no top-up.
    {
        StudioProject pinned(setup);
        const std::string id = pinned.photoIDs()[3];
        pinned.setPhotoMember(id, "source_kind", "upload");
        pinned.setPhotoMember(id, "upload_status", "staged");
        JSON current = pinned.current();
        current.set("pinned_ids", JSON::array({id}));
        pinned.setCurrent(current);
        pinned.run("recalculate");
        EXPECT_EQ(pinned.reports, Texts{recalculating});
    }
    for (const auto& c : fewer) {
        StudioProject one(setup);
        c.change(one);
        const auto before = one.snapshot();
        EXPECT_EQ(failureOf([&] { one.run("recalculate", JSON::object({{"density", "balanced"}})); }),
                  "Photos library not found: ")
            << c.name;
        EXPECT_EQ(one.reports, Texts{topUp}) << c.name;
        EXPECT_EQ(one.snapshot(), before) << c.name;
    }
}

std::string ready(std::int64_t photos)
{
    return "Ready: " + std::to_string(photos) +
           " unique photos; 0 duplicates removed; 0 repeated moments kept as replacements; 0 errors.";
}

TEST(PhotoPool, RecalculateImportsForTheNewTileCountAndTellsWhetherThePoolSuffices)
{
    const struct {
        std::int64_t photos;
        const char* paper;
        std::int64_t target;
        std::int64_t imported;  // the limit, or every photo of the library when it has fewer
        bool sourceLimited;
    } cases[] = {
        // 80 tiles and two excluded photos: ceil(108.0) + 2 of 115.
        {115, "A3", 80, 110, false},
        // 160 tiles: the limit 216 takes the library's 50, fewer than the tiles.
        {50, "A2", 160, 50, true},
    };
    for (const auto& c : cases) {
        PoolProject::Setup setup;
        setup.library.photos = c.photos;
        setup.paper = c.paper;
        PoolProject project(setup);
        JSON first = project.current();
        const auto pool = testing::poolIDs(project.manifest());
        first.set("excluded", JSON::array({pool[0], pool[1]}));
        project.setCurrent(first);

        project.run("recalculate", JSON::object({{"density", "spacious"}}));
        const auto reports = project.reports();
        ASSERT_GE(reports.size(), 4U) << c.paper;
        EXPECT_EQ(reports.front(),
                  "Adding local previews for about " + std::to_string(c.target) + " photos on " + c.paper + "…");
        EXPECT_EQ(reports[1], "Reading Anna Berg’s photos and which previews are on this computer…");
        EXPECT_EQ(reports[reports.size() - 2], ready(c.imported)) << c.paper;
        EXPECT_EQ(reports.back(), std::string("Recalculating ") + c.paper +
                                      ": Favorites first, keeping your chosen replacements…");

        const JSON result = project.current();
        EXPECT_EQ(result["parent"], JSON("r0"));
        EXPECT_EQ(result["requested"], JSON(c.target)) << c.paper;
        EXPECT_EQ(result["density"], JSON("spacious"));
        EXPECT_EQ(result["recalculated"], JSON(true));
        EXPECT_EQ(result["source_limited"], JSON(c.sourceLimited)) << c.paper;
        // The cells were laid out anew for the tile count, around the excluded photos.
        for (const std::string& id : testing::tileIDs(result))
            EXPECT_TRUE(id != pool[0] && id != pool[1]) << id;
        EXPECT_FALSE(fs::exists(project.manifestFile().string() + ".previous"));
    }
}

TEST(PhotoPool, ExpandBringsMorePhotosIntoTheSameCellsAndKeepsTheUploads)
{
    PoolProject project;
    const std::string upload = project.addUpload(1, true);
    const JSON before = project.manifest();
    ASSERT_EQ(before["sample_count"], JSON(25));
    const JSON uploadRecord = arrayMember(before, "photos").back();
    const JSON swapped = testing::withFirstTilesSwapped(project.current());
    project.setCurrent(swapped);

    // 25 + 500 photos asked for: every one of the library's 40.
    project.run("expand");
    const auto reports = project.reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), "Reading Anna Berg’s photos and which previews are on this computer…");
    EXPECT_EQ(reports.back(), ready(40));

    const JSON manifest = project.manifest();
    const auto pool = testing::poolIDs(manifest);
    ASSERT_EQ(pool.size(), 41U);
    EXPECT_EQ(pool.back(), upload);
    EXPECT_EQ(arrayMember(manifest, "photos").back(), uploadRecord);
    EXPECT_EQ(manifest["sample_count"], JSON(40));

    const JSON result = project.current();
    EXPECT_EQ(result["id"], JSON("run-1"));
    EXPECT_EQ(result["parent"], JSON("r0"));
    EXPECT_EQ(result["density"], JSON("balanced"));
    EXPECT_EQ(result.find("recalculated"), nullptr);
    EXPECT_EQ(cells(result), cells(swapped));
    EXPECT_EQ(testing::tileIDs(result), testing::tileIDs(swapped));
}

TEST(PhotoPool, FavoritesDrawsThePoolAgainAtItsSizeWithNewCells)
{
    PoolProject project;
    const JSON before = project.manifest();
    // A favourite mark the library does not hold goes.
    const auto favorites = testing::textsOf(before, "favorite_ids");
    const auto pool = testing::poolIDs(before);
    const auto unmarked = std::find_if(pool.begin(), pool.end(), [&](const std::string& id) {
        return std::find(favorites.begin(), favorites.end(), id) == favorites.end();
    });
    ASSERT_NE(unmarked, pool.end());
    const std::string photo = *unmarked;
    JSON marked = before;
    const auto listed = arrayMember(before, "photos");
    JSON::Array photos(listed.begin(), listed.end());
    photos[static_cast<std::size_t>(unmarked - pool.begin())].set("favorite", true);
    marked.set("photos", JSON(photos));
    marked.writePythonFile(project.manifestFile());
    const JSON swapped = testing::withFirstTilesSwapped(project.current());
    project.setCurrent(swapped);

    project.run("favorites");
    const auto reports = project.reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), ready(25));
    const JSON manifest = project.manifest();
    for (const JSON& record : arrayMember(manifest, "photos")) {
        if (record["id"] == JSON(photo)) {
            EXPECT_EQ(record["favorite"], JSON(false));
        }
    }
    const JSON result = project.current();
    EXPECT_EQ(result["parent"], JSON("r0"));
    EXPECT_NE(testing::tileIDs(result), testing::tileIDs(swapped));

    // Without "sample_count" the limit is 0, which the importer refuses; nothing changes.
    JSON unsampled = project.manifest();
    unsampled.remove("sample_count");
    unsampled.writePythonFile(project.manifestFile());
    const auto files = project.snapshot();
    EXPECT_EQ(project.refusal("favorites"), "Only 0 usable photos found; need at least 20.");
    EXPECT_EQ(project.snapshot(), files);
}

}  // namespace
}  // namespace rirazovar
