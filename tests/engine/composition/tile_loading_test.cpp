#include "engine/composition/tile_loading.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/file_stamp.h"
#include "engine/imaging/image_files.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::TemporaryFolder;

Renderer::TileWork work(std::string id, std::int64_t w, std::int64_t h)
{
    return {std::move(id), {0, 0, w, h}, 0, 0, w, h};
}

std::string errorOf(const Renderer::TileLoader& loader, const Renderer::TileWork& tile)
{
    try {
        (void)loader(tile);
    } catch (const ImageFiles::ReadError& error) {
        return error.description;
    }
    return "(no error)";
}

TEST(TileLoader, ReadsTheTileAndResizesItToTheTile)
{
    TemporaryFolder folder;
    const auto image = testing::patternImage(1, 7, 40, 30, 3);
    ImageFiles::save(image, folder.path() / "photo-1.jpg", 95);
    const auto stored = ImageFiles::rawPixels(folder.path() / "photo-1.jpg");
    const auto loader = Renderer::tileLoader(folder.path(), {}, std::make_shared<Renderer::Counter>(), 1);
    EXPECT_EQ(loader(work("photo-1", 40, 30)), stored);
    EXPECT_EQ(loader(work("photo-1", 20, 15)),
              stored.resize(20, 15, PillowImage::Filter::lanczos, PillowImage::BoxF{0, 0, 40, 30}));
}

TEST(TileLoader, FailsWithTheReadersErrorForAMissingOrForeignFile)
{
    TemporaryFolder folder;
    const auto tiles = folder.path() / "tiles";
    std::filesystem::create_directories(tiles);
    // A real image beside the tile folder, which an id must not reach.
    ImageFiles::save(PillowImage(4, 4, {1, 2, 3}), folder.path() / "outside.jpg");
    const auto loader = Renderer::tileLoader(tiles, {}, std::make_shared<Renderer::Counter>(), 1);
    const auto path = [&](const std::string& name) { return "cannot identify image file '" + (tiles / name).string() + "'"; };
    const struct { const char* id; std::string expected; } cases[] = {
        {"missing", path("missing.jpg")},
        {"", path(".jpg")},  // a tile record without an id
        {"../outside", path("../outside.jpg")},
        {"a/b", path("a/b.jpg")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(loader, work(c.id, 4, 4)), c.expected) << c.id;
}

TEST(TileLoader, ReportsEachTileFromAnyThreadHeldAtTheTotal)
{
    TemporaryFolder folder;
    ImageFiles::save(PillowImage(8, 8, {10, 20, 30}), folder.path() / "p.jpg");
    std::mutex lock;
    std::vector<std::pair<double, std::string>> reports;
    const auto counter = std::make_shared<Renderer::Counter>();
    const auto loader = Renderer::tileLoader(
        folder.path(),
        [&](double fraction, const std::string& message) {
            const std::lock_guard guard(lock);
            reports.emplace_back(fraction, message);
        },
        counter, 4);
    tbb::parallel_for(0, 5, [&](int) { (void)loader(work("p", 8, 8)); });
    EXPECT_EQ(counter->value(), 5);
    std::sort(reports.begin(), reports.end());
    ASSERT_EQ(reports.size(), 5u);
    const std::vector<std::string> messages{"Drawing photo 1 of 4…", "Drawing photo 2 of 4…", "Drawing photo 3 of 4…",
                                            "Drawing photo 4 of 4…", "Drawing photo 4 of 4…"};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, messages[i]);
        EXPECT_DOUBLE_EQ(reports[i].first, 0.7 * static_cast<double>(std::min<std::size_t>(i + 1, 4)) / 4.0);
    }
}

// The tile and thumbnail files of a photo as the import writes them: the tile within 1000 × 1000 at
// quality 94, the thumbnail reduced from it within 220 × 220 at quality 85.
void writeImportedPhoto(const std::filesystem::path& data, const std::string& id, const PillowImage& crop)
{
    const auto tile = crop.thumbnail(1000, 1000);
    ImageFiles::save(tile, data / "tiles" / (id + ".jpg"), 94);
    ImageFiles::save(tile.thumbnail(220, 220), data / "thumbs" / (id + ".jpg"), 85);
}

