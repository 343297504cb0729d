#include "engine/shows/show_timing.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"

namespace rirazovar {
namespace {

using ShowVideo::PaceTimes;

TEST(ShowTiming, PaceTimesStepBetweenNineAndTen)
{
    const struct {
        std::int64_t pace;
        double memory, overview, travel, storyBase, storyExtra, journeyOverview, city;
    } cases[] = {
        // Halves round away from zero (travel 9.5 → 10, 6.5 → 7); overviews last at least 5 s.
        {3, 3, 5, 7, 6, 1.8, 11, 7.5},
        {5, 5, 5, 10, 10, 3, 13, 12.5},
        {8, 8, 7, 14, 16, 4.8, 16, 20},
        {9, 9, 8, 16, 18, 5.4, 17, 22.5},
        {10, 10, 12, 9, 17, 3, 17, 24},
        {14, 14, 12, 9, 23.8, 3, 17, 28},
        {20, 20, 12, 9, 34, 3, 17, 40},
    };
    for (const auto& c : cases) {
        const PaceTimes t(c.pace);
        EXPECT_DOUBLE_EQ(t.memory, c.memory) << c.pace;
        EXPECT_DOUBLE_EQ(t.overview, c.overview) << c.pace;
        EXPECT_DOUBLE_EQ(t.travel, c.travel) << c.pace;
        EXPECT_DOUBLE_EQ(t.storyBase, c.storyBase) << c.pace;
        EXPECT_DOUBLE_EQ(t.storyExtra, c.storyExtra) << c.pace;
        EXPECT_DOUBLE_EQ(t.journeyOverview, c.journeyOverview) << c.pace;
        EXPECT_DOUBLE_EQ(t.city, c.city) << c.pace;
    }
    EXPECT_EQ(PaceTimes(14), PaceTimes(15 - 1));
    EXPECT_FALSE(PaceTimes(9) == PaceTimes(10));
    // Past ten only the times that grow with the pace tell two paces apart.
    EXPECT_FALSE(PaceTimes(14) == PaceTimes(15));
    EXPECT_DOUBLE_EQ(PaceTimes(14).story(4), 23.8 + 3 * 3);
    EXPECT_DOUBLE_EQ(PaceTimes(14).story(1), 23.8);
    EXPECT_DOUBLE_EQ(PaceTimes(14).story(0), 23.8);
}

TEST(ShowTiming, PassesLastTheirMomentsRoundedUp)
{
    const struct {
        const char* mode;
        std::int64_t photos, groups, pace, seconds;
    } cases[] = {
        {"classic", 1, 1, 14, 46},    // 14 + 20 + one overview
        {"classic", 12, 1, 14, 200},
        {"classic", 13, 1, 14, 226},  // a second overview
        {"classic", 100, 1, 5, 565},  // 500 + 20 + 9 overviews of 5 s
        {"city", 10, 1, 14, 280},
        {"journey", 10, 4, 14, 189},  // 3 × 6 + (9 + 23.8) × 4 + 22 + 17 = 188.2
        {"journey", 10, 8, 14, 3 * 2 + 262 + 22 + 17 * 2 + 1},  // 324.4: two overviews for eight stories
        {"journey", 2, 4, 14, 131 + 22 + 17 + 1},                 // more stories than photos: no extras
        {"sunset", 13, 1, 14, 226},   // an unknown mode is timed as classic
        {"classic", 0, 0, 14, 0},
        {"journey", 0, 3, 14, 0},
        {"city", -1, 0, 14, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowVideo::passSeconds(c.mode, c.photos, c.groups, c.pace), c.seconds)
            << c.mode << " " << c.photos << " photos, " << c.groups << " stories, pace " << c.pace;
}

TEST(ShowTiming, EventsAreADayAndAPlace)
{
    const std::optional<std::string_view> none;
    const struct {
        std::optional<std::string_view> date;
        std::optional<std::string_view> city;
        std::optional<std::string_view> country;
        const char* key;
    } cases[] = {
        {"2020-02-29", none, none, "2020-02-29|"},
        {"2000-02-29", none, none, "2000-02-29|"},
        {"2019-02-29", none, none, "single:p7"},
        {"1900-02-29", none, none, "single:p7"},
        {"2019-13-01", none, none, "single:p7"},
        {"2019-04-31", none, none, "single:p7"},
        {"0000-01-01", none, none, "single:p7"},
        {"2019-07-1", none, none, "single:p7"},   // nine characters
        {"2019-7-014", none, none, "single:p7"},  // parts of 4, 1 and 3
        {"2019/07/14", none, none, "single:p7"},
        {"", none, none, "single:p7"},
        {none, "Rome", none, "single:p7"},
        {"2019-07-14T10:00:00", "Rome", none, "2019-07-14|rome"},
        {"2019-07-14", "Rome", "Italy", "2019-07-14|rome, italy"},
        {"2019-07-14", "", "Italy", "2019-07-14|italy"},
        {"2019-07-14 08:00", "MÜNCHEN", "Deutschland", "2019-07-14|münchen, deutschland"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowVideo::eventKey("p7", c.date, c.city, c.country), c.key) << c.date.value_or("(none)");
}

TEST(ShowTiming, StoriesTakeThreePhotosOfAnEvent)
{
    using Keys = std::vector<std::string>;
    EXPECT_EQ(ShowVideo::journeyGroups(Keys{}), 0);
    EXPECT_EQ(ShowVideo::journeyGroups(Keys{"a", "a", "a", "a", "b"}), 3);
    EXPECT_EQ(ShowVideo::journeyGroups(Keys{"a", "b", "a", "a"}), 2);
    EXPECT_EQ(ShowVideo::journeyGroups(Keys{"a", "a", "a", "a", "a", "a", "a"}), 3);

    const auto at = [](const char* id, const char* city) {
        return JSON::object({{"id", id}, {"date", "2019-07-14T09:00:00"},
                             {"location", JSON::object({{"city", city}, {"country", "Italy"}})}});
    };
    // Four photos of one day in Rome and one in Florence: two stories and one; without places all five
    // are one event of two stories.
    const std::vector<JSON> photos{at("a", "Rome"), at("b", "Rome"), at("c", "Florence"), at("d", "Rome"), at("e", "Rome")};
    EXPECT_EQ(ShowVideo::storyCount(photos, true), 3);
    EXPECT_EQ(ShowVideo::storyCount(photos, false), 2);
    // Undated photos are events of their own; records that are no objects share the empty id.
    const std::vector<JSON> loose{JSON::object({{"id", "x"}}), JSON::object({{"id", "y"}, {"date", 2019}}),
                                  JSON("z"), JSON(), JSON::object({{"id", "w"}, {"date", "2019-07-14"}, {"location", "Rome"}})};
    EXPECT_EQ(ShowVideo::storyCount(loose, true), 4);
    EXPECT_EQ(ShowVideo::storyCount({}, true), 0);
}

TEST(ShowTiming, ScenesAreTimedInTheOrderGiven)
{
    std::vector<JSON> photos;
    for (int n = 0; n < 10; ++n)
        photos.push_back(JSON::object({{"id", "p" + std::to_string(n)}}));
    // Ten undated photos: ten events of one story each.
    const std::vector<std::string> scenes{"city", "classic", "journey", "city"};
    // The journey: (9 + 23.8) × 10 stories + 22 + two overviews of 17, no extras.
    EXPECT_EQ(ShowVideo::sceneSeconds(photos, scenes, 14, true), (std::vector<std::int64_t>{280, 172, 384, 280}));
    EXPECT_EQ(ShowVideo::sceneSeconds(photos, {}, 14, true), std::vector<std::int64_t>{});
    EXPECT_EQ(ShowVideo::sceneSeconds({}, scenes, 14, true), (std::vector<std::int64_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace rirazovar
