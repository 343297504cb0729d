#include "engine/photos/year_filter.h"

#include <gtest/gtest.h>

#include "engine/photos/photos_library.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::PhotosLibraryFixture;
using testing::TemporaryFolder;
using Asset = PhotosLibraryFixture::Asset;

// 2020-01-01T00:00:00 UTC in seconds since 2001-01-01.
constexpr double newYear2020 = 599529600.0;

TEST(YearFilter, OccasionsNameAYearOnlyAsFourDigits)
{
    const struct {
        const char* occasion;
        std::optional<std::int64_t> year;
    } cases[] = {
        {"2019", 2019},
        {"  2019\t", 2019},
        {"\xC2\xA0" "2019\xE2\x80\x83", 2019},  // no-break and em spaces are horizontal white space
        {"0999", std::nullopt},
        {"999", std::nullopt},
        {"12019", std::nullopt},
        {"2019\n", std::nullopt},
        {"\xD9\xA2\xD9\xA0\xD9\xA1\xD9\xA9", std::nullopt},  // Arabic-Indic digits
        {"Love", std::nullopt},
        {"+999", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YearFilter::occasionYear(c.occasion), c.year) << c.occasion;
}

TEST(YearFilter, SettingsHoldTheYearAsANumberOrDigits)
{
    const struct {
        const char* name;
        std::optional<JSON> settings;
        std::optional<std::int64_t> year;
    } cases[] = {
        {"number", JSON::object({{"photo_year", 2019}}), 2019},
        {"whole real", JSON::parse(R"({"photo_year": 2019.0})"), 2019},
        {"digits", JSON::object({{"photo_year", "2019"}}), 2019},
        {"signed digits", JSON::object({{"photo_year", "+2019"}}), 2019},
        {"the last pair counts", JSON::parse(R"({"photo_year": 2018, "photo_year": 2019})"), 2019},
        {"too small", JSON::object({{"photo_year", 999}}), std::nullopt},
        {"too large", JSON::object({{"photo_year", 10000}}), std::nullopt},
        {"fraction", JSON::object({{"photo_year", 2019.5}}), std::nullopt},
        {"spaced text", JSON::object({{"photo_year", " 2019"}}), std::nullopt},
        {"two signs", JSON::object({{"photo_year", "--2019"}}), std::nullopt},
        {"negative", JSON::object({{"photo_year", "-2019"}}), std::nullopt},
        {"boolean", JSON::object({{"photo_year", true}}), std::nullopt},
        {"missing", JSON::object({{"year", 2019}}), std::nullopt},
        {"not an object", JSON::array({2019}), std::nullopt},
        {"no settings", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YearFilter::year(c.settings), c.year) << c.name;
}

TEST(YearFilter, ApplyKeepsTheYearsRecordsInOrderAndMarksThem)
{
    const std::vector<JSON> records{
        JSON::object({{"id", "a"}, {"capture_year", 1999}, {"score", 1}}),
        JSON::object({{"id", "b"}}),
        JSON::object({{"id", "unknown"}}),
        JSON::object({{"id", "c"}}),
        JSON::object({{"name", "no id"}}),
        JSON("a"),
    };
    const std::unordered_map<std::string, std::int64_t> years{{"a", 2020}, {"b", 2019}, {"c", 2020}, {"", 2020}};
    std::vector<std::string> texts;
    for (const auto& record : YearFilter::apply(records, 2020, years))
        texts.push_back(record.pythonCanonicalText());
    // An existing "capture_year" is replaced in place; a record that is no object passes unchanged
    // when its (empty) id has the year.
    EXPECT_EQ(texts, (std::vector<std::string>{R"({"capture_year": 2020, "id": "a", "score": 1})",
                                               R"({"capture_year": 2020, "id": "c"})",
                                               R"({"capture_year": 2020, "name": "no id"})", R"("a")"}));
    EXPECT_EQ(YearFilter::apply(records, 2020, years).front().keys(),
              (std::vector<std::string>{"id", "capture_year", "score"}));
}

TEST(YearFilter, CaptureYearsFollowEachPhotosOwnOffset)
{
    PhotosLibraryFixture fixture;
    // 31 December 2019 22:30 UTC, two hours east: already 2020 where it was taken.
    fixture.add(Asset{.created = newYear2020 - 5400.0, .timeZoneOffset = 7200});
    // 1 January 2020 00:30 UTC, five hours west: still 2019.
    fixture.add(Asset{.created = newYear2020 + 1800.0, .timeZoneOffset = -18000});
    fixture.add(Asset{.created = newYear2020 - 5400.0});
    fixture.add(Asset{.created = newYear2020, .hidden = true});  // hidden photos have a year too
    const std::vector<std::string> uuids{PhotosLibraryFixture::assetUUID(1), PhotosLibraryFixture::assetUUID(2), PhotosLibraryFixture::assetUUID(3), PhotosLibraryFixture::assetUUID(4), "unknown"};

    TemporaryFolder zoned;
    const auto years = PhotosLibrary::open(fixture.write(zoned.path())).captureYears(uuids);
    EXPECT_EQ(years, (std::unordered_map<std::string, std::int64_t>{
                         {PhotosLibraryFixture::assetUUID(1), 2020}, {PhotosLibraryFixture::assetUUID(2), 2019}, {PhotosLibraryFixture::assetUUID(3), 2019}, {PhotosLibraryFixture::assetUUID(4), 2020}}));

    TemporaryFolder plain;
    fixture.omitted = {"ZADDITIONALASSETATTRIBUTES.ZTIMEZONEOFFSET"};
    const auto utc = PhotosLibrary::open(fixture.write(plain.path())).captureYears(uuids);
    EXPECT_EQ(utc.at(PhotosLibraryFixture::assetUUID(1)), 2019);
    EXPECT_EQ(utc.at(PhotosLibraryFixture::assetUUID(2)), 2020);
}

TEST(YearFilter, CaptureYearsAreAskedFourHundredAtATime)
{
    PhotosLibraryFixture fixture;
    std::vector<std::string> uuids;
    for (int i = 0; i < 401; ++i) {
        const auto key = fixture.add(Asset{.created = newYear2020 + 86400.0 * 365 * (i % 2), .preview = false,
                                           .original = false});
        uuids.push_back(PhotosLibraryFixture::assetUUID(key));
    }
    TemporaryFolder folder;
    const auto years = PhotosLibrary::open(fixture.write(folder.path())).captureYears(uuids);
    ASSERT_EQ(years.size(), 401u);
    EXPECT_EQ(years.at(uuids[400]), 2020);
    EXPECT_EQ(years.at(uuids[399]), 2020);  // 2020 is a leap year: 365 days later is still 2020
}

TEST(YearFilter, YearLimitedCatalogsAndTheirCounts)
{
    PhotosLibraryFixture fixture;
    const auto ann = fixture.add(PhotosLibraryFixture::Person{.fullName = "Ann"});
    fixture.add(Asset{.created = newYear2020 - 5400.0, .timeZoneOffset = 7200});          // 1: 2020
    fixture.add(Asset{.created = newYear2020 - 7200.0});                                   // 2: 2019
    fixture.add(Asset{.created = newYear2020 + 100.0, .screenshot = 1});                   // 3: 2020, left out
    fixture.add(Asset{.adjustments = 1, .created = newYear2020 + 200.0, .preview = false}); // 4: 2020, no file
    fixture.add(Asset{.created = newYear2020 + 300.0});                                    // 5: 2020
    for (const std::int64_t asset : {1, 2, 3, 4, 5})
        fixture.add(PhotosLibraryFixture::Face{.asset = asset, .person = ann});
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));
    const Subject search = Subject::Search{"", "Found", {PhotosLibraryFixture::assetUUID(5), PhotosLibraryFixture::assetUUID(4), PhotosLibraryFixture::assetUUID(3), PhotosLibraryFixture::assetUUID(2),
                                                          PhotosLibraryFixture::assetUUID(1)}};

    const auto all = library.catalog(search, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(all.records.size(), 5u);
    EXPECT_EQ(all.records.front()["capture_year"], std::nullopt) << "no year, no marks";

    const auto year = library.catalog(search, std::nullopt, std::nullopt, 2020);
    std::vector<std::string> ids;
    for (const auto& record : year.records) {
        ids.push_back(*record["id"]->asString());
        EXPECT_EQ(record["capture_year"], JSON(2020));
    }
    // Catalogue order (by the UTC date text) is kept.
    EXPECT_EQ(ids, (std::vector<std::string>{PhotosLibraryFixture::assetUUID(1), PhotosLibraryFixture::assetUUID(3), PhotosLibraryFixture::assetUUID(4), PhotosLibraryFixture::assetUUID(5)}));
    EXPECT_EQ(year.name, "Found");

    // Without a subject the person is read by name.
    EXPECT_EQ(library.catalog(std::nullopt, std::nullopt, std::string("Ann"), 2019).records.size(), 1u);
    EXPECT_EQ(library.catalog(std::nullopt, PhotosLibraryFixture::personUUID(ann), std::nullopt, 2020).records.size(), 4u);

    EXPECT_EQ(library.yearCount(search, 2020), (YearFilter::Count{2020, 2, 4}));
    EXPECT_EQ(library.yearCount(search, 2019), (YearFilter::Count{2019, 1, 1}));
    EXPECT_EQ(library.yearCount(search, 2021), (YearFilter::Count{2021, 0, 0}));
}

TEST(YearFilter, CapturedYearsOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(folder.path()));
    const auto all = library.dateRangeCatalog(-1e12, 1e15, "All");
    std::vector<std::string> ids;
    for (const auto& record : all.records)
        ids.push_back(*record["id"]->asString());
    const auto years = library.captureYears(ids);
    EXPECT_EQ(years.size(), ids.size());
    for (const auto& [uuid, year] : years) {
        // One photo of this library is dated in the year 3914190; its year is read from the first
        // four digits of its date text.
        if (uuid == "8846E3E6-8AC8-4857-8448-E3D025784410")
            EXPECT_EQ(year, 3914);
        else
            EXPECT_TRUE(year >= 2017 && year <= 2020) << uuid << " " << year;
    }
}

}  // namespace
}  // namespace rirazovar
