#include "engine/shows/show_manifest.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/file_contents.h"
#include "engine/core/file_stamp.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/imaging/image_files.h"
#include "engine/project/poster_settings.h"
#include "engine/shows/show_images.h"
#include "tests/support/assets.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/json_printing.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/project_fixture.h"
#include "tests/support/screens.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;
using testing::engineErrorOf;
using testing::ProjectFixture;

const std::string addPhotos = "Add photos to the mosaic before playing the Immersive video.";
const std::array<std::uint8_t, 3> background{24, 32, 45};

void writeManifestPhoto(const fs::path& path, const PillowImage& image)
{
    fs::create_directories(path.parent_path());
    testing::writeJpeg(path, image);
}

JSON tile(const std::string& id, std::int64_t x, std::int64_t y)
{
    return JSON::object({{"x", x}, {"y", y}, {"w", 40}, {"h", 40}, {"id", id}});
}

// A project folder with a manifest and a layout made in the test; its data folder holds only what a
// test writes there.
struct ShowProject {
    testing::TemporaryProject project;
    fs::path data = project.root() / "data";
    JSON::Array photos;
    JSON::Array tiles;
    JSON layoutMembers = JSON::object({{"id", "run-1"}});

    [[nodiscard]] JSON manifest() const { return JSON::object({{"photos", JSON(photos)}}); }
    [[nodiscard]] JSON layout() const
    {
        JSON layout = layoutMembers;
        layout.set("tiles", JSON(tiles));
        return layout;
    }
    [[nodiscard]] JSON build(const std::optional<fs::path>& assets = std::nullopt) const
    {
        return ShowData::manifest(manifest(), layout(), project.store(), fs::path(), assets);
    }
    // Photos "p0" … with a tile each, in a row.
    void addPlaced(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string id = "p" + std::to_string(i);
            photos.push_back(JSON::object({{"id", id}, {"date", "2020-01-01T00:00:00"}}));
            tiles.push_back(tile(id, 40 * i, 0));
        }
    }
    [[nodiscard]] fs::path file(const JSON& document, const std::string& member) const
    {
        return project.root() / document[member]->asString()->substr(1);
    }
};

// The atlas the show must hold: the background, and in cell i the 94 × 94 thumbnail given for it.
PillowImage expectedAtlas(std::int64_t columns, const std::vector<std::optional<PillowImage>>& cells)
{
    const std::int64_t side = columns * 96;
    PillowImage atlas(side, side, background);
    auto pixels = atlas.mutablePixels();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i])
            continue;
        const auto column = static_cast<std::int64_t>(i) % columns, row = static_cast<std::int64_t>(i) / columns;
        for (std::int64_t y = 0; y < 94; ++y)
            for (std::int64_t x = 0; x < 94 * 3; ++x)
                pixels[static_cast<std::size_t>(((96 * row + 1 + y) * side + 96 * column + 1) * 3 + x)] =
                    cells[i]->pixels()[static_cast<std::size_t>(y * 94 * 3 + x)];
    }
    return atlas;
}

std::vector<std::uint8_t> manifestJpegOf(const PillowImage& image, int quality) { return ImageFiles::jpegData(image, quality).value(); }

std::vector<std::string> keysOf(const JSON& document) { return document.keys(); }

