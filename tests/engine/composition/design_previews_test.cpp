#include "engine/composition/design_previews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/composition/design_profiles.h"
#include "engine/composition/photo_colours.h"
#include "engine/composition/print_proof.h"
#include "engine/composition/renderer.h"
#include "engine/imaging/image_files.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_fixture.h"
#include "tests/support/screens.h"

namespace rirazovar {
namespace {

using testing::engineErrorOf;
using testing::ProjectFixture;

// A project whose published layout ("r0") the previews start from; each photo's "color" is its tile's.
class PreviewProject : public ProjectFixture {
public:
    explicit PreviewProject(Setup setup = small()) : ProjectFixture(setup)
    {
        for (std::int64_t index = 0; index < setup.photos; ++index) {
            const auto tile = tileImage(index, 1);
            setPhotoMember(photoIDs()[static_cast<std::size_t>(index)], "color",
                           JSON::array({JSON::fromInt(tile(0, 0, 0)), JSON::fromInt(tile(0, 0, 1)),
                                        JSON::fromInt(tile(0, 0, 2))}));
        }
        Renderer::Options options;
        options.run = "r0";
        options.target = setup.photos;
        (void)Renderer::render(store(), testing::assetsFolder(), manifest(), options);
    }

    static Setup small()
    {
        Setup setup;
        setup.photos = 40;
        return setup;
    }

    [[nodiscard]] JSON layout() const { return store().currentLayout(); }
    [[nodiscard]] JSON settings() const { return store().loadSettings(); }
    [[nodiscard]] DesignPreviews previews() const { return DesignPreviews(store(), testing::assetsFolder()); }
    [[nodiscard]] std::vector<PosterDesign> designs() const { return previews().designs(layout(), manifest(), settings()); }

    [[nodiscard]] std::vector<DesignPreviews::Preview> render(const std::vector<PosterDesign>& designs,
                                                              std::int64_t longEdge = 720,
                                                              const DesignPreviews::Ready& ready = {}) const
    {
        return previews().render(designs, layout(), manifest(), settings(), longEdge, ready);
    }
};

// The previews handed to ready, kept from whichever thread hands them.
struct Handed {
    std::mutex lock;
    std::vector<std::int64_t> indices;

