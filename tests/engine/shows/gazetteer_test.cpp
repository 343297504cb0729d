#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shows/gazetteer.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/place_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using ShowData::Gazetteer;
using testing::Town;

// The great-circle distance by the haversine formula, worked apart from the gazetteer's chords.
double haversineKm(double lat1, double lon1, double lat2, double lon2)
{
    const double r = std::numbers::pi / 180.0;
    const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * 6371.0088 * std::asin(std::sqrt(a));
}

struct GeoFolder {
    testing::TemporaryFolder folder;

    explicit GeoFolder(const std::vector<Town>& towns, const std::map<std::string, std::string>& countries = {{"NL", "Netherlands"}})
    {
        testing::writeTowns(folder.path(), towns);
        testing::writeCountries(folder.path(), countries);
    }
    [[nodiscard]] std::filesystem::path geo() const { return folder / "geo"; }
};

const std::vector<Town> dutchTowns{
    {"Amsterdam", "NL", 52.3676, 4.9041},
    {"Rotterdam", "NL", 51.9244, 4.4777},
    {"Amsterdam", "US", 42.9387, -74.1907},
    {"Z\u00fcrich", "CH", 47.3769, 8.5417},
    {"Nowhere", "", 10.0, 10.0},
};

TEST(Gazetteer, ReadsTownsAndCountriesInFileOrder)
{
    const GeoFolder files(dutchTowns);
    const Gazetteer gazetteer(files.geo());
    ASSERT_EQ(gazetteer.rows.size(), 5u);
    EXPECT_EQ(gazetteer.rows[2].name, "Amsterdam");
    EXPECT_EQ(gazetteer.rows[2].code, "US");
    EXPECT_EQ(gazetteer.rows[1].lat, 51.9244);
    EXPECT_EQ(gazetteer.countries, (std::map<std::string, std::string>{{"NL", "Netherlands"}}));
    ASSERT_EQ(gazetteer.xyz.size(), 5u);
    EXPECT_DOUBLE_EQ(gazetteer.xyz[4][2], std::sin(10.0 * std::numbers::pi / 180.0));
    EXPECT_TRUE(gazetteer.cityNames.empty());
}

TEST(Gazetteer, ReadsMembersOfAnotherKindAsEmptyOrZero)
{
    testing::TemporaryFolder folder;
    testing::writeBytes(folder / "towns.json", std::string(R"([[7, null, "52.1", {}], ["A", "NL", 1e400, -3]])"));
    testing::writeBytes(folder / "countries.json", std::string(R"({"NL": 5, "BE": "Belgium"})"));
    const Gazetteer gazetteer(folder.path());
    ASSERT_EQ(gazetteer.rows.size(), 2u);
    EXPECT_EQ(gazetteer.rows[0].name, "");
    EXPECT_EQ(gazetteer.rows[0].code, "");
    EXPECT_EQ(gazetteer.rows[0].lat, 0.0);
    EXPECT_EQ(gazetteer.rows[0].lon, 0.0);
    EXPECT_EQ(gazetteer.rows[1].lon, -3.0);
    EXPECT_EQ(gazetteer.countries, (std::map<std::string, std::string>{{"BE", "Belgium"}, {"NL", ""}}));

    testing::writeBytes(folder / "countries.json", std::string(R"(["NL", "Netherlands"])"));
    EXPECT_TRUE(Gazetteer(folder.path()).countries.empty()) << "a list names no country";
}

TEST(Gazetteer, RefusesFilesOfAnotherShape)
{
    const struct {
        const char* name;
        const char* towns;
        const char* countries;
    } cases[] = {
        {"towns not JSON", "[[\"A\", \"NL\", 1, 2]", "{}"},
        {"towns an object", R"({"A": ["NL", 1, 2]})", "{}"},
        {"no towns", "[]", "{}"},
        {"a town of three members", R"([["A", "NL", 1, 2], ["B", "NL", 1]])", "{}"},
        {"a town of five members", R"([["A", "NL", 1, 2, 3]])", "{}"},
        {"a town that is no list", R"([["A", "NL", 1, 2], "B"])", "{}"},
        {"countries not JSON", R"([["A", "NL", 1, 2]])", "{"},
        {"a country listed twice", R"([["A", "NL", 1, 2]])", R"({"NL": "Netherlands", "BE": "Belgium", "NL": "Holland"})"},
        {"no countries file", R"([["A", "NL", 1, 2]])", nullptr},
    };
    for (const auto& c : cases) {
        testing::TemporaryFolder folder;
        testing::writeBytes(folder / "towns.json", std::string(c.towns));
        if (c.countries != nullptr)
            testing::writeBytes(folder / "countries.json", std::string(c.countries));
        EXPECT_ANY_THROW(Gazetteer{folder.path()}) << c.name;
    }
}