TEST(ShowManifest, DescribesTheShowOfTheFixtureProject)
{
    ProjectFixture project([] {
        ProjectFixture::Setup setup;
        setup.photos = 6;
        setup.showFiles = true;
        return setup;
    }());
    const JSON manifest = project.store().loadManifest();
    const JSON layout = project.store().currentLayout();
    const JSON show = ShowData::manifest(manifest, layout, project.store(), fs::path(), testing::assetsFolder());

    EXPECT_EQ(keysOf(show), (std::vector<std::string>{"version", "composition", "title", "texts", "caption", "atlas",
                                                       "columns", "cell", "atlas_size", "videos", "photos",
                                                       "originals_available", "mosaic_surface", "canvas"}));
    EXPECT_EQ(show["version"], JSON(1));
    EXPECT_EQ(show["composition"], JSON("show-run"));
    EXPECT_EQ(show["title"], JSON("Anna"));
    EXPECT_EQ(show["caption"], JSON("Forty years of sunshine"));
    EXPECT_EQ(show["texts"]->find("footer")->asString(), "1985 - 2025");
    EXPECT_EQ(*show["texts"]->find("signs"), JSON::array({"ANNA", "40", "MEMORIES", "LOVE"}));
    // 20 × 14 tiles of the seven photos in turn: 40 tiles each, those of photo-00, photo-03 and the
    // upload with their originals.
    const auto photos = arrayMember(show, "photos");
    ASSERT_EQ(photos.size(), 280u);
    EXPECT_EQ(show["columns"], JSON(17));
    EXPECT_EQ(show["cell"], JSON(96));
    EXPECT_EQ(show["atlas_size"], JSON(1632));
    EXPECT_EQ(show["originals_available"], JSON(120));
    EXPECT_EQ(show["videos"], JSON::array());
    EXPECT_EQ(show["canvas"], JSON::array({2400, 1697}));
    EXPECT_TRUE(fs::exists(project.root() / show["mosaic_surface"]->asString()->substr(1)));
    EXPECT_EQ(show["mosaic_surface"]->asString()->substr(0, 18), "/data/show/mosaic-");

    EXPECT_EQ(photos[0], JSON::object({{"id", "photo-00"},
                                       {"x", 0},
                                       {"y", 0},
                                       {"w", 118},
                                       {"h", 118},
                                       {"index", 0},
                                       {"favorite", true},
                                       {"date", "1985-01-15T12:00:00"},
                                       {"location", nullptr},
                                       {"width", 360},
                                       {"height", 240},
                                       {"image", "/api/show/photo/photo-00.jpg"},
                                       {"fallback", "/data/previews/photo-00.jpg"},
                                       {"quality", "original"}}));
    const struct {
        std::size_t index;
        const char* id;
        const char* quality;
    } entries[] = {{1, "photo-01", "preview"}, {5, "photo-05", "unavailable"}, {6, ProjectFixture::uploadID, "original"},
                   {10, "photo-03", "original"}, {278, "photo-05", "unavailable"},
                   {279, ProjectFixture::uploadID, "original"}};
    for (const auto& e : entries) {
        EXPECT_EQ(photos[e.index]["id"], JSON(e.id)) << e.index;
        EXPECT_EQ(photos[e.index]["quality"], JSON(e.quality)) << e.index;
        EXPECT_EQ(photos[e.index]["index"], JSON(static_cast<std::int64_t>(e.index)));
    }
    // The last photo has no preview: no size either.
    EXPECT_EQ(photos[5]["width"], JSON());

    const fs::path atlas = project.root() / show["atlas"]->asString()->substr(1);
    const PillowImage pixels = ImageFiles::rawPixels(atlas);
    EXPECT_EQ(pixels.width(), 1632);
    testing::saveScreen(pixels, "shows/atlas");

    // A second call changes nothing and gives the same document.
    const auto drawn = fileStamp(atlas);
    EXPECT_EQ(ShowData::manifest(manifest, layout, project.store(), fs::path(), testing::assetsFolder()), show);
    EXPECT_EQ(fileStamp(atlas), drawn);
}

