#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/selection/photo_orderings.h"
#include "tests/support/photo_records.h"

namespace rirazovar {
namespace {

using testing::photoIDs;
using testing::photo;
using Strings = std::vector<std::string>;

std::vector<JSON> parsedRecords(const std::vector<const char*>& texts)
{
    std::vector<JSON> records;
    for (const char* text : texts)
        records.push_back(JSON::parse(text));
    return records;
}

TEST(PhotoMathScore, ReadsANumberAndGivesZeroOtherwise)
{
    const struct {
        const char* record;
        double score;
    } cases[] = {
        {R"({"score": 0.75})", 0.75},
        {R"({"score": 3})", 3.0},
        {R"({"score": -1e-3})", -0.001},
        {R"({"score": 0.2, "score": 0.6})", 0.6},
        {R"({"score": "0.9"})", 0.0},
        {R"({"score": true})", 0.0},
        {R"({"score": null})", 0.0},
        {R"({})", 0.0},
        {R"([0.9])", 0.0},
        {R"(0.9)", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoMath::score(JSON::parse(c.record)), c.score) << c.record;
}

TEST(PhotoMathPersons, ReadsTheTextsOfTheArrayInOrder)
{
    const struct {
        const char* record;
        Strings persons;
    } cases[] = {
        {R"({"persons": ["Ana", "Bo"]})", {"Ana", "Bo"}},
        {R"({"persons": ["Bo", 7, null, "Ana", ["Cy"]]})", {"Bo", "Ana"}},
        {R"({"persons": ["Ana"], "persons": ["Cy"]})", {"Cy"}},
        {R"({"persons": []})", {}},
        {R"({"persons": "Ana"})", {}},
        {R"({})", {}},
        {R"(["Ana"])", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoMath::persons(JSON::parse(c.record)), c.persons) << c.record;
}

TEST(PhotoMathQualityOrder, HigherScoreFirstThenIdByCodePoint)
{
    const struct {
        const char* a;
        const char* b;
        bool aFirst;
        bool bFirst;
    } cases[] = {
        {R"({"id": "b", "score": 0.9})", R"({"id": "a", "score": 0.5})", true, false},
        {R"({"id": "b", "score": 0.5})", R"({"id": "a", "score": 0.5})", false, true},
        {R"({"id": "a", "score": 0.5})", R"({"id": "a", "score": 0.5})", false, false},
        {R"({"id": "a", "score": 1})", R"({"id": "a", "score": 1.0})", false, false},
        {R"({"id": "Z"})", R"({"id": "a"})", true, false},
        {R"({"id": "z"})", R"({"id": "\u00e9"})", true, false},    // U+007A before U+00E9
        {R"({"id": "\uffff"})", R"({"id": "\ud83d\ude00"})", true, false},  // U+FFFF before U+1F600
        {R"({"id": ""})", R"({"id": "a"})", true, false},
        {R"({"id": "a"})", R"({"id": "ab"})", true, false},
        {R"({"id": "b"})", R"({"id": "a", "score": -0.1})", true, false},  // a missing score is 0
        {R"({"id": "b", "score": "1"})", R"({"id": "a"})", false, true},    // a text score is 0
        {R"(7)", R"({"id": "a", "score": 0})", true, false},                // no id, score 0
    };
    for (const auto& c : cases) {
        const JSON a = JSON::parse(c.a);
        const JSON b = JSON::parse(c.b);
        EXPECT_EQ(PhotoMath::qualityOrder(a, b), c.aFirst) << c.a << " before " << c.b;
        EXPECT_EQ(PhotoMath::qualityOrder(b, a), c.bFirst) << c.b << " before " << c.a;
    }
}

TEST(PhotoMathQualityOrder, ScoresThatAreNotNumbersComeLastSoSortingStaysDefined)
{
    const JSON unread = JSON::parse(R"({"id": "a", "score": NaN})");
    const JSON low = JSON::parse(R"({"id": "b", "score": -Infinity})");
    const JSON alsoUnread = JSON::parse(R"({"id": "c", "score": NaN})");
    EXPECT_TRUE(PhotoMath::qualityOrder(low, unread));
    EXPECT_FALSE(PhotoMath::qualityOrder(unread, low));
    EXPECT_TRUE(PhotoMath::qualityOrder(unread, alsoUnread));
    EXPECT_FALSE(PhotoMath::qualityOrder(alsoUnread, unread));

    std::vector<JSON> records;
    for (int k = 0; k < 200; ++k)
        records.push_back(photo("p" + std::to_string(1000 + k), (k % 7) * 0.1));
    for (int k = 0; k < 40; ++k)
        records.push_back(JSON::parse(R"({"id": "n)" + std::to_string(1000 + k) + R"(", "score": NaN})"));
    std::mt19937 random(3);
    std::shuffle(records.begin(), records.end(), random);
    std::stable_sort(records.begin(), records.end(), PhotoMath::qualityOrder);
    const auto firstUnread = std::find_if(records.begin(), records.end(),
                                          [](const JSON& r) { return std::isnan(PhotoMath::score(r)); });
    EXPECT_EQ(firstUnread - records.begin(), 200);
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), PhotoMath::qualityOrder));
}

TEST(PhotoMathDeduplicate, KeepsTheBestOfEachSetOfDuplicates)
{
    const struct {
        const char* name;
        std::vector<const char*> records;
        Strings kept;
        Strings removed;
    } cases[] = {
        {"empty", {}, {}, {}},
        {"same digest on different days, higher score stays",
         {R"({"id": "a", "score": 0.5, "sha256": "d1", "date": "2020-01-01", "dhash": "0000000000000000"})",
          R"({"id": "b", "score": 0.9, "sha256": "d1", "date": "2021-05-05", "dhash": "ffffffffffffffff"})"},
         {"b"},
         {"a"}},
        {"same digest and score, smaller id stays",
         {R"({"id": "b", "score": 0.5, "sha256": "d1", "date": "2020-01-01"})",
          R"({"id": "a", "score": 0.5, "sha256": "d1", "date": "2021-05-05"})"},
         {"a"},
         {"b"}},
        {"a later hash near any kept hash of its day",
         {R"({"id": "a", "score": 0.9, "sha256": "d1", "date": "2020-01-01", "dhash": "00000000000000ff"})",
          R"({"id": "b", "score": 0.8, "sha256": "d2", "date": "2020-01-01", "dhash": "ff00000000000000"})",
          R"({"id": "c", "score": 0.7, "sha256": "d3", "date": "2020-01-01", "dhash": "fe00000000000001"})"},
         {"a", "b"},
         {"c"}},
        {"records without digest share the empty digest",
         {R"({"id": "a", "score": 0.1, "date": "2020-01-01", "dhash": "ffffffffffffffff"})",
          R"({"id": "b", "score": 0.9, "date": "2021-01-01", "dhash": "0000000000000000"})",
          R"({"id": "c", "score": 0.5, "date": "2022-01-01", "dhash": "00000000ffffffff"})"},
         {"b"},
         {"c", "a"}},
        {"records without a readable hash on one day hash to 0",
         {R"({"id": "a", "score": 0.3, "sha256": "d1", "date": "2020-01-01"})",
          R"({"id": "b", "score": 0.2, "sha256": "d2", "date": "2020-01-01", "dhash": "not hex"})",
          R"({"id": "c", "score": 0.1, "sha256": "d3", "date": "2020-01-01", "dhash": 255})",
          R"({"id": "d", "score": 0.0, "sha256": "d4", "date": "2020-01-02"})"},
         {"a", "d"},
         {"b", "c"}},
        {"records without date share one day",
         {R"({"id": "a", "score": 0.3, "sha256": "d1"})", R"({"id": "b", "score": 0.2, "sha256": "d2"})"},
         {"a"},
         {"b"}},
        {"kept in the quality order, not the input order",
         {R"({"id": "c", "score": 0.1, "sha256": "d1"})", R"({"id": "a", "score": 0.7, "sha256": "d2", "date": "2020-01-01"})",
          R"({"id": "b", "score": 0.7, "sha256": "d3", "date": "2020-01-02"})"},
         {"a", "b", "c"},
         {}},
        {"a repeated key counts by its last pair",
         {R"({"id": "x", "id": "a", "score": 0.9, "sha256": "d1", "dhash": "ff00ff00ff00ff00"})",
          R"({"id": "b", "score": 0.1, "sha256": "d1", "sha256": "d2", "dhash": "0", "dhash": "00ff00ff00ff00ff"})",
          R"({"id": "c", "score": 0.9, "score": 0.0, "sha256": "d1"})"},
         {"a", "b"},
         {"c"}},
        {"records that are not objects",
         {R"({"id": "a", "sha256": "d1", "date": "2020-01-01", "dhash": "ffffffffffffffff"})", R"(7)", R"("x")"},
         {"", "a"},  // no id sorts first among equal scores
         {""}},
    };
    for (const auto& c : cases) {
        const auto result = PhotoMath::deduplicate(parsedRecords(c.records));
        EXPECT_EQ(photoIDs(result.kept), c.kept) << c.name;
        EXPECT_EQ(result.removed, c.removed) << c.name;
    }
}

TEST(PhotoMathDeduplicate, NearDuplicatesAreHashesAtMostFourBitsApartOnOneDay)
{
    const struct {
        const char* worseHash;
        const char* worseDate;
        const char* betterHash;
        const char* betterDate;
        bool duplicate;
    } cases[] = {
        {"00000000000000f0", "2020-01-01T08:00:00", "0000000000000010", "2020-01-01T19:30:00", true},  // 3 bits
        {"00000000000000f0", "2020-01-02", "0000000000000010", "2020-01-01", false},  // 3 bits, two days
        {"000000000000000f", "2020-01-01", "0000000000000000", "2020-01-01", true},   // 4 bits
        {"000000000000001f", "2020-01-01", "0000000000000000", "2020-01-01", false},  // 5 bits
    };
    for (const auto& c : cases) {
        const std::vector<JSON> records = {photo("a", 0.5).date(c.worseDate).sha256("d1").dhash(c.worseHash),
                                           photo("b", 0.9).date(c.betterDate).sha256("d2").dhash(c.betterHash)};
        const auto result = PhotoMath::deduplicate(records);
        const Strings kept = c.duplicate ? Strings{"b"} : Strings{"b", "a"};
        const Strings removed = c.duplicate ? Strings{"a"} : Strings{};
        EXPECT_EQ(photoIDs(result.kept), kept) << c.worseHash << " " << c.worseDate;
        EXPECT_EQ(result.removed, removed) << c.worseHash << " " << c.worseDate;
    }
}

TEST(PhotoMathDeduplicate, ReadsTheHashAsSixtyFourBitsOfHexadecimalDigits)
{
    // Two records of one day with different digests: duplicates exactly when the hashes read as near.
    const struct {
        const char* hash;
        const char* other;
        bool duplicate;
    } cases[] = {
        {"00000000000000ff", "ff", true},
        {"+00000000000000FF", "00000000000000ff", true},
        {"000000000000000000ff", "ff", true},           // leading zeros beyond 16 digits still fit
        {"1ffffffffffffffff", "0", true},              // beyond 64 bits reads as 0
        {"ffffffffffffffff", "0000000000000000", false},
        {"-ff", "0", true},                            // a minus sign does not read
        {"ff ", "0", true},
        {"+", "0", true},
        {"", "ffffffffffffffff", false},
        {"", "0", true},
    };
    for (const auto& c : cases) {
        const std::vector<JSON> records = {
            photo("a", 0.9).date("2020-01-01").sha256("d1").dhash(c.other),
            JSON::parse(std::string(R"({"id": "b", "score": 0.1, "date": "2020-01-01", "sha256": "d2", "dhash": ")") +
                        c.hash + "\"}"),
        };
        const auto result = PhotoMath::deduplicate(records);
        EXPECT_EQ(result.removed == Strings{"b"}, c.duplicate) << '"' << c.hash << "\" against \"" << c.other << '"';
    }
}

TEST(PhotoMathDeduplicate, GivesTheSameResultWhateverTheInputOrder)
{
    std::vector<JSON> records;
    for (int k = 0; k < 300; ++k) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", 0x0101010101010101ULL * static_cast<unsigned long long>(k % 23));
        records.push_back(photo("p" + std::to_string(10000 + k * 37 % 1000), (k % 11) * 0.05)
                              .date("2021-03-" + std::to_string(10 + k % 5))
                              .sha256("d" + std::to_string(k % 97))
                              .dhash(hash));
    }
    const auto expected = PhotoMath::deduplicate(records);
    EXPECT_EQ(expected.kept.size() + expected.removed.size(), records.size());
    std::mt19937 random(11);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(records.begin(), records.end(), random);
        const auto result = PhotoMath::deduplicate(records);
        EXPECT_EQ(photoIDs(result.kept), photoIDs(expected.kept)) << "round " << round;
        EXPECT_EQ(result.removed, expected.removed) << "round " << round;
    }
}

}  // namespace
}  // namespace rirazovar
