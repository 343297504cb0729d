#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/composition/occasion_mask.h"
#include "engine/composition/renderer.h"
#include "engine/composition/studio_actions.h"
#include "engine/composition/tile_alpha.h"
#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "tests/engine/composition/studio_actions_fixture.h"
#include "tests/support/image_fixtures.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::StudioProject;
using testing::tileIDs;

// A project whose first layout leaves "photo-23" off the mosaic, in the given style.
struct RedrawProject : StudioProject {
    explicit RedrawProject(const char* style) : StudioProject(Setup{}, firstRender(style)) {}

    static Renderer::Options firstRender(const char* style)
    {
        Renderer::Options options;
        options.mosaicStyle = style;
        options.excluded = {"photo-23"};
        return options;
    }

    [[nodiscard]] PillowImage preview(const std::string& run) const
    {
        return ImageFiles::rawPixels(root() / "output" / run / "preview.jpg");
    }
    [[nodiscard]] std::optional<JSON> redraw(const JSON& changed, const std::string& run = "run-1") const
    {
        return actions.redrawChangedTiles(current(), changed, manifest(), run);
    }
};

struct Frame {
    std::int64_t x, y, w, h;
    [[nodiscard]] bool contains(std::int64_t px, std::int64_t py, std::int64_t margin = 0) const
    {
        return px >= x - margin && py >= y - margin && px < x + w + margin && py < y + h + margin;
    }
};

Frame frameOf(const JSON& layout, std::size_t index)
{
    const auto frame = StudioActions::tileFrame((*layout["tiles"]->asArray())[index]);
    return {*frame[0], *frame[1], *frame[2], *frame[3]};
}

// The largest and the mean difference of any sample, over the pixels inside or outside the frame
// (outside: beyond a margin of one JPEG block of chroma, where the tile's change cannot reach).
struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference difference(const PillowImage& a, const PillowImage& b, const Frame& frame, bool inside)
{
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    const std::int64_t margin = inside ? 0 : 24;
    Difference result;
    double sum = 0;
    std::int64_t count = 0;
    const auto pa = a.pixels(), pb = b.pixels();
    for (std::int64_t y = 0; y < a.height(); ++y)
        for (std::int64_t x = 0; x < a.width(); ++x) {
            if (frame.contains(x, y, margin) != inside)
                continue;
            for (std::int64_t band = 0; band < 3; ++band) {
                const auto at = static_cast<std::size_t>((y * a.width() + x) * 3 + band);
                const int d = std::abs(int(pa[at]) - int(pb[at]));
                result.largest = std::max(result.largest, d);
                sum += d;
                ++count;
            }
        }
    result.mean = count > 0 ? sum / static_cast<double>(count) : 0;
    return result;
}

// The tile that the shape cuts most (the filled style) and the share of its area cut away.
std::pair<std::size_t, double> mostCutTile(const JSON& layout)
{
    const PillowImage mask = Layout::mask("40", "studio", testing::assetsFolder(), 1.0, std::nullopt, "A2", false);
    std::size_t best = 0;
    double mostCut = -1;
    for (std::size_t i = 0; i < layout["tiles"]->asArray()->size(); ++i) {
        const Frame f = frameOf(layout, i);
        const auto corners = Renderer::cornerMask(f.w, f.h, Renderer::cornerRadius(2400));
        const auto clipped = Renderer::clip(corners, mask, f.x, f.y);
        double cut = 0;
        for (std::size_t p = 0; p < corners.pixels().size(); ++p)
            cut += corners.pixels()[p] - clipped.pixels()[p];
        cut /= 255.0 * static_cast<double>(f.w * f.h);
        if (cut > mostCut)
            mostCut = cut, best = i;
    }
    return {best, mostCut};
}

TEST(TileRedraw, OnlyTheReplacedTileChangesAndItLooksAsAFullRenderLaysIt)
{
    for (const char* style : {"open", "filled"}) {
        RedrawProject project(style);
        const JSON current = project.current();
        ASSERT_EQ(Layout::mosaicStyle(current), style);
        const bool filled = std::string(style) == "filled";
        std::size_t slot = 3;
        if (filled) {
            // A tile at the edge of the shape, a good part of it cut away.
            const auto [index, cut] = mostCutTile(current);
            ASSERT_GT(cut, 0.2);
            slot = index;
        }
        const JSON changed = StudioActions::replaceLayout(current, project.manifest(), JSON(static_cast<std::int64_t>(slot)),
                                                          "photo-23");
        const auto document = project.redraw(changed);
        ASSERT_TRUE(document) << style;

        const PillowImage before = project.preview("r0");
        const PillowImage after = project.preview("run-1");
        const Frame frame = frameOf(current, slot);
        // Elsewhere the old preview encoded once more, to the bit: JPEG codes blocks of 16 pixels
        // (with the colour halved) by themselves, so only the blocks the tile touches and the pixels
        // next to them can differ.
        ImageFiles::save(before, project.outside() / "again.jpg", 94);
        const PillowImage again = ImageFiles::rawPixels(project.outside() / "again.jpg");
        EXPECT_EQ(difference(again, after, frame, false).largest, 0) << style;
        EXPECT_GT(difference(before, after, frame, true).mean, 10) << style;

        // The same tiles rendered in full: the redrawn tile has the render's pixels, corners and cut
        // to the shape included (but for the shape's soft edge, where the old photo shows through a
        // little).
        Renderer::Options options = Renderer::Options::reproducing(changed, "full", false);
        options.publish = false;
        (void)Renderer::render(project.store(), testing::assetsFolder(), project.manifest(), options);
        const PillowImage full = project.preview("full");
        const auto inTile = difference(full, after, frame, true);
        EXPECT_LT(inTile.mean, 2.0) << style;
        EXPECT_LE(inTile.largest, filled ? 64 : 32) << style;
        EXPECT_LT(difference(full, after, frame, false).mean, 0.5) << style;
    }
}

