#include "engine/composition/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/composition/renderer_colour.h"
#include "engine/core/file_contents.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/project/poster_tables.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_fixture.h"

namespace rirazovar {
namespace {

using testing::ProjectFixture;
using Keys = std::vector<std::string>;

const Keys firstKeys{"id",       "count",     "requested", "palette",    "width",     "height",
                     "tile_mm",  "paper",     "paper_mm",  "print_pixels", "preview", "print",
                     "tiles",    "excluded",  "years",     "caption",    "title",     "occasion",
                     "typography", "show_number_background", "favorite_count", "pinned_ids"};

Keys withKeys(Keys keys, const Keys& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

JSON render(const ProjectFixture& project, const Renderer::Options& options = {})
{
    return Renderer::render(project.store(), testing::assetsFolder(), project.manifest(), options);
}

std::vector<std::string> renderedTileIDs(const JSON& document)
{
    std::vector<std::string> ids;
    for (const JSON& tile : *document["tiles"]->asArray())
        ids.push_back(*tile["id"]->asString());
    return ids;
}

std::vector<std::string> texts(const JSON& array)
{
    std::vector<std::string> result;
    for (const JSON& element : *array.asArray())
        result.push_back(*element.asString());
    return result;
}

// Every report of a render, in the order received.
struct Reports {
    std::mutex lock;
    std::vector<std::pair<double, std::string>> items;

    Renderer::Progress callback()
    {
        return [this](double fraction, const std::string& message) {
            std::lock_guard guard(lock);
            items.emplace_back(fraction, message);
        };
    }
    // The reports after the tiles.
    [[nodiscard]] std::vector<std::pair<double, std::string>> closing() const
    {
        std::vector<std::pair<double, std::string>> result;
        for (const auto& item : items)
            if (item.second.rfind("Drawing photo", 0) != 0)
                result.push_back(item);
        return result;
    }
};

// With RIRAZOVAR_KEEP_RENDERS naming a folder, a preview is kept there as <name>.png for a person to
// look at.
void keepForViewing(const PillowImage& preview, const std::string& name)
{
    if (const char* folder = std::getenv("RIRAZOVAR_KEEP_RENDERS"))
        ImageFiles::save(preview, std::filesystem::path(folder) / (name + ".png"));
}

// The digest of an image's size, bands and pixels.
std::string pixelDigest(const PillowImage& image)
{
    std::string bytes = std::to_string(image.width()) + "x" + std::to_string(image.height()) + "x" +
                        std::to_string(image.bands()) + ":";
    bytes.append(image.pixels().begin(), image.pixels().end());
    return sha256Hex(std::string_view(bytes));
}

TEST(Renderer, DefaultOptionsRenderAFilledPreviewAndPublishIt)
{
    const ProjectFixture project;
    Reports reports;
    Renderer::Options options;
    options.progress = reports.callback();
    const JSON document = render(project, options);

    EXPECT_EQ(document.keys(), withKeys(firstKeys, {"grid"}));
    EXPECT_EQ(document["id"]->asString(), "trial");
    EXPECT_EQ(document["requested"]->asInt(), 240);  // the grid was sought for the 24 photos
    const auto count = *document["count"]->asInt();
    EXPECT_GT(count, 12);
    EXPECT_LE(count, 24);
    EXPECT_EQ(document["tiles"]->asArray()->size(), static_cast<std::size_t>(count));
    EXPECT_EQ(document["palette"]->asString(), "ivory");
    EXPECT_EQ(document["width"]->asInt(), 2400);
    EXPECT_EQ(document["paper"]->asString(), "A2");
    EXPECT_EQ(document["paper_mm"], JSON::array({JSON::fromInt(594), JSON::fromInt(420)}));
    const auto pixels = Engine::paperPixels("A2", 300, false);
    EXPECT_EQ(document["print_pixels"], JSON::array({JSON::fromInt(pixels.width), JSON::fromInt(pixels.height)}));
    EXPECT_EQ(document["preview"]->asString(), "/output/trial/preview.jpg");
    EXPECT_TRUE(document["print"]->isNull());
    EXPECT_EQ(document["title"]->asString(), "Anna");
    EXPECT_EQ(document["years"]->asString(), "1985 - 2025");
    EXPECT_EQ(document["occasion"]->asString(), "40");
    EXPECT_EQ(document["grid"]->asInt(), 2);
    const auto firstTile = *document["tiles"]->asArray()->begin();
    EXPECT_EQ(firstTile.keys(), (Keys{"x", "y", "w", "h", "id"}));
    const double tileMillimetres = *document["tile_mm"]->asDouble();
    EXPECT_NEAR(tileMillimetres, static_cast<double>(*firstTile["w"]->asInt()) * 594.0 / 2400.0, 0.05);

    // Every favourite among the tiles is counted.
    std::int64_t favourites = 0;
    for (const auto& id : renderedTileIDs(document))
        favourites += project.photo(id)["favorite"]->truthy() ? 1 : 0;
    EXPECT_EQ(document["favorite_count"]->asInt(), favourites);

    const auto folder = project.root() / "output" / "trial";
    EXPECT_EQ(JSON::parseFile(folder / "layout.json"), document);
    EXPECT_EQ(JSON::parseFile(project.root() / "output" / "current.json"), document);
    const auto preview = ImageFiles::rawPixels(folder / "preview.jpg");
    EXPECT_EQ(preview.width(), 2400);
    EXPECT_EQ(preview.height(), 1697);
    // The tile shows its own photo: a point between the tile's edge and its dark disc has the photo's colour.
    const auto x = *firstTile["x"]->asInt() + *firstTile["w"]->asInt() / 4;
    const auto y = *firstTile["y"]->asInt() + *firstTile["h"]->asInt() / 2;
    const auto photo = ProjectFixture::tileImage(std::stoi(firstTile["id"]->asString()->substr(6)), 64);
    for (int band = 0; band < 3; ++band)
        EXPECT_NEAR(preview(x, y, band), photo(16, 32, band), 16) << band;

    // The tiles report up to 0.7, then the writing and the end.
    ASSERT_FALSE(reports.items.empty());
    EXPECT_EQ(reports.closing(), (std::vector<std::pair<double, std::string>>{{0.72, "Writing the preview…"},
                                                                             {1.0, "Done"}}));
    double drawn = 0;
    for (const auto& [fraction, message] : reports.items)
        if (message.rfind("Drawing photo", 0) == 0)
            drawn = std::max(drawn, fraction);
    EXPECT_EQ(drawn, 0.7);

    keepForViewing(preview, "default");
}

TEST(Renderer, TwentyAvailablePhotosAreEnoughAndNineteenWriteNothing)
{
    ProjectFixture::Setup setup;
    setup.photos = 20;
    const ProjectFixture project(setup);
    Renderer::Options options;
    options.excluded = {"photo-07"};
    const auto before = project.snapshot();
    EXPECT_EQ(testing::engineErrorOf([&] { (void)render(project, options); }),
              "At least 20 available photos are needed for the mosaic.");
    EXPECT_EQ(project.snapshot(), before);

    options.excluded.clear();
    const JSON document = render(project, options);
    EXPECT_GT(*document["count"]->asInt(), 0);
}

TEST(Renderer, ExcludedRemovedAndHeldBackPhotosStayOutOfANewLayout)
{
    ProjectFixture project;
    project.removePhotos({"photo-01"});
    project.setPhotoMember("photo-02", "moment_lead", "photo-03");  // repeats of a moment
    project.setPhotoMember("photo-06", "moment_lead", "photo-03");
    project.setPhotoMember("photo-04", "source_kind", "upload");    // an upload still under review
    project.setPhotoMember("photo-04", "upload_status", "staged");
    Renderer::Options options;
    options.mosaicStyle = "open";
    options.excluded = {"photo-05", "zz-unknown", "photo-05"};
    options.pinnedIDs = {"photo-09", "photo-05", "photo-01", "photo-02"};
    const JSON document = render(project, options);

    const auto ids = renderedTileIDs(document);
    for (const std::string id : {"photo-01", "photo-04", "photo-05", "photo-06"})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << id;
    // A pin on a photo that is excluded or removed is dropped; a pinned moment repeat stays placeable.
    EXPECT_EQ(texts(*document["pinned_ids"]), (Keys{"photo-02", "photo-09"}));
    EXPECT_EQ(texts(*document["excluded"]), (Keys{"photo-05", "zz-unknown"}));
    EXPECT_EQ(document.find("grid"), nullptr);
}

TEST(Renderer, AStoredLayoutReproducesTileForTile)
{
    ProjectFixture project;
    Renderer::Options options;
    options.paper = "A3";
    options.orientation = "portrait";
    options.showNumberBackground = false;
    options.pinnedIDs = {"photo-11"};
    options.target = 18;
    const JSON first = render(project, options);
    EXPECT_EQ(first["requested"]->asInt(), 18);

    // Excluding a shown photo afterwards does not take it out of the stored layout.
    JSON stored = first;
    stored.set("excluded", JSON::array({JSON(renderedTileIDs(first).front())}));
    auto again = Renderer::Options::reproducing(stored, "r2", false);
    again.mosaicStyle = "open";  // the stored layout's own style wins
    const JSON second = render(project, again);
    EXPECT_EQ(second["tiles"], first["tiles"]);
    EXPECT_EQ(second["grid"], first["grid"]);
    for (const auto* key : {"paper", "paper_mm", "orientation", "show_number_background", "pinned_ids", "tile_mm"})
        EXPECT_EQ(second[key], first[key]) << key;
    EXPECT_EQ(second["id"]->asString(), "r2");

    // A removed photo can no longer be shown; a repeated one is refused; no tiles leave lettering only.
    project.removePhotos({renderedTileIDs(first)[3]});
    EXPECT_EQ(testing::engineErrorOf([&] { (void)render(project, again); }),
              "Photo " + renderedTileIDs(first)[3] + " is missing.");
    project.removePhotos({});
    JSON repeated = first;
    JSON::Array tiles(first["tiles"]->asArray()->begin(), first["tiles"]->asArray()->end());
    tiles[1].set("id", tiles[0]["id"]->asString().value());
    repeated.set("tiles", JSON(std::move(tiles)));
    EXPECT_EQ(testing::engineErrorOf([&] { (void)render(project, Renderer::Options::reproducing(repeated, "r3", false)); }),
              "Each tile must use a unique photo.");
    JSON unplaced = first;
    JSON::Array cells(first["tiles"]->asArray()->begin(), first["tiles"]->asArray()->end());
    cells[2].set("w", "wide");
    unplaced.set("tiles", JSON(std::move(cells)));
    EXPECT_EQ(testing::engineErrorOf([&] { (void)render(project, Renderer::Options::reproducing(unplaced, "r5", false)); }),
              "This layout has a tile without its position and size.");
    JSON empty = first;
    empty.set("tiles", JSON::array());
    empty.remove("grid");
    const JSON bare = render(project, Renderer::Options::reproducing(empty, "r4", false));
    EXPECT_EQ(bare["count"]->asInt(), 0);
    EXPECT_EQ(bare["tile_mm"]->numberText(), "0.0");
    EXPECT_EQ(bare.find("grid"), nullptr);
}

TEST(Renderer, AReproductionDrawsEveryLookAsTheLayoutWasDrawn)
{
    // The print is a reproduction of the poster's layout from its reproduced members alone: for every
    // look the studio offers, it must draw the poster the layout was drawn as, and record the same
    // members, so that its key stays the poster's.
    const ProjectFixture project;
    const struct {
        const char* name;
        std::function<void(Renderer::Options&)> look;
    } looks[] = {
        {"lettering, caption style and name size",
         [](Renderer::Options& o) {
             o.textStyle = "classic";
             o.captionStyle = "capitals";
             o.textScale = 1.4;
         }},
        {"own background", [](Renderer::Options& o) { o.background = "#9FC5E8"; }},
        {"palette and open grid",
         [](Renderer::Options& o) {
             o.palette = "midnight";
             o.mosaicStyle = "open";
             o.recordMosaicStyle = true;
         }},
        {"no number background, portrait A3",
         [](Renderer::Options& o) {
             o.showNumberBackground = false;
             o.paper = "A3";
             o.orientation = "portrait";
         }},
        {"pins and fewer tiles",
         [](Renderer::Options& o) {
             o.pinnedIDs = std::vector<std::string>{"photo-04"};
             o.target = 21;
         }},
    };
    for (const auto& look : looks) {
        Renderer::Options options;
        options.run = "drawn";
        look.look(options);
        const JSON drawn = render(project, options);
        const JSON again = render(project, Renderer::Options::reproducing(drawn, "again", false));
        EXPECT_EQ(Renderer::reproducedMembers(again), Renderer::reproducedMembers(drawn)) << look.name;
        const auto output = project.root() / "output";
        EXPECT_EQ(pixelDigest(ImageFiles::rawPixels(output / "again" / "preview.jpg")),
                  pixelDigest(ImageFiles::rawPixels(output / "drawn" / "preview.jpg")))
            << look.name;
    }
}

TEST(Renderer, ThePrintRenderWritesThePrintImageAndItsPreview)
{
    const ProjectFixture project;
    Reports reports;
    Renderer::Options options;
    options.paper = "A3";
    options.orientation = "portrait";
    options.printSize = true;
    options.run = "r1";
    options.progress = reports.callback();
    const JSON document = render(project, options);

    EXPECT_EQ(document.keys(), withKeys(firstKeys, {"orientation", "grid"}));
    EXPECT_EQ(document["paper_mm"], JSON::array({JSON::fromInt(297), JSON::fromInt(420)}));
    EXPECT_EQ(document["print"]->asString(), "/output/r1/print-a3.png");
    const auto folder = project.root() / "output" / "r1";
    const auto print = ImageFiles::rawPixels(folder / "print-a3.png");
    const auto pixels = Engine::paperPixels("A3", 300, true);
    EXPECT_EQ(print.width(), pixels.width);
    EXPECT_EQ(print.height(), pixels.height);
    const auto canvas = Engine::canvas("A3", true);
    const auto preview = ImageFiles::rawPixels(folder / "preview.jpg");
    EXPECT_EQ(preview.width(), canvas.width);
    keepForViewing(preview, "print-portrait-a3");
    EXPECT_EQ(preview.height(), canvas.height);
    EXPECT_EQ(reports.closing(), (std::vector<std::pair<double, std::string>>{
                                     {0.72, "Writing the print file…"}, {0.93, "Making the preview…"}, {1.0, "Done"}}));
}

TEST(Renderer, PrintRendersKeepTheirPixels)
{
    // Print tiles with texture, larger and smaller than their cells, one of them grey, so that the
    // resampling, the corners, the clip, the shape and the lettering all leave their mark. The digests
    // were taken from renders of this project before the print render was made parallel; the print
    // PNG's bytes may change, its pixels and the preview's bytes may not. A print drawn again from the
    // copies the first one kept of its tiles has the same pixels.
    const ProjectFixture project;
    const auto ids = project.photoIDs();
    for (std::size_t index = 0; index < ids.size(); ++index) {
        const auto key = static_cast<std::int64_t>(index);
        const auto file = project.root() / "data" / "print_tiles" / (ids[index] + ".jpg");
        if (index == 5)
            testing::writeJpeg(file, testing::patternImage(1, 5, 700, 700, 1));
        else if (index % 3 == 0)
            testing::writeJpeg(file, testing::patternImage(index % 2 == 0 ? 0 : 1, static_cast<std::uint32_t>(index), 210, 210, 3));
        else
            testing::writeJpeg(file, testing::sceneImage(key, 500 + 37 * key, 500 + 37 * key));
    }
    const struct {
        const char* run;
        const char* orientation;
        const char* style;
        std::optional<std::string> textStyle;
        bool numberBackground;
        const char* print;
        const char* preview;
    } cases[] = {
        {"filled", "portrait", "filled", "modern", true,
         "90530ffc7422c9fd116cf6e9d3efb64a54a03b30516409040deb65884b35b05d",
         "f1f6c991d863dee46da91a986da2877b9e0fadad94d8574d2cc24af0293a5636"},
        {"open", "landscape", "open", std::nullopt, false,
         "5fefeedcd6fcab145a41f155e41769c1411e41221ef785dec1c08420c037a77a",
         "3f17ac7a3f9ebf8f045809a78a78fb8a9f215f64bbf616adf29fb7617667058f"},
    };
    for (const auto& c : cases) {
        Renderer::Options options;
        options.paper = "A3";
        options.orientation = c.orientation;
        options.mosaicStyle = c.style;
        options.textStyle = c.textStyle;
        options.showNumberBackground = c.numberBackground;
        options.printSize = true;
        std::filesystem::remove_all(project.root() / "data" / "print_tiles" / "sized");
        for (const std::string& run : {std::string(c.run), std::string(c.run) + "-again"}) {
            options.run = run;
            (void)render(project, options);
            const auto folder = project.root() / "output" / run;
            EXPECT_EQ(pixelDigest(ImageFiles::rawPixels(folder / "print-a3.png")), c.print) << run;
            EXPECT_EQ(sha256Hex(fileContents(folder / "preview.jpg")), c.preview) << run;
        }
        EXPECT_TRUE(std::filesystem::exists(project.root() / "data" / "print_tiles" / "sized" / ids[10])) << c.run;
        keepForViewing(ImageFiles::rawPixels(project.root() / "output" / c.run / "preview.jpg"),
                       std::string("print-pixels-") + c.run);
    }
}

TEST(Renderer, AFailedPrintRenderLeavesTheProjectAsItWas)
{
    // The print file is written while the tiles are drawn; a tile that cannot be read takes it away
    // again, with the folders made for it.
    const ProjectFixture project;
    std::filesystem::remove(project.root() / "data" / "print_tiles" / "photo-07.jpg");
    const auto before = project.snapshot();
    Renderer::Options options;
    options.paper = "A3";
    options.printSize = true;
    options.run = "print";
    try {
        (void)render(project, options);
        ADD_FAILURE() << "no error";
    } catch (const ImageFiles::ReadError& error) {
        EXPECT_EQ(error.description, "cannot identify image file '" +
                                         (project.root() / "data" / "print_tiles" / "photo-07.jpg").string() + "'");
    }
    EXPECT_EQ(project.snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(project.root() / "output" / "print"));
}

TEST(Renderer, TheLookIsRecordedInItsOrder)
{
    const ProjectFixture project;
    Renderer::Options options;
    options.mosaicStyle = "open";
    options.recordMosaicStyle = true;
    options.palette = "no such palette";
    options.background = "#2A4D69";
    options.textStyle = "modern";
    options.captionStyle = "italic";
    options.textScale = 2.0;
    options.publish = false;
    const JSON document = render(project, options);
    EXPECT_EQ(document.keys(), withKeys(firstKeys, {"background", "colours", "text_style", "caption_style",
                                                    "text_scale", "mosaic_style"}));
    EXPECT_EQ(document["palette"]->asString(), "ivory");
    EXPECT_EQ(document["background"]->asString(), "#2a4d69");
    const auto colours = *document["colours"];
    const auto colourKeys = colours.keys();
    EXPECT_EQ(Keys(colourKeys.begin(), colourKeys.begin() + 4), (Keys{"background", "ink", "shape", "accent"}));
    EXPECT_EQ(document["text_scale"]->numberText(), "1.6");  // held in range
    EXPECT_EQ(document["mosaic_style"]->asString(), "open");
    keepForViewing(ImageFiles::rawPixels(project.root() / "output" / "trial" / "preview.jpg"), "open-derived-modern");
    EXPECT_FALSE(std::filesystem::exists(project.root() / "output" / "current.json"));
    EXPECT_TRUE(std::filesystem::exists(project.root() / "output" / "trial" / "layout.json"));

    // Without a text style the caption style and scale play no part; a background that is no colour
    // falls back to the palette.
    Renderer::Options plain;
    plain.captionStyle = "italic";
    plain.textScale = 1.2;
    plain.background = "blue";
    plain.palette = "midnight";
    const JSON second = render(project, plain);
    EXPECT_EQ(second.keys(), withKeys(firstKeys, {"grid"}));
    EXPECT_EQ(second["palette"]->asString(), "midnight");
    const auto preview = ImageFiles::rawPixels(project.root() / "output" / "trial" / "preview.jpg");
    const auto ground = Renderer::rgb(Engine::palettes().at("midnight").bg);
    for (int band = 0; band < 3; ++band)
        EXPECT_NEAR(preview(3, 3, band), ground[static_cast<std::size_t>(band)], 3);
}

TEST(Renderer, RefusalsComeBeforeAnythingIsWritten)
{
    const ProjectFixture project;
    const auto before = project.snapshot();
    const struct {
        Renderer::Options options;
        std::string message;
    } cases[] = {
        {[] { Renderer::Options o; o.mosaicStyle = "grid"; return o; }(), "Choose Open grid or Filled shape."},
        {[] { Renderer::Options o; o.paper = "B7"; return o; }(), "Choose a supported paper size."},
        {[] { Renderer::Options o; o.run = "../escape"; return o; }(), "Invalid run name."},
        {[] { Renderer::Options o; o.textStyle = "nope"; return o; }(), "Unknown typography preset: 'nope'."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing::engineErrorOf([&] { (void)render(project, c.options); }), c.message);
        EXPECT_EQ(project.snapshot(), before) << c.message;
    }
    EXPECT_FALSE(std::filesystem::exists(project.outside() / "escape"));
}

}  // namespace
}  // namespace rirazovar