TEST(ShowManifest, TheAtlasHoldsEachThumbnailFittedInItsCell)
{
    ShowProject show;
    show.addPlaced(10);
    const auto thumb = [&](int i) { return show.data / "thumbs" / ("p" + std::to_string(i) + ".jpg"); };
    const auto box = [](double left, double top, double right, double bottom) { return PillowImage::BoxF{left, top, right, bottom}; };
    const PillowImage red(94, 94, std::array<std::uint8_t, 3>{200, 30, 30});
    // Each thumbnail and the box of it that fills the cell; no thumbnail or an unreadable one leaves
    // the cell background.
    const struct {
        std::optional<PillowImage> image;
        std::optional<PillowImage::BoxF> box;  // none: copied as it is
    } thumbnails[] = {
        {testing::sceneImage(1, 94, 94), std::nullopt},
        {testing::sceneImage(2, 200, 100), box(50, 0, 150, 100)},  // the middle 100 × 100
        {testing::sceneImage(3, 100, 200), box(0, 50, 100, 150)},
        {testing::sceneImage(4, 220, 147), box(36.5, 0, 183.5, 147)},
        {std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt},  // garbage
        {testing::sceneImage(6, 94, 94).gray(), std::nullopt},
        {testing::sceneImage(7, 50, 50), box(0, 0, 50, 50)},
        {testing::sceneImage(8, 300, 300), box(0, 0, 300, 300)},
        {red, std::nullopt},
    };
    std::vector<std::optional<PillowImage>> cells;
    for (int i = 0; i < 10; ++i) {
        const auto& t = thumbnails[i];
        if (t.image)
            writeManifestPhoto(thumb(i), *t.image);
        if (i == 5)
            testing::writeBytes(thumb(i), std::string("not an image"));
        if (!t.image) {
            cells.emplace_back();
            continue;
        }
        const PillowImage stored = ImageFiles::rawPixels(thumb(i)).rgb();
        cells.push_back(t.box ? stored.resize(94, 94, PillowImage::Filter::bicubic, t.box) : stored);
    }

    const JSON document = show.build();
    EXPECT_EQ(document["columns"], JSON(4));
    EXPECT_EQ(document["cell"], JSON(96));
    EXPECT_EQ(document["atlas_size"], JSON(384));
    const fs::path atlas = show.file(document, "atlas");
    EXPECT_EQ(atlas.filename().string().size(), std::string("atlas-").size() + 20 + 4);
    EXPECT_EQ(fileContents(atlas), manifestJpegOf(expectedAtlas(4, cells), 91));
    // Index 9, the red one, begins at (97, 193).
    const PillowImage pixels = ImageFiles::rawPixels(atlas);
    EXPECT_NEAR(pixels(97 + 2, 193 + 2, 0), 200, 12);
    EXPECT_NEAR(pixels(97 + 2, 193 + 2, 1), 30, 12);
    EXPECT_NEAR(pixels(97 + 91, 193 + 91, 0), 200, 12);
    EXPECT_NEAR(pixels(300, 300, 2), 45, 4) << "the cells beyond the photos are background";
    EXPECT_EQ(arrayMember(document, "photos")[9]["x"], JSON(360));

    // One photo: a single cell with its thumbnail at (1, 1).
    ShowProject single;
    single.addPlaced(1);
    writeManifestPhoto(single.data / "thumbs/p0.jpg", red);
    const JSON one = single.build();
    EXPECT_EQ(one["columns"], JSON(1));
    EXPECT_EQ(one["atlas_size"], JSON(96));
    EXPECT_EQ(fileContents(single.file(one, "atlas")),
              manifestJpegOf(expectedAtlas(1, {ImageFiles::rawPixels(single.data / "thumbs/p0.jpg")}), 91));
}