    DesignPreviews::Ready callback()
    {
        return [this](const DesignPreviews::Preview& preview) {
            const std::lock_guard guard(lock);
            indices.push_back(preview.index);
        };
    }
    [[nodiscard]] std::set<std::int64_t> set() const { return {indices.begin(), indices.end()}; }
};

PosterDesign design(std::string orientation, std::string palette = "ivory", std::string style = "modern")
{
    return {std::move(orientation), std::move(palette), std::nullopt, std::move(style), true, ""};
}

PillowImage::Size sizeOf(const PillowImage& image) { return {image.width(), image.height()}; }

std::array<std::uint8_t, 3> pixel(const PillowImage& image, std::int64_t x, std::int64_t y)
{
    return {image(x, y, 0), image(x, y, 1), image(x, y, 2)};
}

TEST(DesignPreviews, TileCacheGivesBackWhatWasStoredUnderIdAndSize)
{
    DesignPreviews::TileCache cache;
    EXPECT_EQ(DesignPreviews::TileCache::key("A", 24, 24), "A 24x24");
    const PillowImage red(24, 24, std::array<std::uint8_t, 3>{255, 0, 0});
    cache.store(DesignPreviews::TileCache::key("A", 24, 24), red);
    cache.store(DesignPreviews::TileCache::key("B", 24, 24),
                std::make_exception_ptr(ImageFiles::ReadError("cannot identify image file 'B.jpg'")));

    EXPECT_EQ(cache.image("A", 24, 24), red);
    EXPECT_THROW((void)cache.image("B", 24, 24), ImageFiles::ReadError);
    EXPECT_EQ(engineErrorOf([&] { (void)cache.image("A", 24, 25); }), "Photo A is missing.");
    EXPECT_EQ(engineErrorOf([&] { (void)cache.image("C", 24, 24); }), "Photo C is missing.");
}

TEST(DesignPreviews, PagesAreOnePerOrientationInUseLandscapeFirst)
{
    using Orientations = std::vector<bool>;
    const struct {
        const char* label;
        std::vector<PosterDesign> designs;
        Orientations pages;
    } cases[] = {
        {"all landscape", {design("landscape"), design("landscape", "white")}, {false}},
        {"mixed, portrait first", {design("portrait"), design("landscape"), design("portrait")}, {false, true}},
        {"all portrait", {design("portrait")}, {true}},
        {"none", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesignPreviews::pageOrientations(c.designs), c.pages) << c.label;

    const struct {
        Engine::Size canvas;
        std::int64_t longEdge;
        Engine::Size page;
    } sizes[] = {
        {{1697, 2400}, 720, {509, 720}},  // 509.1
        {{2400, 1697}, 720, {720, 509}},
        {{2400, 1697}, 360, {360, 255}},  // 254.55
        {{2400, 1697}, 1600, {1600, 1131}},
        {{2400, 1714}, 720, {720, 514}},  // 50x70: 514.2
        {{2400, 1700}, 1200, {1200, 850}},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(DesignPreviews::pageSize(s.canvas, s.longEdge), s.page) << s.canvas.width << "x" << s.canvas.height;
}

TEST(DesignPreviews, DrawsTheSixIdeasOfAProjectInDesignOrder)
{
    const PreviewProject project;
    const auto designs = project.designs();
    ASSERT_EQ(designs.size(), 6u);
    EXPECT_EQ(designs, DesignProfiles::designs("birthday", "40",
                                               PhotoColours::colours(project.layout(), project.manifest()),
                                               PrintProof::load(testing::assetsFolder())));
    Handed handed;
    const auto started = std::chrono::steady_clock::now();
    const auto previews = project.render(designs, 720, handed.callback());
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    ASSERT_EQ(previews.size(), 6u);
    EXPECT_EQ(handed.set(), (std::set<std::int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(handed.indices.size(), 6u);
    for (std::size_t i = 0; i < previews.size(); ++i) {
        EXPECT_EQ(previews[i].index, static_cast<std::int64_t>(i));
        EXPECT_EQ(previews[i].design, designs[i]);
        EXPECT_EQ(previews[i].image.width(), 720) << i;
        EXPECT_EQ(previews[i].image.height(), 509) << i;
        EXPECT_GT(previews[i].seconds, 0.0) << i;
        EXPECT_LE(previews[i].seconds, elapsed) << i;
    }
    // The ground of each idea: ivory, then butter; white for the fourth, midnight for the sixth.
    EXPECT_EQ(pixel(previews[0].image, 2, 2), (std::array<std::uint8_t, 3>{0xf6, 0xf2, 0xe9}));
    EXPECT_EQ(pixel(previews[3].image, 2, 2), (std::array<std::uint8_t, 3>{0xff, 0xff, 0xff}));
    EXPECT_EQ(pixel(previews[5].image, 2, 2), (std::array<std::uint8_t, 3>{0x20, 0x2b, 0x29}));
    EXPECT_NE(pixel(previews[1].image, 2, 2), pixel(previews[0].image, 2, 2));
}

TEST(DesignPreviews, EachOrientationGetsItsOwnPageSize)
{
    const PreviewProject project;
    const auto previews = project.render({design("portrait"), design("landscape"), design("portrait", "midnight")});
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_EQ(sizeOf(previews[0].image), (PillowImage::Size{509, 720}));
    EXPECT_EQ(sizeOf(previews[1].image), (PillowImage::Size{720, 509}));
    EXPECT_EQ(sizeOf(previews[2].image), (PillowImage::Size{509, 720}));
    // Both portrait designs are drawn from one page: only the colours differ.
    EXPECT_NE(previews[0].image, previews[2].image);
}

TEST(DesignPreviews, ANameScaleIsHeldInItsRange)
{
    const PreviewProject project;
    PosterDesign large = design("landscape");
    large.textScale = 2.0;
    PosterDesign largest = design("landscape");
    largest.textScale = 1.6;
    const auto previews = project.render({large, largest, design("landscape")});
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_EQ(previews[0].image, previews[1].image);
    EXPECT_NE(previews[0].image, previews[2].image);
}

TEST(DesignPreviews, AFailingDesignLetsTheOthersFinishThenFails)
{
    const PreviewProject project;
    Handed handed;
    const std::vector<PosterDesign> designs{design("landscape"), design("portrait", "ivory", "gothic"),
                                            design("portrait", "white")};
    EXPECT_EQ(engineErrorOf([&] { (void)project.render(designs, 360, handed.callback()); }),
              "Unknown typography preset: 'gothic'.");
    EXPECT_EQ(handed.set(), (std::set<std::int64_t>{0, 2}));

    PosterDesign captioned = design("landscape");
    captioned.captionStyle = "script";
    EXPECT_EQ(engineErrorOf([&] { (void)project.render({captioned}, 360); }), "Unknown caption style: 'script'.");
}

TEST(DesignPreviews, WhatEveryPageNeedsFailsBeforeAnyDesign)
{
    const PreviewProject project;
    const auto designs = project.designs();
    const std::string firstTile = *(*project.layout()["tiles"])[0]->find("id")->asString();

    Handed handed;
    project.removePhotos({firstTile});
    EXPECT_EQ(engineErrorOf([&] { (void)project.render(designs, 360, handed.callback()); }),
              "Photo " + firstTile + " is missing.");
    EXPECT_EQ(engineErrorOf([&] { (void)project.render({design("portrait")}, 360, handed.callback()); }),
              "Photo " + firstTile + " is missing.");

    project.write("data/removed.json", "[{\"photo\": ");
    EXPECT_THROW((void)project.render(designs, 360, handed.callback()), JSONParseError);

    JSON settings = project.settings();
    settings.set("typography", "gothic");
    EXPECT_NE(engineErrorOf([&] {
                  (void)project.previews().render(designs, JSON::object(), project.manifest(), settings, 360,
                                                  handed.callback());
              }),
              "(no error)");
    EXPECT_TRUE(handed.indices.empty());
}

TEST(DesignPreviews, RemovedPhotosAreReadOnlyFromAList)
{
    const PreviewProject project;
    const std::vector<PosterDesign> designs{design("landscape")};
    EXPECT_EQ(project.render(designs, 360).size(), 1u);  // no data/removed.json
    project.write("data/removed.json", "{\"photo\": {\"id\": \"photo-00\"}}");
    EXPECT_EQ(project.render(designs, 360).size(), 1u);

    Handed handed;
    EXPECT_TRUE(project.render({}, 360, handed.callback()).empty());
    EXPECT_TRUE(handed.indices.empty());
}

TEST(DesignPreviews, ATileThatCannotBeReadFailsTheDesignsThatDrawIt)
{
    const PreviewProject project;
    JSON layout = project.layout();
    JSON::Array tiles(layout["tiles"]->asArray()->begin(), layout["tiles"]->asArray()->end());
    const std::string unreadable = *tiles[0]["id"]->asString();
    std::filesystem::remove(project.root() / "data" / "tiles" / (unreadable + ".jpg"));
    EXPECT_THROW((void)project.render({design("landscape")}, 360), ImageFiles::ReadError);

    // An id that is no plain file name names no tile file, even when a photo has it.
    const PreviewProject other;
    JSON manifest = other.manifest();
    JSON::Array photos(manifest["photos"]->asArray()->begin(), manifest["photos"]->asArray()->end());
    photos.push_back(JSON::object({{"id", "../photo-01"}}));
    manifest.set("photos", JSON(std::move(photos)));
    layout = other.layout();
    tiles.assign(layout["tiles"]->asArray()->begin(), layout["tiles"]->asArray()->end());
    tiles[0].set("id", "../photo-01");
    layout.set("tiles", JSON(std::move(tiles)));
    try {
        (void)other.previews().render({design("landscape")}, layout, manifest, other.settings(), 360, {});
        ADD_FAILURE() << "a tile outside the tiles folder was drawn";
    } catch (const ImageFiles::ReadError& error) {
        EXPECT_NE(error.description.find("cannot identify image file"), std::string::npos) << error.description;
    }
}

// The six ideas of two fixture projects as PNG files in the build tree's screens/design-previews, for a
// person to look at: a birthday (all landscape, one ground from the photos) and a memorial heart (three
// upright ideas, three landscape).
TEST(DesignPreviews, KeptMasksAndTilesDrawTheSamePictureWithoutReadingAgain)
{
    const PreviewProject project;
    const auto memory = std::make_shared<DesignPreviews::Memory>();
    const DesignPreviews remembering(project.store(), testing::assetsFolder(), memory);
    const auto draw = [&](const DesignPreviews& previews, const PosterDesign& design) {
        return previews.render({design}, project.layout(), project.manifest(), project.settings(), 720, {})
            .front()
            .image;
    };
    const auto white = design("landscape", "white", "classic");
    const PillowImage fresh = draw(project.previews(), white);

    (void)draw(remembering, design("landscape", "midnight"));
    EXPECT_GT(memory->tileBytes(), 0);
    // Every tile file made unreadable, with its size and time as before: another design draws from what
    // the first render kept, to the same pixels, reading no file.
    for (const auto& entry : std::filesystem::directory_iterator(project.root() / "data" / "tiles")) {
        const auto time = std::filesystem::last_write_time(entry.path());
        const auto size = std::filesystem::file_size(entry.path());
        project.write("data/tiles/" + entry.path().filename().string(), std::string(size, 'x'));
        std::filesystem::last_write_time(entry.path(), time);
    }
    EXPECT_EQ(draw(remembering, white), fresh);
    // Without a memory every tile is read again.
    EXPECT_THROW((void)draw(project.previews(), white), ImageFiles::ReadError);
}

TEST(DesignPreviews, AKeptTileWhoseFileChangedIsReadAgain)
{
    const PreviewProject project;
    const auto memory = std::make_shared<DesignPreviews::Memory>();
    const DesignPreviews remembering(project.store(), testing::assetsFolder(), memory);
    const auto draw = [&](const DesignPreviews& previews) {
        return previews.render({design("landscape")}, project.layout(), project.manifest(), project.settings(), 720, {})
            .front()
            .image;
    };
    const PillowImage before = draw(remembering);

    // Every tile black, written later and at another size than before: their stamps change.
    for (const auto& id : project.photoIDs()) {
        const auto file = project.root() / "data" / "tiles" / (id + ".jpg");
        testing::writeJpeg(file, PillowImage(80, 80, std::array<std::uint8_t, 3>{0, 0, 0}));
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    }
    const PillowImage after = draw(remembering);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, draw(project.previews()));
}

TEST(DesignPreviews, MemoryLetsTheLeastRecentlyUsedGo)
{
    // Room for two tiles of 10 × 10 × 3 bytes, and for two masks.
    DesignPreviews::Memory memory(600, 2);
    const auto tile = [](std::uint8_t grey) { return PillowImage(10, 10, std::array<std::uint8_t, 3>{grey, grey, grey}); };
    memory.keepTile("a", tile(1));
    memory.keepTile("b", tile(2));
    ASSERT_TRUE(memory.tile("a"));  // a is now used more recently than b
    memory.keepTile("c", tile(3));
    EXPECT_EQ(memory.tileBytes(), 600);
    EXPECT_EQ(memory.tile("a"), tile(1));
    EXPECT_FALSE(memory.tile("b"));
    EXPECT_EQ(memory.tile("c"), tile(3));
    memory.keepTile("c", tile(4));  // kept again: replaced, counted once
    EXPECT_EQ(memory.tileBytes(), 600);
    EXPECT_EQ(memory.tile("c"), tile(4));

    for (const char* key : {"m1", "m2", "m3"})
        memory.keepMask(key, tile(9));
    EXPECT_FALSE(memory.mask("m1"));
    EXPECT_TRUE(memory.mask("m2") && memory.mask("m3"));
}

TEST(DesignPreviews, SixIdeasForAPersonToLookAt)
{
    for (const auto& [name, occasion] : {std::pair<std::string, std::string>{"birthday", "40"}, {"memory", "\u2665"}}) {
        ProjectFixture::Setup setup;
        setup.photos = 120;
        setup.occasion = occasion;
        setup.tileSide = 96;
        const PreviewProject project(setup);
        const auto designs = project.designs();
        const auto previews = project.render(designs, 720);
        ASSERT_EQ(previews.size(), 6u) << name;
        for (const auto& preview : previews)
            testing::saveScreen(preview.image, "design-previews/" + name + "-" + std::to_string(preview.index + 1) + "-" +
                                                   preview.design.ground + "-" + preview.design.textStyle);
    }
    EXPECT_TRUE(std::filesystem::exists(testing::screensFolder() / "design-previews" / "memory-1-white-quiet.png"));
}

}  // namespace
}  // namespace rirazovar
