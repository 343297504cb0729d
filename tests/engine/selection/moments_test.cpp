#include "engine/selection/moments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rirazovar {
namespace {

// A vector at a chosen distance from the origin vector: only its first component differs.
std::vector<float> at(float distance)
{
    std::vector<float> v(768, 0.0F);
    v[0] = distance;
    return v;
}

JSON photo(const std::string& id, const std::string& date, double score = 0.5)
{
    return JSON::object({{"id", id}, {"date", date}, {"score", JSON::fromDouble(score)}});
}

// A pool of `count` photos on separate weeks with vectors far apart, so none of them repeats another.
struct Pool {
    std::vector<JSON> photos;
    std::map<std::string, std::vector<float>> vectors;

    explicit Pool(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string id = "filler" + std::to_string(100 + i);
            photos.push_back(photo(id, "2023-0" + std::to_string(1 + i % 9) + "-" + std::to_string(10 + i % 18)));
            vectors[id] = at(10.0F * static_cast<float>(i + 1));
        }
    }
};

std::optional<std::string> leadOf(const JSON& record)
{
    if (const JSON* lead = record.find("moment_lead"))
        return lead->asString();
    return std::nullopt;
}

TEST(Moments, DayNumbers)
{
    const struct {
        JSON date;
        std::optional<std::int64_t> day;
    } cases[] = {
        {"1970-01-01 00:00:00", 0},
        {"2024-05-07T10:00:00", 19850},
        {"1969-12-31", -1},
        {"2024-5-7 10:00", std::nullopt},  // the tenth character cuts "7 1"
        {"2024-05", std::nullopt},
        {"", std::nullopt},
        {JSON::fromInt(20240507), std::nullopt},
        {"2023-13-01", 19723},  // the calendar is lenient: January 2024
        {"+2024-05-0", 19843},  // "0" is the last day of April
    };
    for (const auto& c : cases)
        EXPECT_EQ(Moments::day(JSON::object({{"date", c.date}})), c.day) << c.date.pythonCanonicalText();
    EXPECT_EQ(Moments::day(JSON::object()), std::nullopt);
}

TEST(Moments, EmptyListMarksNothing)
{
    const auto marked = Moments::mark({}, {}, {});
    EXPECT_TRUE(marked.photos.empty());
    EXPECT_EQ(marked.grouped, 0);
}

TEST(Moments, RepeatsWithinADayUnderTheThreshold)
{
    const struct {
        float distance;
        const char* secondDate;
        bool marked;
    } cases[] = {
        {0.64F, "2024-05-07 12:00", true},
        {0.65F, "2024-05-07 12:00", false},
        {0.0F, "2024-05-08 09:00", true},   // the next day
        {0.0F, "2024-05-09 09:00", false},  // two days later
    };
    for (const auto& c : cases) {
        Pool pool(20);
        pool.photos.push_back(photo("b", c.secondDate, 0.9));
        pool.photos.push_back(photo("a", "2024-05-07 10:00", 0.8));
        pool.vectors["a"] = at(1000.0F);
        pool.vectors["b"] = at(1000.0F + c.distance);
        const auto marked = Moments::mark(pool.photos, pool.vectors, {});
        // "b" has the higher score, so it is the lead and "a" its repeat.
        EXPECT_EQ(leadOf(marked.photos[21]), c.marked ? std::optional<std::string>("b") : std::nullopt)
            << c.distance << " " << c.secondDate;
        EXPECT_EQ(leadOf(marked.photos[20]), std::nullopt);
        EXPECT_EQ(marked.grouped, c.marked ? 1 : 0);
        EXPECT_EQ(marked.photos[21].keys().back(), c.marked ? "moment_lead" : "score");
    }
}

TEST(Moments, TooSmallAPoolMarksNothingAndClearsOldMarks)
{
    Pool pool(19);
    for (int i = 0; i < 6; ++i) {
        const std::string id = "r" + std::to_string(i);
        pool.photos.push_back(photo(id, "2023-01-10", 0.1));
        pool.vectors[id] = pool.vectors["filler100"];
    }
    pool.photos[0].set("moment_lead", "old");
    const auto marked = Moments::mark(pool.photos, pool.vectors, {});
    EXPECT_EQ(marked.grouped, 0);
    for (const JSON& record : marked.photos)
        EXPECT_EQ(leadOf(record), std::nullopt);

    // One more distinct photo makes 20 available: now the six are marked.
    pool.photos.push_back(photo("extra", "2020-01-01"));
    pool.vectors["extra"] = at(-500.0F);
    EXPECT_EQ(Moments::mark(pool.photos, pool.vectors, {}).grouped, 6);
}

TEST(Moments, PinnedAndMustIncludePhotosLeadInPriorityOrder)
{
    Pool pool(20);
    JSON favourite = photo("fav", "2024-05-07", 0.9);
    favourite.set("favorite", true);
    JSON must = photo("must", "2024-05-07", 0.1);
    must.set("must_include", 1);
    pool.photos.push_back(favourite);
    pool.photos.push_back(photo("pin", "2024-05-07", 0.5));
    pool.photos.push_back(must);
    for (const char* id : {"fav", "pin", "must"})
        pool.vectors[id] = at(2000.0F);
    const auto marked = Moments::mark(pool.photos, pool.vectors, {"pin"});
    EXPECT_EQ(leadOf(marked.photos[20]), "pin");  // the favourite repeats the earlier priority lead
    EXPECT_EQ(leadOf(marked.photos[21]), std::nullopt);
    EXPECT_EQ(leadOf(marked.photos[22]), std::nullopt);  // priority photos are never marked
    EXPECT_EQ(marked.grouped, 1);
}

TEST(Moments, PendingUploadsDoNotCountTowardsThePool)
{
    Pool pool(18);
    JSON upload = photo("up", "2019-01-01");
    upload.set("source_kind", "upload");
    upload.set("upload_status", "staged");
    pool.photos.push_back(upload);
    pool.photos.push_back(photo("x", "2024-01-01", 0.9));
    pool.photos.push_back(photo("y", "2024-01-01", 0.1));
    pool.vectors["x"] = at(3000.0F);
    pool.vectors["y"] = at(3000.0F);
    // 18 fillers, the lead x and the staged upload: only 20 when the upload is pinned.
    EXPECT_EQ(Moments::mark(pool.photos, pool.vectors, {}).grouped, 0);
    EXPECT_EQ(Moments::mark(pool.photos, pool.vectors, {"up"}).grouped, 1);
}

TEST(Moments, PhotosWithoutVectorOrDayAreLeftAlone)
{
    Pool pool(20);
    pool.photos.push_back(photo("lead", "2024-05-07", 0.9));
    pool.photos.push_back(photo("noday", "2024-5-7 10:00"));
    pool.photos.push_back(photo("novector", "2024-05-07"));
    pool.photos.push_back(JSON("not a record"));
    pool.vectors["lead"] = at(4000.0F);
    pool.vectors["noday"] = at(4000.0F);
    std::vector<float> shorter(10, 0.0F);
    shorter[0] = 4000.0F;
    pool.photos.push_back(photo("short", "2024-05-07"));
    pool.vectors["short"] = shorter;  // compared over its own length only
    const auto marked = Moments::mark(pool.photos, pool.vectors, {});
    EXPECT_EQ(marked.grouped, 1);
    EXPECT_EQ(leadOf(marked.photos[24]), "lead");
    EXPECT_EQ(marked.photos[23], JSON("not a record"));
}

}  // namespace
}  // namespace rirazovar