TEST(ShowManifest, PhotoEntriesFollowTheTilesWithTheLastRecordOfEachID)
{
    ShowProject show;
    const fs::path upload = show.data / "uploads/a.jpg";
    writeManifestPhoto(upload, testing::sceneImage(1, 60, 40));
    writeManifestPhoto(show.data / "previews/b.jpg", testing::sceneImage(2, 60, 40));
    writeManifestPhoto(show.data / "thumbs/.jpg", testing::sceneImage(3, 94, 94));
    // Where the hostile ids would lead if they named files.
    for (const char* file : {"x.jpg", "thumbs/...jpg", "previews/...jpg", "thumbs/a/b.jpg", "previews/a/b.jpg"})
        writeManifestPhoto(show.data / file, testing::sceneImage(4, 94, 94));

    show.photos = {
        JSON::object({{"id", "a"}, {"favorite", true}, {"date", "2020-01-01"}, {"preview_width", 300}, {"preview_height", 200}}),
        JSON::object({{"id", "b"}, {"date", "2021-01-01"}}),
        JSON::object({{"id", "a"},
                      {"favorite", false},
                      {"date", "2022-02-02"},
                      {"preview_width", 640},
                      {"preview_height", 480},
                      {"source_kind", "upload"},
                      {"source_path", upload.string()}}),
        JSON::object({{"date", "2023-03-03"}}),
        JSON::object({{"id", "../x"}}),
        JSON::object({{"id", "a/b"}}),
        JSON::object({{"id", ".."}}),
    };
    JSON noWidth = tile("b", 0, 40);
    noWidth.remove("w");
    JSON noID = tile("", 40, 40);
    noID.remove("id");
    show.tiles = {tile("a", 0, 0), tile("unknown", 40, 0), tile("a", 80, 0), noWidth, noID,
                  tile("../x", 0, 80), tile("a/b", 40, 80), tile("..", 80, 80)};
    const JSON document = show.build();

    const auto entry = [](const std::string& id, JSON x, JSON y, JSON w, std::int64_t index, JSON favorite, JSON date,
                          JSON width, JSON height, const std::string& quality) {
        return JSON::object({{"id", id}, {"x", x}, {"y", y}, {"w", w}, {"h", 40}, {"index", index}, {"favorite", favorite},
                             {"date", date}, {"location", nullptr}, {"width", width}, {"height", height},
                             {"image", "/api/show/photo/" + id + ".jpg"}, {"fallback", "/data/previews/" + id + ".jpg"},
                             {"quality", quality}});
    };
    const JSON expected = JSON::array({
        entry("a", 0, 0, 40, 0, false, "2022-02-02", 640, 480, "original"),
        entry("a", 80, 0, 40, 1, false, "2022-02-02", 640, 480, "original"),
        entry("b", 0, 40, nullptr, 2, false, "2021-01-01", nullptr, nullptr, "preview"),
        entry("", 40, 40, 40, 3, false, "2023-03-03", nullptr, nullptr, "unavailable"),
        entry("../x", 0, 80, 40, 4, false, nullptr, nullptr, nullptr, "unavailable"),
        entry("a/b", 40, 80, 40, 5, false, nullptr, nullptr, nullptr, "unavailable"),
        entry("..", 80, 80, 40, 6, false, nullptr, nullptr, nullptr, "unavailable"),
    });
    const auto photos = arrayMember(document, "photos");
    ASSERT_EQ(photos.size(), 7u);
    for (std::size_t i = 0; i < photos.size(); ++i)
        EXPECT_EQ(photos[i], expected[static_cast<std::int64_t>(i)]) << i;
    EXPECT_EQ(document["originals_available"], JSON(2));

    // Only the photo without an id has a thumbnail the atlas may draw: the hostile ids' cells stay
    // background, and no file of theirs was made.
    std::vector<std::optional<PillowImage>> cells(7);
    cells[3] = ImageFiles::rawPixels(show.data / "thumbs/.jpg");
    EXPECT_EQ(fileContents(show.file(document, "atlas")), manifestJpegOf(expectedAtlas(3, cells), 91));
    EXPECT_EQ(testing::folderEntries(show.data / "show").size(), 2u) << "the atlas and the place cache";
}

