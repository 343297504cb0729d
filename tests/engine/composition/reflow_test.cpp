#include "engine/composition/reflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/project/poster_tables.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"

namespace rirazovar {
namespace {

using testing::assetsFolder;
using testing::engineErrorOf;

std::vector<JSON> photosNamed(int count)
{
    std::vector<JSON> photos;
    for (int i = 0; i < count; ++i)
        photos.push_back(JSON::object({{"id", "t" + std::to_string(i)}, {"score", 0.5}}));
    return photos;
}

// A landscape layout of "40" on A2 whose tiles name the photos; positions do not matter to the reflow.
JSON layoutOf(const std::vector<JSON>& photos)
{
    JSON::Array tiles;
    for (std::size_t i = 0; i < photos.size(); ++i)
        tiles.push_back(JSON::object({{"x", JSON(std::int64_t(i))}, {"y", 0}, {"w", 22}, {"h", 22}, {"id", *photos[i]["id"]}}));
    return JSON::object({{"occasion", "40"}, {"typography", "studio"}, {"paper", "A2"}, {"tiles", JSON(tiles)},
                         {"palette", "ivory"}});
}

// Records what the reflow asks for and answers with the pinned photos first, then the others in order.
struct RecordingChoice {
    std::vector<std::string> pinned;
    std::vector<std::string> offered;
    std::int64_t count = 0;

