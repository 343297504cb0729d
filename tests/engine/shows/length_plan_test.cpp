#include "engine/shows/length_plan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/project/project_store.h"
#include "tests/support/photo_records.h"
#include "tests/support/project_fixture.h"

namespace rirazovar {
namespace {

using ShowVideo::Length;
using Strings = std::vector<std::string>;
using Seconds = std::vector<std::int64_t>;
using testing::photoIDs;

const Strings classic{"classic"};

// `count` undated photos "p0", "p1" …
std::vector<JSON> undated(int count)
{
    std::vector<JSON> photos;
    for (int n = 0; n < count; ++n)
        photos.push_back(testing::photo("p" + std::to_string(n), 0.5));
    return photos;
}

// Photos over the years: `sizes[i]` photos in the year `firstYear + i`, with scores that fall with
// their number, in year order.
std::vector<JSON> overYears(const std::vector<int>& sizes, int firstYear = 2001)
{
    std::vector<JSON> photos;
    for (std::size_t year = 0; year < sizes.size(); ++year)
        for (int n = 0; n < sizes[year]; ++n) {
            const std::string y = std::to_string(firstYear + static_cast<int>(year));
            photos.push_back(testing::photo(y + "-" + std::to_string(n), 1.0 - n * 0.01).date(y + "-06-0" + std::to_string(1 + n % 9)));
        }
    return photos;
}

// How many of the ids belong to each year (the text before the first "-").
std::map<std::string, int> perYear(const Strings& ids)
{
    std::map<std::string, int> counts;
    for (const std::string& id : ids)
        ++counts[id.substr(0, id.find('-'))];
    return counts;
}

TEST(LengthPlan, LengthsHaveTheirRawTexts)
{
    EXPECT_EQ(ShowVideo::rawValue(Length::shortCut), "short");
    EXPECT_EQ(ShowVideo::rawValue(Length::full), "full");
    EXPECT_EQ(ShowVideo::length("short"), Length::shortCut);
    EXPECT_EQ(ShowVideo::length("full"), Length::full);
    EXPECT_EQ(ShowVideo::length("FULL"), std::nullopt);
    EXPECT_EQ(ShowVideo::length(""), std::nullopt);
    EXPECT_EQ(ShowVideo::settingsKey, "video_length");
}

TEST(LengthPlan, OnlyASavedFullIsFull)
{
    const struct {
        const char* settings;
        Length length;
    } cases[] = {
        {R"({"show": {"video_length": "full"}})", Length::full},
        {R"({"show": {"video_length": "FULL"}})", Length::shortCut},
        {R"({"show": {"video_length": "short"}})", Length::shortCut},
        {R"({"show": {"video_length": true}})", Length::shortCut},
        {R"({"show": "full"})", Length::shortCut},
        {R"({"video_length": "full"})", Length::shortCut},
        {R"({"show": {}})", Length::shortCut},
        {R"({})", Length::shortCut},
        {R"([])", Length::shortCut},
        // The last pair of a key counts.
        {R"({"show": {"video_length": "full"}, "show": {}})", Length::shortCut},
        {R"({"show": {}, "show": {"video_length": "short", "video_length": "full"}})", Length::full},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowVideo::lengthFromSettings(JSON::parse(c.settings)), c.length) << c.settings;
    EXPECT_EQ(ShowVideo::lengthFromSettings(std::nullopt), Length::shortCut);
}

TEST(LengthPlan, TheLengthIsKeptInTheSettingsShowObject)
{
    testing::ProjectFixture project(testing::ProjectFixture::Setup{.photos = 2});
    const ProjectStore& store = project.store();
    EXPECT_EQ(ShowVideo::lengthFromStore(store), Length::shortCut);

    ShowVideo::saveLength(Length::full, store);
    EXPECT_EQ(ShowVideo::lengthFromStore(store), Length::full);
    const JSON saved = JSON::parseFile(store.data() / "project.json");
    EXPECT_EQ(stringMember(saved, "display_name"), "Anna");
    EXPECT_EQ(memberOrNull(saved, "show"), JSON::parse(R"({"video_length": "full"})"));

    // A "show" text becomes an object; the other members of an object stay.
    JSON settings = store.loadSettings();
    settings.set("show", JSON("full"));
    project.writeSettings(settings);
    ShowVideo::saveLength(Length::full, store);
    EXPECT_EQ(memberOrNull(JSON::parseFile(store.data() / "project.json"), "show"), JSON::parse(R"({"video_length": "full"})"));
    settings.set("show", JSON::parse(R"({"title": "Sommer", "video_length": "full"})"));
    project.writeSettings(settings);
    ShowVideo::saveLength(Length::shortCut, store);
    EXPECT_EQ(memberOrNull(JSON::parseFile(store.data() / "project.json"), "show"),
              JSON::parse(R"({"title": "Sommer", "video_length": "short"})"));
    EXPECT_EQ(ShowVideo::lengthFromStore(store), Length::shortCut);

    // Unreadable settings: no choice when reading, the read's failure when saving.
    project.write("data/project.json", "{ not json");
    EXPECT_EQ(ShowVideo::lengthFromStore(store), Length::shortCut);
    EXPECT_ANY_THROW(ShowVideo::saveLength(Length::full, store));
}

TEST(LengthPlan, ShortCutsAreOfferedAboveFourMinutesAScene)
{
    const struct {
        int photos;
        Strings scenes;
        std::int64_t fullSeconds;
        std::optional<std::int64_t> shortCount;
    } cases[] = {
        {0, classic, 0, std::nullopt},
        {1, classic, 46, std::nullopt},
        {14, classic, 240, std::nullopt},
        {15, classic, 254, 10},
        {16, classic, 268, 10},
        // 100 photos at pace 14: 1400 + 20 + 9 × 12 s; ten photos take 172 s, eleven 186 s.
        {100, classic, 1528, 10},
        // Two scenes double both thresholds: offered above 480 s, the cut within 360 s.
        {14, {"classic", "classic"}, 480, std::nullopt},
        {15, {"classic", "classic"}, 508, 10},
        // No scenes are "classic" alone.
        {15, {}, 254, 10},
    };
    for (const auto& c : cases) {
        const auto plan = ShowVideo::lengthPlan(undated(c.photos), c.scenes, 14, true);
        const std::string name = std::to_string(c.photos) + " photos, " + std::to_string(c.scenes.size()) + " scenes";
        EXPECT_EQ(plan.total, c.photos) << name;
        EXPECT_EQ(plan.full.ids, photoIDs(undated(c.photos))) << name;
        EXPECT_EQ(plan.full.seconds(), c.fullSeconds) << name;
        EXPECT_EQ(plan.full.sceneSeconds.size(), std::max<std::size_t>(c.scenes.size(), 1)) << name;
        ASSERT_EQ(plan.shortCut.has_value(), c.shortCount.has_value()) << name;
        if (!plan.shortCut) {
            EXPECT_EQ(plan.lengths(), std::vector<Length>{Length::full}) << name;
            EXPECT_EQ(&plan.cut(Length::shortCut), &plan.full) << name;
            EXPECT_EQ(plan.featured(Length::shortCut), Strings{}) << name;
            continue;
        }
        EXPECT_EQ(plan.shortCut->count(), *c.shortCount) << name;
        EXPECT_EQ(plan.lengths(), (std::vector<Length>{Length::shortCut, Length::full})) << name;
        EXPECT_EQ(plan.cut(Length::shortCut), *plan.shortCut) << name;
        EXPECT_EQ(plan.cut(Length::full), plan.full) << name;
        EXPECT_EQ(plan.featured(Length::shortCut), plan.shortCut->ids) << name;
        EXPECT_EQ(plan.featured(Length::full), Strings{}) << name;
    }
    const auto hundred = ShowVideo::lengthPlan(undated(100), classic, 14, true);
    ASSERT_TRUE(hundred.shortCut);
    EXPECT_EQ(hundred.shortCut->sceneSeconds, Seconds{172});
    EXPECT_EQ(ShowVideo::lengthPlan({}, classic, 14, true).full, (ShowVideo::Cut{{}, Seconds{0}}));
}

TEST(LengthPlan, ThePlanCountsEachPhotoOnce)
{
    const std::vector<JSON> photos{
        JSON::parse(R"({"id": "a", "date": "2001-01-01"})"),
        JSON::parse(R"({"id": "b"})"),
        JSON::parse(R"({"id": "a", "date": "1999-01-01"})"),  // the first record of an id wins
        JSON::parse(R"({"id": ""})"),
        JSON::parse(R"({"id": 7})"),
        JSON::parse(R"({"name": "c"})"),
        JSON("d"),
        JSON::parse(R"({"id": "x", "id": "c"})"),  // the last "id" pair counts
    };
    const auto plan = ShowVideo::lengthPlan(photos, classic, 14, true);
    EXPECT_EQ(plan.total, 3);
    EXPECT_EQ(plan.full.ids, (Strings{"a", "b", "c"}));
    EXPECT_EQ(plan.full.sceneSeconds, Seconds{14 * 3 + 20 + 12});
}

TEST(LengthPlan, ShortCutsShareTheirPlacesAmongTheYears)
{
    // Years of 10, 1 and 5 photos and 8 places: one each, then quotas 3.46, 0 and 1.54 of the five left;
    // the place the whole parts leave goes to the largest fraction.
    EXPECT_EQ(perYear(photoIDs(ShowVideo::shortSelection(overYears({10, 1, 5}), 8))),
              (std::map<std::string, int>{{"2001", 4}, {"2002", 1}, {"2003", 3}}));
    // Fewer places than years: spread over the time line.
    EXPECT_EQ(perYear(photoIDs(ShowVideo::shortSelection(overYears({2, 2, 2, 2, 2}), 2))),
              (std::map<std::string, int>{{"2002", 1}, {"2004", 1}}));
    // As many places as years: one each.
    EXPECT_EQ(perYear(photoIDs(ShowVideo::shortSelection(overYears({3, 1, 4}), 3))),
              (std::map<std::string, int>{{"2001", 1}, {"2002", 1}, {"2003", 1}}));
    // A year never gets more places than photos.
    EXPECT_EQ(perYear(photoIDs(ShowVideo::shortSelection(overYears({1, 1, 9}), 10))),
              (std::map<std::string, int>{{"2001", 1}, {"2002", 1}, {"2003", 8}}));
}

TEST(LengthPlan, ShortCutsKeepTheInputOrderAndPutUndatedPhotosLast)
{
    // Given newest first, with undated photos before them: three groups and two places go to the first
    // and the last group in time order, the oldest year and the undated photos.
    const std::vector<JSON> photos{
        testing::photo("none-a", 0.2), testing::photo("none-b", 0.9).date("20x5-01-01"),
        testing::photo("2005-a", 0.9).date("2005-03-01"), testing::photo("1999-a", 0.1).date("1999-03-01"),
        testing::photo("1999-b", 0.8).date("1999-04-01"), testing::photo("none-c", 0.5).date("999-01-01"),
    };
    const auto chosen = photoIDs(ShowVideo::shortSelection(photos, 2));
    ASSERT_EQ(chosen.size(), 2U);
    EXPECT_EQ(perYear(chosen), (std::map<std::string, int>{{"1999", 1}, {"none", 1}}));
    // Chosen records keep their input order.
    const auto all = photoIDs(photos);
    EXPECT_LT(std::find(all.begin(), all.end(), chosen[0]), std::find(all.begin(), all.end(), chosen[1]));

    EXPECT_EQ(photoIDs(ShowVideo::shortSelection(photos, 6)), all);
    EXPECT_EQ(photoIDs(ShowVideo::shortSelection(photos, 60)), all);
    EXPECT_EQ(ShowVideo::shortSelection(photos, 0).size(), 0U);
    EXPECT_EQ(ShowVideo::shortSelection(photos, -3).size(), 0U);
    EXPECT_EQ(ShowVideo::shortSelection({}, 3).size(), 0U);
}

}  // namespace
}  // namespace rirazovar