TEST(Gazetteer, KeysFoldCaseButKeepAccents)
{
    EXPECT_EQ(Gazetteer::key("AMSTERDAM", "NL"), std::string("amsterdam\0NL", 12));
    EXPECT_EQ(Gazetteer::key("Z\u00dcRICH", "CH"), Gazetteer::key("z\u00fcrich", "CH"));
    EXPECT_NE(Gazetteer::key("Zurich", "CH"), Gazetteer::key("Z\u00fcrich", "CH"));
    EXPECT_EQ(Gazetteer::key("Stra\u00dfe", ""), std::string("strasse\0", 8));
    EXPECT_EQ(Gazetteer::key("Amsterdam", std::nullopt), std::string("amsterdam\0\x01", 11));
}

TEST(Gazetteer, NearestTownAndNamedCity)
{
    const GeoFolder files(dutchTowns);
    Gazetteer gazetteer(files.geo());
    const std::vector<Gazetteer::CityName> cities{
        {"AMSTERDAM", "NL"}, {"Amsterdam", std::nullopt}, {"Zurich", "CH"}, {"Nowhere", ""}, {"amsterdam", "NL"}};
    gazetteer.indexCityNames(cities);
    EXPECT_EQ(gazetteer.cityNames.size(), 4u);
    EXPECT_EQ(gazetteer.cityNames.at(Gazetteer::key("Amsterdam", "NL")), std::vector<std::size_t>{0});
    EXPECT_TRUE(gazetteer.cityNames.at(Gazetteer::key("Amsterdam", std::nullopt)).empty());
    EXPECT_TRUE(gazetteer.cityNames.at(Gazetteer::key("Zurich", "CH")).empty()) << "accents count";
    EXPECT_EQ(gazetteer.cityNames.at(Gazetteer::key("Nowhere", "")), std::vector<std::size_t>{4});

    // A point in Delft: Rotterdam is nearest; the library calls it Amsterdam.
    const double lat = 52.0116, lon = 4.3571;
    const struct {
        const char* name;
        std::optional<std::string> city, code;
        std::optional<double> namedCity;
    } cases[] = {
        {"named city of the same code", "amsterdam", "NL", haversineKm(lat, lon, 52.3676, 4.9041)},
        {"named city of another code", "Amsterdam", "US", std::nullopt},
        {"a missing code never matches", "Amsterdam", std::nullopt, std::nullopt},
        {"an empty city", "", "NL", std::nullopt},
        {"no city", std::nullopt, "NL", std::nullopt},
        {"a city without towns", "Zurich", "CH", std::nullopt},
    };
    for (const auto& c : cases) {
        const JSON nearest = gazetteer.nearest(lat, lon, c.city, c.code);
        EXPECT_EQ(nearest["name"], JSON("Rotterdam")) << c.name;
        EXPECT_EQ(nearest["country"], JSON("Netherlands")) << c.name;
        EXPECT_EQ(nearest["country_code"], JSON("NL")) << c.name;
        EXPECT_NEAR(*nearest["distance_km"]->asDouble(), haversineKm(lat, lon, 51.9244, 4.4777), 1e-6) << c.name;
        if (c.namedCity) {
            EXPECT_EQ(nearest.keys(), (std::vector<std::string>{"name", "country", "country_code", "distance_km",
                                                                "named_city_distance_km"}));
            EXPECT_NEAR(*nearest["named_city_distance_km"]->asDouble(), *c.namedCity, 1e-6) << c.name;
        } else {
            EXPECT_EQ(nearest.keys(), (std::vector<std::string>{"name", "country", "country_code", "distance_km"})) << c.name;
        }
    }
    // A town whose code countries.json does not name is named by its code.
    EXPECT_EQ(gazetteer.nearest(47.4, 8.5, std::nullopt, std::nullopt)["country"], JSON("CH"));
}

TEST(Gazetteer, TheFirstOfEqualTownsIsNearest)
{
    // North and South mirror each other about the equator, and North is listed twice: all lie exactly as
    // far from a point on the equator between them.
    const GeoFolder files({{"North", "AA", 1.0, 20.0}, {"South", "BB", -1.0, 20.0}, {"North again", "AA", 1.0, 20.0}});
    const Gazetteer gazetteer(files.geo());
    EXPECT_EQ(gazetteer.nearest(0.0, 20.0, std::nullopt, std::nullopt)["name"], JSON("North"));
    const GeoFolder reversed({{"South", "BB", -1.0, 20.0}, {"North", "AA", 1.0, 20.0}});
    EXPECT_EQ(Gazetteer(reversed.geo()).nearest(0.0, 20.0, std::nullopt, std::nullopt)["name"], JSON("South"));
    // A point opposite the only town: the chord's half stays within the arcsine's range.
    const GeoFolder alone({{"South", "BB", -1.0, 20.0}});
    const JSON antipode = Gazetteer(alone.geo()).nearest(1.0, -160.0, std::nullopt, std::nullopt);
    EXPECT_NEAR(*antipode["distance_km"]->asDouble(), 12742.0176 * std::numbers::pi / 2, 1e-3);
}

}  // namespace
}  // namespace rirazovar