// The mean of the absolute differences of neighbouring samples across and down: how much fine detail
// a picture shows.
double detail(const PillowImage& image)
{
    const auto bands = image.bands(), width = image.width(), height = image.height();
    const auto pixels = image.pixels();
    double sum = 0;
    for (std::int64_t y = 0; y + 1 < height; ++y)
        for (std::int64_t x = 0; x + 1 < width; ++x)
            for (std::int64_t b = 0; b < bands; ++b) {
                const auto at = [&](std::int64_t dx, std::int64_t dy) {
                    return static_cast<int>(pixels[static_cast<std::size_t>(((y + dy) * width + x + dx) * bands + b)]);
                };
                sum += std::abs(at(1, 0) - at(0, 0)) + std::abs(at(0, 1) - at(0, 0));
            }
    return sum / static_cast<double>((width - 1) * (height - 1) * bands * 2);
}

double meanDifference(const PillowImage& a, const PillowImage& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels().size(); ++i)
        sum += std::abs(static_cast<int>(a.pixels()[i]) - static_cast<int>(b.pixels()[i]));
    return sum / static_cast<double>(a.pixels().size());
}

TEST(SmallTile, TakesTheSmallestStoredPictureThatCoversTheCell)
{
    // The thumbnail is red and the tile blue, so the colour of a cell tells which one drew it.
    TemporaryFolder folder;
    const auto data = folder.path();
    std::filesystem::create_directories(data / "tiles");
    std::filesystem::create_directories(data / "thumbs");
    for (const char* id : {"a", "no-thumb", "broken-thumb", "small"})
        ImageFiles::save(PillowImage(1000, 1000, {20, 40, 220}), data / "tiles" / (std::string(id) + ".jpg"), 94);
    ImageFiles::save(PillowImage(220, 220, {220, 30, 30}), data / "thumbs" / "a.jpg", 85);
    testing::writeBytes(data / "thumbs" / "broken-thumb.jpg", "not a picture");
    ImageFiles::save(PillowImage(120, 120, {220, 30, 30}), data / "tiles" / "small.jpg", 94);
    ImageFiles::save(PillowImage(120, 120, {220, 30, 30}), data / "thumbs" / "small.jpg", 85);
    const struct {
        const char* id;
        std::int64_t width, height;
        bool red;
    } cases[] = {
        {"a", 90, 90, true},          {"a", 220, 220, true},          {"a", 221, 90, false},
        {"a", 90, 400, false},        {"no-thumb", 90, 90, false},    {"broken-thumb", 90, 90, false},
        {"small", 300, 300, true},  // nothing larger is stored: the tile itself, enlarged
    };
    for (const auto& c : cases) {
        const auto image = Renderer::smallTile(data / "tiles", data / "thumbs", c.id, c.width, c.height);
        EXPECT_EQ((PillowImage::Size{image.width(), image.height()}), (PillowImage::Size{c.width, c.height})) << c.id;
        const int red = image(c.width / 2, c.height / 2, 0);
        EXPECT_EQ(red > 128, c.red) << c.id << " at " << c.width << "x" << c.height << ": red " << red;
    }
    EXPECT_EQ(errorOf(Renderer::tileLoader(data / "tiles", {}, std::make_shared<Renderer::Counter>(), 1,
                                           Renderer::TileSource::smallest),
                      work("missing", 9, 9)),
              "cannot identify image file '" + (data / "tiles" / "missing.jpg").string() + "'");
}