TEST(ShowManifest, TextsComeFromTheSettingsWithThePostersTitleOccasionAndYears)
{
    const JSON settings = JSON::object({{"display_name", "Anna"}, {"occasion", "50"}, {"footer", "1985 - 2025"}});
    const struct {
        const char* name;
        std::optional<JSON> settings;  // none: no data/project.json
        JSON layout;
        const char* title;
        const char* occasion;
        const char* footer;
    } cases[] = {
        {"the settings, occasion 40", settings, JSON::object(), "Anna", "40", "1985 - 2025"},
        {"the layout's texts", settings,
         JSON::object({{"title", "Bram"}, {"occasion", "60"}, {"years", "2000 - 2025"}}), "Bram", "60", "2000 - 2025"},
        {"layout texts of another kind", settings, JSON::object({{"title", 5}, {"occasion", 60}, {"years", JSON::array()}}),
         "Anna", "40", "1985 - 2025"},
        {"the show's own name", settings.merging(JSON::object({{"show", JSON::object({{"name", "Oma"}})}})),
         JSON::object(), "Oma", "40", "1985 - 2025"},
        {"a shape's noun", settings, JSON::object({{"occasion", "\u2665"}}), "Anna", "heart", "1985 - 2025"},
        // The older sample settings, named after the manifest's person.
        {"no settings: the manifest's person", std::nullopt, JSON::object(), "Carla", "40", "Original since 1986"},
    };
    for (const auto& c : cases) {
        ShowProject show;
        show.addPlaced(1);
        show.layoutMembers = c.layout;
        if (c.settings)
            show.project.write("data/project.json", c.settings->pythonFileText());
        JSON manifest = show.manifest();
        manifest.set("person", "Carla");
        const JSON document = ShowData::manifest(manifest, show.layout(), show.project.store(), fs::path(), std::nullopt);
        EXPECT_EQ(document["title"], JSON(c.title)) << c.name;
        EXPECT_EQ(document["texts"]->find("name")->asString(), c.title) << c.name;
        EXPECT_EQ(document["texts"]->find("occasion")->asString(), c.occasion) << c.name;
        EXPECT_EQ(document["texts"]->find("footer")->asString(), c.footer) << c.name;
        EXPECT_EQ(document["composition"], JSON()) << c.name;
        EXPECT_EQ(document["caption"], JSON("")) << c.name;
    }

    // A settings document that does not parse ends the call.
    ShowProject damaged;
    damaged.addPlaced(1);
    damaged.project.write("data/project.json", "{\"display_name\": ");
    EXPECT_THROW((void)damaged.build(), JSONParseError);
}

TEST(ShowManifest, WithoutAPlacedPhotoNothingIsWritten)
{
    const JSON photos = JSON::array({JSON::object({{"id", "p0"}})});
    const JSON tiles = JSON::array({tile("p0", 0, 0)});
    const struct {
        const char* name;
        JSON manifest;
        JSON layout;
    } cases[] = {
        {"tiles only of other photos", JSON::object({{"photos", photos}}),
         JSON::object({{"tiles", JSON::array({tile("p1", 0, 0), tile("p2", 40, 0)})}})},
        {"no tiles", JSON::object({{"photos", photos}}), JSON::object({{"tiles", JSON::array()}})},
        {"tiles of another kind", JSON::object({{"photos", photos}}), JSON::object({{"tiles", "p0"}})},
        {"no photos", JSON::object({{"photos", JSON::array()}}), JSON::object({{"tiles", tiles}})},
        {"photos of another kind", JSON::object({{"photos", JSON::object({{"p0", true}})}}), JSON::object({{"tiles", tiles}})},
        {"documents of another kind", JSON::array(), JSON("layout")},
    };
    for (const auto& c : cases) {
        testing::TemporaryProject project;
        project.write("data/manifest.json", c.manifest.pythonFileText());
        const auto before = project.snapshot();
        EXPECT_EQ(engineErrorOf([&] {
                      (void)ShowData::manifest(c.manifest, c.layout, project.store(), fs::path(), testing::assetsFolder());
                  }),
                  addPhotos)
            << c.name;
        EXPECT_EQ(project.snapshot(), before) << c.name;
    }
}