TEST(TileRedraw, TheDocumentIsTheCarriedLayoutWithTheNewTiles)
{
    RedrawProject project("filled");
    JSON current = project.current();
    current.set("parent", "r-1");
    current.set("density", "dense");
    project.setCurrent(current);
    const JSON changed = StudioActions::replaceLayout(current, project.manifest(), JSON(0), "photo-23");
    const auto document = project.redraw(changed);
    ASSERT_TRUE(document);

    JSON expected = StudioActions::carriedLayout(current, changed, "run-1");
    expected.set("tiles", *changed["tiles"]);
    expected.set("favorite_count", *document->find("favorite_count"));
    EXPECT_EQ(*document, expected);
    EXPECT_EQ(document->find("parent"), nullptr);
    EXPECT_EQ(document->find("density"), nullptr);
    EXPECT_EQ((*document)["print"], JSON());
    EXPECT_EQ((*document)["preview"], JSON("/output/run-1/preview.jpg"));
    EXPECT_EQ((*document)["excluded"], changed["excluded"]);
    // Only the preview is written; the current run is untouched.
    EXPECT_EQ(std::distance(fs::directory_iterator(project.root() / "output" / "run-1"), fs::directory_iterator()), 1);
    EXPECT_EQ(project.current(), current);

    // No tile changed: the preview is still carried into the new run.
    const auto same = project.redraw(current, "run-2");
    ASSERT_TRUE(same);
    EXPECT_EQ(tileIDs(*same), tileIDs(current));
    EXPECT_TRUE(fs::exists(project.root() / "output" / "run-2" / "preview.jpg"));
}

TEST(TileRedraw, FavouritesAreCountedAsTilesStillInTheProject)
{
    RedrawProject project("open");
    const JSON current = project.current();
    const auto ids = tileIDs(current);
    // Favourites are every fifth photo; photo-23 is none.
    const auto favourites = std::count_if(ids.begin(), ids.end(), [&](const std::string& id) {
        return project.photo(id)["favorite"]->truthy();
    });
    ASSERT_GE(favourites, 2);
    const std::string favouriteShown = *std::find_if(ids.begin(), ids.end(), [&](const std::string& id) {
        return project.photo(id)["favorite"]->truthy();
    });
    const auto shownAt = static_cast<std::int64_t>(std::find(ids.begin(), ids.end(), favouriteShown) - ids.begin());

    // A favourite replaced by a photo that is none: one less. A favourite off the mosaic counts nothing.
    project.setPhotoMember("photo-23", "favorite", false);
    JSON changed = StudioActions::replaceLayout(current, project.manifest(), JSON(shownAt), "photo-23");
    EXPECT_EQ((*project.redraw(changed))["favorite_count"], JSON(favourites - 1));

    // A removed photo is no favourite of the project, even on a tile.
    const std::string otherFavourite = *std::find_if(ids.begin(), ids.end(), [&](const std::string& id) {
        return id != favouriteShown && project.photo(id)["favorite"]->truthy();
    });
    project.removePhotos({otherFavourite});
    EXPECT_EQ((*project.redraw(changed, "run-2"))["favorite_count"], JSON(favourites - 2));

    // "favorite" is judged by its truthiness: a number 1 counts.
    project.setPhotoMember("photo-23", "favorite", 1);
    EXPECT_EQ((*project.redraw(changed, "run-3"))["favorite_count"], JSON(favourites - 1));
}

JSON withTileMember(JSON layout, std::size_t index, std::string_view key, std::optional<JSON> value)
{
    JSON::Array tiles(layout["tiles"]->asArray()->begin(), layout["tiles"]->asArray()->end());
    if (value)
        tiles.at(index).set(key, *value);
    else
        tiles.at(index).remove(key);
    layout.set("tiles", JSON(std::move(tiles)));
    return layout;
}

