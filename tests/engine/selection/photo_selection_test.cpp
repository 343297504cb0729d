#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/selection/photo_selection.h"
#include "tests/support/photo_records.h"

namespace rirazovar {
namespace {

using testing::photo;
using testing::photoIDs;
using Strings = std::vector<std::string>;
using Records = std::vector<JSON>;

constexpr const char* tooFewSlots = "This density has too few slots to retain your replacements. Choose a higher density.";

std::string numbered(const std::string& prefix, int number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%02d", prefix.c_str(), number);
    return text;
}

// Undated favourites f00… and others o00…, each part in falling score, so that every choice within a
// part follows the numbering.
Records favoritesAndOthers(int favorites, int others)
{
    Records records;
    for (int k = 0; k < favorites; ++k)
        records.push_back(photo(numbered("f", k), 0.99 - 0.001 * k).favorite());
    for (int k = 0; k < others; ++k)
        records.push_back(photo(numbered("o", k), 0.99 - 0.001 * k));
    return records;
}

Strings numberedIDs(const std::string& prefix, int from, int to)
{
    Strings ids;
    for (int k = from; k < to; ++k)
        ids.push_back(numbered(prefix, k));
    return ids;
}

Strings joined(std::initializer_list<Strings> parts)
{
    Strings all;
    for (const Strings& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(PhotoMathSelectDiverse, SpreadsOverYearsAndDays)
{
    const struct {
        const char* name;
        Records records;
        std::int64_t count;
        Strings chosen;
    } cases[] = {
        {"one photo of 2019 and five of 2020",
         {photo("e", 0.5).date("2020-05-01"), photo("c", 0.7).date("2020-03-01"), photo("y", 0.1).date("2019-05-01"),
          photo("a", 0.9).date("2020-01-01"), photo("d", 0.6).date("2020-04-01"), photo("b", 0.8).date("2020-02-01")},
         4,
         {"y", "a", "b", "c"}},
        {"days ordered by their best photo, one photo of each day per pass",
         {photo("a2", 0.5).date("2020-01-01T18:00"), photo("b1", 0.8).date("2020-01-02"),
          photo("a1", 0.9).date("2020-01-01T09:00")},
         10,
         {"a1", "b1", "a2"}},
        {"days whose best photos score the same: the smaller id leads",
         {photo("b", 0.5).date("2020-01-01"), photo("a", 0.5).date("2020-01-02"), photo("c", 0.4).date("2020-01-01")},
         3,
         {"a", "b", "c"}},
        {"undated photos come first in each pass",
         {photo("x", 0.9).date("2020-01-01"), photo("u2", 0.05), photo("y", 0.8).date("2021-01-01"), photo("u1", 0.1)},
         4,
         {"u1", "x", "y", "u2"}},
        {"a short date is its own year and day",
         {photo("a", 0.9).date("2020-01-01"), photo("b", 0.8).date("20"), photo("c", 0.7).date("2020")},
         3,
         {"b", "a", "c"}},
        {"count 0", favoritesAndOthers(2, 2), 0, {}},
        {"negative count", favoritesAndOthers(2, 2), -3, {}},
        {"count beyond the pool", {photo("a", 0.1), photo("b", 0.2)}, 5, {"b", "a"}},
        {"empty pool", {}, 5, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(photoIDs(PhotoMath::selectDiverse(c.records, c.count)), c.chosen) << c.name;
}

TEST(PhotoMathSelectDiverse, TiedDaysKeepTheOrderOfTheirFirstAppearance)
{
    // The same photo on two days: neither day's best is better, so the day seen first leads.
    const Records records = {photo("s", 0.5).date("2020-01-02").sha256("seen first"),
                             photo("s", 0.5).date("2020-01-01").sha256("seen second")};
    const Records chosen = PhotoMath::selectDiverse(records, 2);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], records[0]);
    EXPECT_EQ(chosen[1], records[1]);
}

TEST(PhotoMathSelectByQuality, KeepsPinnedPhotosAndGivesFavouritesTheirShare)
{
    const struct {
        const char* name;
        Records records;
        std::int64_t count;
        double share;
        Strings pinned;
        Strings chosen;
    } cases[] = {
        {"7 favourites and 3 others", favoritesAndOthers(20, 50), 10, 0.7, {},
         joined({numberedIDs("f", 0, 7), numberedIDs("o", 0, 3)})},
        {"too few others: a favourite takes the last slot", favoritesAndOthers(20, 2), 10, 0.7, {},
         joined({numberedIDs("f", 0, 7), {"o00", "o01", "f07"}})},
        {"three pinned favourites count toward the share, in input order", favoritesAndOthers(20, 50), 10, 0.7,
         {"f12", "f10", "f11"}, joined({{"f10", "f11", "f12"}, numberedIDs("f", 0, 4), numberedIDs("o", 0, 3)})},
        {"a pinned other leaves the favourites their share", favoritesAndOthers(20, 50), 10, 0.7, {"o30"},
         joined({{"o30"}, numberedIDs("f", 0, 7), numberedIDs("o", 0, 2)})},
        {"a share of 0.7 of 3 tiles is 3 favourites", favoritesAndOthers(5, 5), 3, 0.7, {}, {"f00", "f01", "f02"}},
        {"count beyond the pool: pinned, favourites, others", favoritesAndOthers(3, 2), 100, 0.7, {"o01"},
         {"o01", "f00", "f01", "f02", "o00"}},
        {"pinned ids that match no record are ignored", favoritesAndOthers(3, 3), 2, 0.5, {"zz", "f01", "yy"},
         {"f01", "o00"}},
        {"no favourite share: favourites only fill", favoritesAndOthers(3, 2), 4, 0.0, {}, {"o00", "o01", "f00", "f01"}},
        {"a share that is not a number gives no favourite slots", favoritesAndOthers(3, 3), 3,
         std::numeric_limits<double>::quiet_NaN(), {}, {"o00", "o01", "o02"}},
        {"an infinite share gives every slot to favourites", favoritesAndOthers(3, 3), 3,
         std::numeric_limits<double>::infinity(), {}, {"f00", "f01", "f02"}},
        {"two records with a pinned id are both pinned", {photo("x", 0.9), photo("p", 0.2), photo("p", 0.1)}, 2, 0.0,
         {"p"}, {"p", "p"}},
        {"count 0 with nothing pinned", favoritesAndOthers(3, 3), 0, 0.7, {}, {}},
        {"dates spread each part over the years",
         {photo("f1", 0.9).date("2020-01-01").favorite(), photo("f2", 0.8).date("2020-01-01").favorite(),
          photo("f3", 0.1).date("2019-01-01").favorite(), photo("o1", 0.9).date("2021-01-01"),
          photo("o2", 0.8).date("2021-01-02"), photo("o3", 0.1).date("2018-01-01")},
         4, 0.5, {}, {"f3", "f1", "o3", "o1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(photoIDs(PhotoMath::selectByQuality(c.records, c.count, c.share, c.pinned)), c.chosen) << c.name;
}

TEST(PhotoMathSelectByQuality, RoundsTheWantedFavouritesUpAfterMultiplying)
{
    // 0.7 × 360 is 251.99999999999997 in binary64, so 252 favourites are wanted.
    const Records chosen = PhotoMath::selectByQuality(favoritesAndOthers(300, 300), 360, 0.7, {});
    ASSERT_EQ(chosen.size(), 360u);
    const auto favorites = std::count_if(chosen.begin(), chosen.end(),
                                         [](const JSON& record) { return record.find("favorite") != nullptr; });
    EXPECT_EQ(favorites, 252);
}

TEST(PhotoMathSelectByQuality, TakesFavouritesByTheTruthOfTheirValue)
{
    const struct {
        const char* value;
        bool favorite;
    } cases[] = {
        {"true", true},  {"1", true},   {"-2.5", true},  {"NaN", true},  {"\"no\"", true}, {"[0]", true},
        {"{\"a\": null}", true}, {"false", false}, {"0", false}, {"0.0", false}, {"-0", false},
        {"\"\"", false}, {"[]", false}, {"{}", false}, {"null", false},
    };
    for (const auto& c : cases) {
        // Everything goes to favourites: the candidate wins over a better other only as a favourite.
        const Records records = {JSON::parse(std::string(R"({"id": "c", "score": 0.1, "favorite": )") + c.value + "}"),
                                 photo("o", 0.9)};
        EXPECT_EQ(photoIDs(PhotoMath::selectByQuality(records, 1, 1.0, {})), Strings{c.favorite ? "c" : "o"})
            << c.value;
    }
}

TEST(PhotoMathSelection, ReadsTheLastPairOfARepeatedKey)
{
    const Records records = {
        JSON::parse(R"({"id": "x", "id": "a", "score": 0.9, "score": 0.1, "favorite": true, "favorite": 0})"),
        JSON::parse(R"({"id": "b", "score": 0.2, "date": "2019-01-01", "date": "2021-01-01", "persons": [], "persons": ["A"]})"),
        JSON::parse(R"({"id": "c", "score": 0.5, "date": "2020-01-01", "favorite": false, "favorite": true})"),
    };
    EXPECT_EQ(photoIDs(PhotoMath::selectByQuality(records, 2, 0.5, Strings{"a"})), (Strings{"a", "c"}));
    EXPECT_EQ(photoIDs(PhotoMath::selectDiverse(records, 3)), (Strings{"a", "c", "b"}));
    EXPECT_EQ(photoIDs(PhotoMath::selectShared(records, 2, 1.0, {})), (Strings{"b", "c"}));
}

TEST(PhotoMathSelectShared, SharesTheTilesAmongThePeople)
{
    Records aAndB;
    for (int k = 0; k < 10; ++k)
        aAndB.push_back(photo(numbered("a", k), 0.9 - 0.01 * k).persons({"A"}));
    for (int k = 0; k < 3; ++k)
        aAndB.push_back(photo(numbered("b", k), 0.9 - 0.01 * k).persons({"B"}));

    Records together;
    for (int k = 0; k < 4; ++k)
        together.push_back(photo(numbered("a", k), 0.9 - 0.01 * k).persons({"A"}));
    for (int k = 0; k < 3; ++k)
        together.push_back(photo(numbered("b", k), 0.9 - 0.01 * k).persons({"B"}));
    together.push_back(photo("ab", 0.1).persons({"B", "A"}));

    // Groups of 20, 5 and 2 photos get quotas 4, 4 and 2; favourites score low, so a quota shows in
    // how many favourites lead a queue before the others (share 0.5: half of the quota, rounded up).
    Records quotas;
    for (int k = 0; k < 10; ++k)
        quotas.push_back(photo(numbered("p3f", k), 0.3 - 0.01 * k).favorite().persons({"P3"}));
    for (int k = 0; k < 10; ++k)
        quotas.push_back(photo(numbered("p3o", k), 0.9 - 0.01 * k).persons({"P3"}));
    for (int k = 0; k < 3; ++k)
        quotas.push_back(photo(numbered("p2f", k), 0.3 - 0.01 * k).favorite().persons({"P2"}));
    for (int k = 0; k < 2; ++k)
        quotas.push_back(photo(numbered("p2o", k), 0.9 - 0.01 * k).persons({"P2"}));
    for (int k = 0; k < 2; ++k)
        quotas.push_back(photo(numbered("p1o", k), 0.9 - 0.01 * k).persons({"P1"}));

    Records withNobody = {photo("a0", 0.1).persons({"A"}), photo("n0", 0.9), photo("a1", 0.2).persons({"A"}),
                          photo("n1", 0.8).persons({}), photo("a2", 0.3).persons({"A"}), photo("n2", 0.7)};

    const struct {
        const char* name;
        const Records& records;
        std::int64_t count;
        double share;
        Strings pinned;
        Strings chosen;
    } cases[] = {
        {"picks alternate until one queue runs out", aAndB, 8, 0.7, {},
         {"a00", "b00", "a01", "b01", "a02", "b02", "a03", "a04"}},
        {"pinned photos of A count as appearances, so B picks first", aAndB, 8, 0.7, {"a09", "a08"},
         {"a08", "a09", "b00", "b01", "a00", "b02", "a01", "a02"}},
        {"a photo of both leads both queues and counts for both", together, 4, 0.7, {}, {"ab", "a00", "b00", "a01"}},
        {"quotas by group size, smallest first", quotas, 10, 0.5, {},
         {"p3f00", "p2f00", "p1o00", "p3f01", "p2f01", "p1o01", "p3o00", "p2o00", "p3o01", "p2o01"}},
        {"photos that name nobody only fill", withNobody, 5, 0.0, {}, {"a2", "a1", "a0", "n0", "n1"}},
        {"count beyond the pool returns every photo", withNobody, 10, 0.0, {"n2"},
         {"n2", "a2", "a1", "a0", "n0", "n1"}},
        {"count 0", aAndB, 0, 0.7, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(photoIDs(PhotoMath::selectShared(c.records, c.count, c.share, c.pinned)), c.chosen) << c.name;
}

TEST(PhotoMathSelectPreferred, SharesOverPeopleWhenAnyRecordHasAPersonsArray)
{
    // Favourites score low; the pinned photo is a favourite. Without people its favourite counts toward
    // the share; with an empty persons array the fill computes the share on what is left alone.
    const auto pool = [](bool emptyPersons) {
        auto pinned = photo("pin", 0.0).favorite();
        if (emptyPersons)
            pinned.persons({});
        Records records = {pinned};
        for (int k = 1; k <= 5; ++k)
            records.push_back(photo("f" + std::to_string(k), 0.5 - 0.01 * k).favorite());
        for (int k = 1; k <= 5; ++k)
            records.push_back(photo("o" + std::to_string(k), 0.95 - 0.01 * k));
        return records;
    };
    const Strings pinned = {"pin"};
    EXPECT_EQ(photoIDs(PhotoMath::selectPreferred(pool(true), 4, 0.5, pinned)), (Strings{"pin", "f1", "f2", "o1"}));
    EXPECT_EQ(photoIDs(PhotoMath::selectPreferred(pool(false), 4, 0.5, pinned)), (Strings{"pin", "f1", "o1", "o2"}));
    EXPECT_EQ(photoIDs(PhotoMath::selectByQuality(pool(true), 4, 0.5, pinned)), (Strings{"pin", "f1", "o1", "o2"}));

    Records notAnArray = pool(false);
    notAnArray.push_back(JSON::parse(R"({"id": "o9", "score": 0.01, "persons": "A"})"));
    notAnArray.push_back(JSON::parse(R"(["persons"])"));
    EXPECT_EQ(PhotoMath::selectPreferred(notAnArray, 6, 0.5, pinned),
              PhotoMath::selectByQuality(notAnArray, 6, 0.5, pinned));
}

// The three choices that keep pinned photos, for behaviour they share.
const struct {
    const char* name;
    Records (*select)(std::span<const JSON>, std::int64_t, double, std::span<const std::string>);
} selections[] = {
    {"selectByQuality", PhotoMath::selectByQuality},
    {"selectShared", PhotoMath::selectShared},
    {"selectPreferred", PhotoMath::selectPreferred},
};

TEST(PhotoMathSelection, FailsWhenThePinnedPhotosDoNotFit)
{
    Records withPersons = favoritesAndOthers(3, 3);
    withPersons[0] = photo("f00", 0.99).favorite().persons({"A"});
    const struct {
        const char* name;
        Records records;
        std::int64_t count;
        Strings pinned;
    } cases[] = {
        {"three pinned for two slots", favoritesAndOthers(3, 3), 2, {"f00", "o01", "o02"}},
        {"three pinned for two slots, with people", withPersons, 2, {"f00", "o01", "o02"}},
        {"a pool smaller than the pinned ids cannot fail on them", {photo("a")}, 0, {"a"}},
        {"negative count", favoritesAndOthers(3, 3), -1, {}},
        {"negative count, empty pool", {}, -1, {}},
    };
    for (const auto& s : selections)
        for (const auto& c : cases) {
            try {
                (void)s.select(c.records, c.count, 0.7, c.pinned);
                ADD_FAILURE() << s.name << ": " << c.name << " did not fail";
            } catch (const EngineError& error) {
                EXPECT_EQ(error.message, tooFewSlots) << s.name << ": " << c.name;
            }
        }
}

// A pool of realistic shape: dated photos, some favourites, zero to three of twelve people each.
Records randomPool(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> day(1, 28), month(1, 12), year(2015, 2024), person(0, 11), people(0, 3);
    std::uniform_real_distribution<double> score(0, 1);
    Records records;
    for (std::size_t k = 0; k < size; ++k) {
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02dT10:00:00", year(random), month(random), day(random));
        Strings names;
        for (int n = people(random); n > 0; --n)
            names.push_back("person " + std::to_string(person(random)));
        auto record = photo("id" + std::to_string(k), std::round(score(random) * 20) / 20).date(date).persons(names);
        if (k % 4 == 0)
            record.favorite();
        records.push_back(record);
    }
    return records;
}

TEST(PhotoMathSelection, ChoosesEachPhotoOnceWithEveryPinnedPhotoFirst)
{
    const Records pool = randomPool(2000, 5);
    const Strings pinned = {"id17", "id1999", "id3", "missing", "id400"};
    const Strings pinnedInInputOrder = {"id3", "id17", "id400", "id1999"};
    for (const auto& s : selections)
        for (const std::int64_t count : {4, 5, 100, 1999, 2000, 5000}) {
            const Records chosen = s.select(pool, count, 0.7, pinned);
            Strings ids = photoIDs(chosen);
            ASSERT_EQ(static_cast<std::int64_t>(ids.size()), std::min<std::int64_t>(count, 2000))
                << s.name << " " << count;
            EXPECT_EQ(Strings(ids.begin(), ids.begin() + 4), pinnedInInputOrder) << s.name << " " << count;
            EXPECT_EQ(s.select(pool, count, 0.7, pinned), chosen) << s.name << " " << count << " twice";
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << s.name << " " << count;
        }
}

TEST(PhotoMathSelection, QualityChoiceDoesNotDependOnTheInputOrder)
{
    // With distinct ids nothing ties, so only pinned photos keep an input order.
    Records pool = randomPool(600, 9);
    const Records diverse = PhotoMath::selectDiverse(pool, 150);
    const Records byQuality = PhotoMath::selectByQuality(pool, 150, 0.7, {});
    std::mt19937 random(2);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(pool.begin(), pool.end(), random);
        EXPECT_EQ(PhotoMath::selectDiverse(pool, 150), diverse) << "round " << round;
        EXPECT_EQ(PhotoMath::selectByQuality(pool, 150, 0.7, {}), byQuality) << "round " << round;
    }
}

}  // namespace
}  // namespace rirazovar
