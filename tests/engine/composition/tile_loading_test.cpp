#include "engine/composition/tile_loading.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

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
