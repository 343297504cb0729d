#include "engine/photos/placemark.h"

#include <gtest/gtest.h>

#include "engine/core/sqlite_database.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::PlaceArchive;
using Place = PlaceArchive::Place;

std::optional<std::string> placemarkText(const char* value)
{
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(Placemark, PrefersThePostalAddressAndFallsBackToTheSmallestPlace)
{
    const struct {
        const char* name;
        PlaceArchive archive;
        const char* neighbourhood;
        const char* city;
        const char* country;
    } cases[] = {
        {"address wins", {true, true, "Gion", "Kyoto", "Japan", "JP", {{4, "Osaka", 1.0}, {6, "Umeda", 1.0}}},
         "Gion", "Kyoto", "Japan"},
        {"empty city falls back", {true, true, "", "", std::nullopt, "JP", {{4, "Big", 9.0}, {4, "Small", 2.0}, {1, "Japan", 5.0}}},
         nullptr, "Small", "Japan"},
        {"smaller area wins", {true, false, {}, {}, {}, {}, {{6, "Large", 5.0}, {6, "Little", 2.0}}}, "Little", nullptr, nullptr},
        {"equal areas keep list order", {true, false, {}, {}, {}, {}, {{6, "First", 2.0}, {6, "Second", 2.0}}}, "First", nullptr, nullptr},
        {"no area counts as zero", {true, false, {}, {}, {}, {}, {{6, "Sized", 0.5}, {6, "Unsized", std::nullopt}}}, "Unsized", nullptr, nullptr},
        {"empty name passed over", {true, false, {}, {}, {}, {}, {{6, "", 1.0}, {6, "Named", 3.0}}}, "Named", nullptr, nullptr},
        {"place without a type ignored", {true, false, {}, {}, {}, {}, {{std::nullopt, "Typeless", 0.0}, {4, "Typed", 1.0}}}, nullptr, "Typed", nullptr},
        {"neither list nor address", {true, false, {}, {}, {}, {}, {}}, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto placemark = Placemark::fromArchive(c.archive.bytes());
        ASSERT_TRUE(placemark.has_value()) << c.name;
        EXPECT_EQ(placemark->neighbourhood, placemarkText(c.neighbourhood)) << c.name;
        EXPECT_EQ(placemark->city, placemarkText(c.city)) << c.name;
        EXPECT_EQ(placemark->country, placemarkText(c.country)) << c.name;
    }
}

TEST(Placemark, NeedsAMapItem)
{
    PlaceArchive archive{false, true, "Gion", "Kyoto", "Japan", "JP", {}};
    EXPECT_FALSE(Placemark::fromArchive(archive.bytes()).has_value());
    EXPECT_FALSE(Placemark::fromArchive(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}).has_value());
    EXPECT_FALSE(Placemark::fromArchive({}).has_value());
}

TEST(Placemark, ComposesNamesButKeepsTheCountryCodeAsStored)
{
    PlaceArchive archive;
    archive.city = "Mala\xCC\x81ga";                // a, combining acute accent
    archive.countryCode = "E\xCC\x81S";             // decomposed on purpose
    for (const bool xml : {false, true}) {
        const auto placemark = Placemark::fromArchive(archive.bytes(xml));
        ASSERT_TRUE(placemark.has_value());
        EXPECT_EQ(placemark->city, "Mal\xC3\xA1ga");
        EXPECT_EQ(placemark->countryCode, "E\xCC\x81S");
    }
    archive.countryCode = "";
    EXPECT_EQ(Placemark::fromArchive(archive.bytes())->countryCode, "");
}

TEST(Placemark, ReadsTheArchivesOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    testing::TemporaryFolder folder;
    const auto library = testing::copyOfRealLibrary(folder.path());
    const auto database = SQLiteDatabase::openReadOnly(library / "database" / "Photos.sqlite", 20);
    const auto rows = database.query(
        "SELECT ZASSET, ZREVERSELOCATIONDATA FROM ZADDITIONALASSETATTRIBUTES WHERE ZREVERSELOCATIONDATA IS NOT NULL "
        "ORDER BY ZASSET");
    const std::vector<Placemark> expected = {
        {"City of Westminster", "London", "United Kingdom", "GB"},
        {"Central Ward", "Adelaide", "Australia", "AU"},
        {"Adams Morgan", "Washington", "United States", "US"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Placemark::fromArchive(*rows[i].find("ZREVERSELOCATIONDATA")->asBlob()), expected[i]) << i;
}

}  // namespace
}  // namespace rirazovar