TEST(ShowManifest, OnlyAFilledMosaicHasTheSurfaceAndTheCanvas)
{
    ProjectFixture project([] {
        ProjectFixture::Setup setup;
        setup.photos = 3;
        setup.showFiles = true;
        return setup;
    }());
    const JSON manifest = project.store().loadManifest();
    const JSON current = project.store().currentLayout();
    const auto withGrid = [&](std::optional<JSON> grid) {
        JSON layout = current;
        if (grid)
            layout.set("grid", *grid);
        else
            layout.remove("grid");
        return layout;
    };
    JSON noSize = current;
    noSize.remove("width");
    noSize.remove("height");
    const struct {
        const char* name;
        JSON layout;
        bool surface;
    } cases[] = {
        {"grid 2", current, true},
        {"grid 2.0", withGrid(JSON::fromDouble(2.0)), true},
        {"grid 1", withGrid(JSON(1)), false},
        {"grid as the text 2", withGrid(JSON("2")), false},
        {"no grid", withGrid(std::nullopt), false},
        {"no size", noSize, true},
    };
    for (const auto& c : cases) {
        const JSON show = ShowData::manifest(manifest, c.layout, project.store(), fs::path(), testing::assetsFolder());
        EXPECT_EQ(show.find("mosaic_surface") != nullptr, c.surface) << c.name;
        EXPECT_EQ(show.find("canvas") != nullptr, c.surface) << c.name;
        if (c.surface)
            EXPECT_EQ(show["canvas"], JSON::array({2400, 1697})) << c.name;
        else
            EXPECT_EQ(keysOf(show).back(), "originals_available") << c.name;
    }
    EXPECT_EQ(engineErrorOf([&] { (void)ShowData::manifest(manifest, current, project.store(), fs::path(), std::nullopt); }),
              "The mosaic could not be read");
    JSON climbing = current;
    climbing.set("preview", "/output/../data/manifest.json");
    EXPECT_EQ(engineErrorOf([&] {
                  (void)ShowData::manifest(manifest, climbing, project.store(), fs::path(), testing::assetsFolder());
              }),
              "The mosaic could not be read");
}

TEST(ShowManifest, TheAtlasIsDrawnOncePerSetOfTilesAndThumbnails)
{
    ShowProject show;
    show.addPlaced(3);
    const auto thumb = [&](int i) { return show.data / "thumbs" / ("p" + std::to_string(i) + ".jpg"); };
    // The thumbnails of p0 and p2 are there; p1's comes later, as a project's thumbnails do.
    writeManifestPhoto(thumb(0), testing::sceneImage(0, 120, 90));
    writeManifestPhoto(thumb(2), testing::sceneImage(2, 120, 90));
    const JSON first = show.build();
    const fs::path atlas = show.file(first, "atlas");
    const auto drawn = fileContents(atlas);
    const auto cells = [&] {
        std::vector<std::optional<PillowImage>> fitted;
        for (int i = 0; i < 3; ++i)
            fitted.push_back(fs::exists(thumb(i)) ? std::optional(ShowData::fit(ImageFiles::rawPixels(thumb(i)).rgb(), 94, 94,
                                                                                     PillowImage::Filter::bicubic))
                                                  : std::nullopt);
        return fitted;
    };
    EXPECT_EQ(drawn, manifestJpegOf(expectedAtlas(2, cells()), 91));

    // Built again with nothing changed, the atlas is the one drawn.
    EXPECT_EQ(show.build()["atlas"], first["atlas"]);
    EXPECT_EQ(fileContents(atlas), drawn);

    // A thumbnail that comes, and one that changes, each make a new atlas that draws them; the earlier
    // atlases stay as they were.
    std::vector<JSON> atlases{first["atlas"].value()};
    for (const auto& [index, key] : {std::pair{1, 1}, std::pair{2, 9}}) {
        const auto before = fs::exists(thumb(index)) ? std::optional(fs::last_write_time(thumb(index))) : std::nullopt;
        writeManifestPhoto(thumb(index), testing::sceneImage(key, 120, 90));
        if (before)
            fs::last_write_time(thumb(index), *before + std::chrono::seconds(1));  // later, whatever the clock's grain
        const JSON changed = show.build();
        EXPECT_EQ(std::count(atlases.begin(), atlases.end(), changed["atlas"].value()), 0) << "thumbnail " << index;
        EXPECT_EQ(fileContents(show.file(changed, "atlas")), manifestJpegOf(expectedAtlas(2, cells()), 91))
            << "thumbnail " << index;
        atlases.push_back(changed["atlas"].value());
    }
    EXPECT_EQ(fileContents(atlas), drawn);

    // A thumbnail that goes makes a new atlas with that cell plain again.
    fs::remove(thumb(0));
    const JSON without = show.build();
    EXPECT_EQ(std::count(atlases.begin(), atlases.end(), without["atlas"].value()), 0);
    EXPECT_EQ(fileContents(show.file(without, "atlas")), manifestJpegOf(expectedAtlas(2, cells()), 91));

    // Moved tiles make a new atlas beside the old one.
    show.tiles[1] = tile("p1", 400, 400);
    const JSON moved = show.build();
    EXPECT_NE(moved["atlas"], without["atlas"]);
    EXPECT_TRUE(fs::exists(show.file(without, "atlas")));
}