TEST(SmallTile, StaysWithinTheResamplingsErrorOfTheWholeTile)
{
    // Real photographs at the cell sizes of the design ideas (17, 36), the maker's preview (80), a
    // studio preview (130) and larger: drawn from the thumbnail or a scaled decode of the tile, a cell
    // looks as drawn from the whole tile: as sharp within a tenth, and on average within a few levels
    // (the thumbnail's own reduction and its JPEG; the worst, 3 levels, at 130 pixels from 220).
    TemporaryFolder folder;
    const auto data = folder.path();
    std::filesystem::create_directories(data / "tiles");
    std::filesystem::create_directories(data / "thumbs");
    const std::filesystem::path samples = "/usr/lib/python3/dist-packages/skimage/data";
    const std::vector<std::string> photographs{"astronaut.png", "coffee.png", "chelsea.png", "motorcycle_left.png",
                                               "rocket.jpg"};
    for (const auto& name : photographs) {
        const auto photo = ImageFiles::openPhoto(samples / name);
        const std::int64_t side = std::min(photo.width(), photo.height());
        // Enlarged past the tile's size, as a camera photo is, then cut and reduced as the import does.
        const auto square = photo.crop({(photo.width() - side) / 2, (photo.height() - side) / 2,
                                        (photo.width() + side) / 2, (photo.height() + side) / 2})
                                .resize(1400, 1400, PillowImage::Filter::bicubic);
        writeImportedPhoto(data, name, square);
    }
    for (const auto& name : photographs)
        for (const std::int64_t side : {17, 36, 80, 130, 221, 400}) {
            const auto small = Renderer::smallTile(data / "tiles", data / "thumbs", name, side, side);
            const auto whole = ImageFiles::rawPixels(data / "tiles" / (name + ".jpg"))
                                   .resize(side, side, PillowImage::Filter::lanczos, std::nullopt, 2.0);
            const double difference = meanDifference(small, whole);
            const double sharpness = detail(small) / detail(whole);
            EXPECT_LT(difference, 3.5) << name << " at " << side;
            EXPECT_GT(sharpness, 0.9) << name << " at " << side;
            EXPECT_LT(sharpness, 1.1) << name << " at " << side;
        }
}

TEST(SizedCopies, APrintKeepsTheExactTileOfEachCellSizeAndDrawsLaterPrintsFromIt)
{
    TemporaryFolder folder;
    const auto tiles = folder.path();
    const auto tile = tiles / "p.jpg";
    ImageFiles::save(testing::sceneImage(4, 600, 600), tile, 98);
    const auto loader = Renderer::tileLoader(tiles, {}, std::make_shared<Renderer::Counter>(), 1,
                                             Renderer::TileSource::sizedCopies);
    const auto exact = [&](std::int64_t w, std::int64_t h) {
        return ImageFiles::rawPixels(tile).resize(w, h, PillowImage::Filter::lanczos);
    };
    const auto stamp = *fileStamp(tile);
    const auto copy = *Renderer::sizedCopyFile(tiles, "p", stamp, {150, 149});
    EXPECT_EQ(copy, tiles / "sized" / "p" /
                        ("150x149-" + std::to_string(stamp.modified) + "-" + std::to_string(stamp.size) + ".png"));

    // The first print decodes the tile and keeps the cell's pixels; the next reads them from the copy.
    EXPECT_EQ(loader(work("p", 150, 149)), exact(150, 149));
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(ImageFiles::rawPixels(copy), exact(150, 149));
    ImageFiles::save(PillowImage(150, 149, {1, 2, 3}), copy, ImageFiles::Dpi{});
    EXPECT_EQ(loader(work("p", 150, 149)), PillowImage(150, 149, {1, 2, 3})) << "drawn from the copy";

    // A cell as large as the tile, or larger, keeps no copy: the tile is as quick to read.
    EXPECT_EQ(loader(work("p", 600, 600)), ImageFiles::rawPixels(tile));
    EXPECT_EQ(loader(work("p", 800, 500)), exact(800, 500));
    EXPECT_FALSE(std::filesystem::exists(*Renderer::sizedCopyFile(tiles, "p", stamp, {600, 600})));
    EXPECT_FALSE(std::filesystem::exists(*Renderer::sizedCopyFile(tiles, "p", stamp, {800, 500})));

    // A damaged copy is made again from the tile.
    testing::writeBytes(copy, "not a picture");
    EXPECT_EQ(loader(work("p", 150, 149)), exact(150, 149));
    EXPECT_EQ(ImageFiles::rawPixels(copy), exact(150, 149));

    // A new tile is never drawn from the old tile's copies, which go once the new tile's are made.
    ImageFiles::save(testing::sceneImage(9, 640, 640), tile, 98);
    EXPECT_EQ(loader(work("p", 150, 149)), exact(150, 149));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tiles / "sized" / "p"), std::filesystem::directory_iterator()), 1);
}