JSON withKey(JSON document, std::string_view key, JSON value)
{
    document.set(key, std::move(value));
    return document;
}

TEST(TileRedraw, WhatCannotBeDrawnInPlaceGivesNothingAndWritesNothing)
{
    RedrawProject project("open");
    const JSON base = project.current();
    const JSON changed = StudioActions::replaceLayout(base, project.manifest(), JSON(1), "photo-23");
    JSON::Array fewer(changed["tiles"]->asArray()->begin(), changed["tiles"]->asArray()->end() - 1);

    const struct {
        const char* label;
        JSON current;
        JSON changed;
        bool removePreview = false;
    } cases[] = {
        {"a current layout without tiles", withKey(base, "tiles", JSON::array()), changed},
        {"a current layout whose tiles are no array", withKey(base, "tiles", "many"), changed},
        {"another tile count", base, withKey(changed, "tiles", JSON(fewer))},
        {"a tile moved", base, withTileMember(changed, 5, "x", JSON(frameOf(base, 5).x + 1))},
        {"a tile resized", base, withTileMember(changed, 0, "w", JSON(frameOf(base, 0).w - 1))},
        {"a tile without its height on both sides", withTileMember(base, 2, "h", std::nullopt),
         withTileMember(changed, 2, "h", std::nullopt)},
        {"a tile whose x is no integer on both sides", withTileMember(base, 2, "x", JSON(0.5)),
         withTileMember(changed, 2, "x", JSON(0.5))},
        {"a preview path without the leading /output/", withKey(base, "preview", "output/r0/preview.jpg"), changed},
        {"a preview path leaving output/", withKey(base, "preview", "/output/../data/tiles/photo-01.jpg"), changed},
        {"a missing preview file", base, changed, true},
        {"a preview of another width", withKey(base, "width", 2401), changed},
        {"a height that is no integer", withKey(base, "height", "1697"), changed},
        {"no width", withKey(base, "width", JSON()), changed},
    };
    for (const auto& c : cases) {
        if (c.removePreview)
            fs::rename(project.root() / "output" / "r0" / "preview.jpg", project.outside() / "kept.jpg");
        const auto before = project.snapshot();
        EXPECT_EQ(project.actions.redrawChangedTiles(c.current, c.changed, project.manifest(), "run-1"), std::nullopt)
            << c.label;
        EXPECT_EQ(project.snapshot(), before) << c.label;
        if (c.removePreview)
            fs::rename(project.outside() / "kept.jpg", project.root() / "output" / "r0" / "preview.jpg");
    }
}

TEST(TileRedraw, AChangedTileWhoseFileCannotBeReadFailsTheRedraw)
{
    RedrawProject project("filled");
    const JSON current = project.current();
    fs::rename(project.root() / "data" / "tiles" / "photo-23.jpg", project.outside() / "photo-23.jpg");
    const JSON changed = StudioActions::replaceLayout(current, project.manifest(), JSON(0), "photo-23");
    const std::string missing = (project.root() / "data" / "tiles" / "photo-23.jpg").string();
    try {
        (void)project.redraw(changed);
        ADD_FAILURE() << "redrawn without its tile";
    } catch (const ImageFiles::ReadError& error) {
        EXPECT_EQ(error.description, "cannot identify image file '" + missing + "'");
    }

    // An id that would name a file outside the tiles is refused with the same error as a missing file.
    testing::writeJpeg(project.outside() / "escape.jpg", testing::ProjectFixture::tileImage(1, 64));
    const JSON escaping = withTileMember(current, 0, "id", JSON("../../../escape"));
    EXPECT_THROW((void)project.redraw(escaping, "run-2"), ImageFiles::ReadError);
    EXPECT_FALSE(fs::exists(project.root() / "output" / "run-2" / "preview.jpg"));

    // A preview that is no image is the reading error as well.
    project.write("output/r0/preview.jpg", "not a picture");
    fs::rename(project.outside() / "photo-23.jpg", project.root() / "data" / "tiles" / "photo-23.jpg");
    EXPECT_THROW((void)project.redraw(changed, "run-3"), ImageFiles::ReadError);
}

TEST(TileRedraw, TheFilledStyleReadsTheSettingsForTheShape)
{
    RedrawProject project("filled");
    const JSON changed = StudioActions::replaceLayout(project.current(), project.manifest(), JSON(0), "photo-23");
    project.write("data/project.json", "{\"occasion\": ");
    EXPECT_THROW((void)project.redraw(changed), JSONParseError);
    // The open style does not need them.
    RedrawProject open("open");
    const JSON openChanged = StudioActions::replaceLayout(open.current(), open.manifest(), JSON(0), "photo-23");
    open.write("data/project.json", "{\"occasion\": ");
    EXPECT_TRUE(open.redraw(openChanged));
}

}  // namespace
}  // namespace rirazovar