TEST(ShowManifest, ListsTheProjectsVideosWithTheMoviesOfLivePhotos)
{
    ShowProject show;
    show.addPlaced(1);
    // A live photo of the library, placed, whose movie lies in the library's originals.
    const std::string live = testing::PhotosLibraryFixture::uuid(1);
    testing::TemporaryFolder libraryFolder;
    const fs::path library = libraryFolder / "Test.photoslibrary";
    fs::create_directories(library / "originals/A");
    testing::writeBytes(library / "originals/A" / (live + "_3.mov"),
                        testing::clipBytes({.width = 32, .height = 32, .seconds = 0.1}, ".mov"));
    show.photos.push_back(JSON::object({{"id", live}, {"live", true}, {"directory", "A"}}));
    show.tiles.push_back(tile(live, 40, 0));
    show.project.write("data/videos/catalog.json",
                       JSON::array({JSON::object({{"id", "v1"}, {"duration_seconds", 5}, {"photo", nullptr}})}).pythonFileText());

    const JSON document = ShowData::manifest(show.manifest(), show.layout(), show.project.store(), library, std::nullopt);
    const auto videos = arrayMember(document, "videos");
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_EQ(videos[0], JSON::object({{"id", "v1"}, {"url", "/api/show/video/v1.mp4"}, {"duration_seconds", 5},
                                       {"purpose", "presentation"}, {"photo", nullptr}}));
    EXPECT_EQ(videos[1]["purpose"], JSON("live"));
    EXPECT_EQ(videos[1]["photo"], JSON(live));
}

TEST(ShowManifest, LabelsThePlacesOfTheRealLibrarysPhotos)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    testing::TemporaryFolder folder;
    const fs::path library = testing::copyOfRealLibrary(folder.path());
    ShowProject show;
    const std::string id = "3DD2C897-F19E-4CA6-8C22-B027D5A71907";
    show.photos = {JSON::object({{"id", id}, {"date", "2019-05-01T08:00:00"}})};
    show.tiles = {tile(id, 0, 0)};
    const JSON document = ShowData::manifest(show.manifest(), show.layout(), show.project.store(), library, std::nullopt);
    const JSON entry = arrayMember(document, "photos")[0];
    EXPECT_NE((*entry["location"])["label"]->asString()->find("Adelaide"), std::string::npos) << entry.pythonCompactText();
    // The date is the library's, with the photo's time-zone offset.
    EXPECT_NE(entry["date"], JSON("2019-05-01T08:00:00"));
    EXPECT_TRUE(fs::exists(show.data / "show/locations.json"));
}

}  // namespace
}  // namespace rirazovar