    Layout::PhotoChoice function()
    {
        return [this](std::span<const JSON> photos, std::int64_t wanted, double, std::span<const std::string> pins) {
            pinned.assign(pins.begin(), pins.end());
            count = wanted;
            std::vector<JSON> chosen;
            for (const auto& photo : photos) {
                offered.push_back(photo.pythonCanonicalText());
                if (std::find(pins.begin(), pins.end(), *photo["id"]->asString()) != pins.end())
                    chosen.push_back(photo);
            }
            for (const auto& photo : photos)
                if (static_cast<std::int64_t>(chosen.size()) < wanted &&
                    std::find(pins.begin(), pins.end(), *photo["id"]->asString()) == pins.end())
                    chosen.push_back(photo);
            return chosen;
        };
    }
};

TEST(Reflow, SameOrientationComesBackUnchanged)
{
    RecordingChoice choice;
    auto layout = layoutOf(photosNamed(30));
    const auto landscape = Layout::reflowWithMask(layout, {}, false, assetsFolder(), choice.function());
    EXPECT_EQ(landscape.layout, layout);  // even though its photos are missing
    EXPECT_FALSE(landscape.mask);
    layout.set("orientation", "portrait");
    EXPECT_EQ(Layout::reflow(layout, {}, true, assetsFolder(), choice.function()), layout);
}

TEST(Reflow, TurnsToPortraitAndBack)
{
    const auto photos = photosNamed(160);
    auto layout = layoutOf(photos);
    layout.set("grid", 1);
    RecordingChoice choice;
    const auto portrait = Layout::reflowWithMask(layout, photos, true, assetsFolder(), choice.function());
    ASSERT_TRUE(portrait.mask);
    EXPECT_EQ(portrait.mask->width(), 1697);
    EXPECT_EQ(portrait.mask->height(), 2400);
    EXPECT_EQ(portrait.layout.keys(),
              (std::vector<std::string>{"occasion", "typography", "paper", "tiles", "palette", "orientation"}));
    EXPECT_EQ(portrait.layout["orientation"], JSON("portrait"));
    const auto tiles = *portrait.layout["tiles"]->asArray();
    EXPECT_LE(tiles.size(), 160u);
    EXPECT_GE(tiles.size(), 120u);
    EXPECT_EQ(static_cast<std::int64_t>(tiles.size()), choice.count);
    std::set<std::string> ids;
    for (const auto& tile : tiles) {
        EXPECT_EQ(tile.keys(), (std::vector<std::string>{"x", "y", "w", "h", "id"}));
        EXPECT_LE(*tile["x"]->asInt() + *tile["w"]->asInt(), 1697);
        ids.insert(*tile["id"]->asString());
    }
    EXPECT_EQ(ids.size(), tiles.size());
    EXPECT_EQ(layout["orientation"], std::nullopt);  // the caller's layout is untouched

    const auto back = Layout::reflow(portrait.layout, photos, false, assetsFolder(), choice.function());
    EXPECT_EQ(back["orientation"], std::nullopt);
    EXPECT_LE(back["tiles"]->asArray()->size(), tiles.size());
}

TEST(Reflow, ChoosesThePostersPhotosByDefault)
{
    // The preferred choice shares the tiles among the people the photos name.
    std::vector<JSON> photos;
    for (int i = 0; i < 160; ++i)
        photos.push_back(JSON::object({{"id", "t" + std::to_string(i)}, {"score", 0.5},
                                       {"persons", JSON::array({i % 2 == 0 ? "A" : "B"})}}));
    const auto turned = Layout::reflow(layoutOf(photos), photos, true, assetsFolder());
    int a = 0, b = 0;
    for (const auto& tile : *turned["tiles"]->asArray())
        (std::stoi(tile["id"]->asString()->substr(1)) % 2 == 0 ? a : b)++;
    EXPECT_GT(a + b, 100);
    EXPECT_LE(std::abs(a - b), 1);
}

TEST(Reflow, FittedLayoutStaysFitted)
{
    const auto photos = photosNamed(160);
    const struct { JSON grid; std::optional<JSON> after; } cases[] = {
        {JSON(2), JSON(2)}, {JSON(2.0), JSON(2)}, {JSON(1), std::nullopt}, {JSON("2"), std::nullopt},
    };
    for (const auto& c : cases) {
        auto layout = layoutOf(photos);
        layout.set("grid", c.grid);
        RecordingChoice choice;
        const auto turned = Layout::reflow(layout, photos, true, assetsFolder(), choice.function());
        EXPECT_EQ(turned["grid"], c.after) << c.grid.pythonCanonicalText();
    }
}

TEST(Reflow, PinnedIdsAmongTheTilesInCodePointOrder)
{
    const std::vector<JSON> photos{JSON::object({{"id", "b"}}), JSON::object({{"id", "a"}}), JSON::object({{"id", "c"}}),
                                   JSON::object({{"id", "d"}})};
    auto layout = layoutOf(photos);
    layout.set("pinned_ids", JSON::array({"zz", "b", 7, "a", "c"}));
    RecordingChoice choice;
    const auto turned = Layout::reflow(layout, photos, true, assetsFolder(), choice.function());
    const std::vector<std::string> sorted{"a", "b", "c"};
    const auto kept = std::min<std::size_t>(3, static_cast<std::size_t>(choice.count));
    EXPECT_EQ(choice.pinned, std::vector<std::string>(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(kept)));
    EXPECT_EQ(turned["pinned_ids"], layout["pinned_ids"]);
}

TEST(Reflow, TilesWithoutIdsAreIgnoredAndTheLaterDuplicateWins)
{
    auto photos = photosNamed(40);
    photos.push_back(JSON::object({{"id", "t3"}, {"later", true}}));
    auto layout = layoutOf(photosNamed(40));
    auto tiles = JSON::Array(layout["tiles"]->asArray()->begin(), layout["tiles"]->asArray()->end());
    tiles.push_back(JSON::object({{"x", 0}, {"id", 12}}));
    tiles.push_back("t5");
    layout.set("tiles", JSON(tiles));
    RecordingChoice choice;
    (void)Layout::reflow(layout, photos, true, assetsFolder(), choice.function());
    EXPECT_EQ(choice.offered.size(), 40u);
    EXPECT_EQ(choice.offered[3], JSON::object({{"id", "t3"}, {"later", true}}).pythonCanonicalText());
}

TEST(Reflow, Failures)
{
    const auto photos = photosNamed(30);
    RecordingChoice choice;
    auto badOccasion = layoutOf(photos);
    badOccasion.set("occasion", "123456");
    auto noIDs = layoutOf(photos);
    noIDs.set("tiles", JSON::array({JSON::object({{"id", 5}})}));
    auto badTypography = layoutOf(photos);
    badTypography.set("typography", "fancy");
    const struct { const char* name; JSON layout; std::vector<JSON> photos; const char* message; } cases[] = {
        {"missing photo", layoutOf(photos), photosNamed(29), "Photo t29 is missing."},
        {"occasion", badOccasion, photos,
         "Choose a number of up to four digits or a word of up to five characters, such as 40 or MAMA."},
        {"typography", badTypography, photos, "Unknown typography preset: 'fancy'."},
        {"no tile with an id: target 0", noIDs, photos, "No grid fits this occasion."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)Layout::reflow(c.layout, c.photos, true, assetsFolder(), choice.function()); }),
                  c.message)
            << c.name;
}

}  // namespace
}  // namespace rirazovar