TEST(SizedCopies, TheNewestFewSizesStay)
{
    TemporaryFolder folder;
    const auto tiles = folder.path();
    ImageFiles::save(testing::sceneImage(2, 500, 500), tiles / "p.jpg", 98);
    const std::vector<PillowImage::Size> sizes{{100, 100}, {120, 120}, {140, 140}, {160, 160}, {180, 180}, {200, 200}};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        Renderer::keepSizedCopies(tiles, "p", std::span(&sizes[i], 1));
        // Modification times a second apart, so that the order of the copies is plain.
        const auto file = *Renderer::sizedCopyFile(tiles, "p", *fileStamp(tiles / "p.jpg"), sizes[i]);
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::seconds(100 - static_cast<int>(i)));
    }
    const auto stamp = *fileStamp(tiles / "p.jpg");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(std::filesystem::exists(*Renderer::sizedCopyFile(tiles, "p", stamp, sizes[i])), i >= 2)
            << sizes[i].width;

    // Several sizes from one decode, each the exact tile of its cell.
    const std::vector<PillowImage::Size> two{{90, 91}, {30, 20}};
    Renderer::keepSizedCopies(tiles, "p", two);
    for (const auto& size : two)
        EXPECT_EQ(ImageFiles::rawPixels(*Renderer::sizedCopyFile(tiles, "p", stamp, size)),
                  ImageFiles::rawPixels(tiles / "p.jpg").resize(size.width, size.height, PillowImage::Filter::lanczos))
            << size.width;
    EXPECT_FALSE(Renderer::sizedCopyFile(tiles, "../p", stamp, {1, 1}));
}

TEST(SizedCopies, StayInsideThePrintTilesFolder)
{
    // A project whose sized/ leads elsewhere: the print draws from the tile and writes nothing there.
    TemporaryFolder folder;
    const auto tiles = folder.path() / "print_tiles";
    const auto elsewhere = folder.path() / "elsewhere";
    std::filesystem::create_directories(tiles);
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, tiles / "sized");
    ImageFiles::save(testing::sceneImage(6, 300, 300), tiles / "p.jpg", 98);
    const auto loader = Renderer::tileLoader(tiles, {}, std::make_shared<Renderer::Counter>(), 1,
                                             Renderer::TileSource::sizedCopies);
    EXPECT_EQ(loader(work("p", 50, 50)),
              ImageFiles::rawPixels(tiles / "p.jpg").resize(50, 50, PillowImage::Filter::lanczos));
    EXPECT_FALSE(Renderer::sizedCopyFile(tiles, "p", *fileStamp(tiles / "p.jpg"), {50, 50}));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST(TileResults, HoldsEachOutcomeUntilTaken)
{
    Renderer::TileResults results(3);
    results.set(0, PillowImage(1, 1, {1, 2, 3}));
    results.set(2, std::make_exception_ptr(std::runtime_error("broken")));
    EXPECT_TRUE(std::holds_alternative<PillowImage>(results.take(0)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(results.take(0)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(results.take(1)));
    EXPECT_TRUE(std::holds_alternative<std::exception_ptr>(results.take(2)));
}

}  // namespace
}  // namespace rirazovar
