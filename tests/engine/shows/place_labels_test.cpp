#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shows/place_labels.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/place_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::GPSTags;

JSON nearTown(double distance, std::optional<double> namedCity = std::nullopt)
{
    JSON nearest = JSON::object({{"name", "Haarlem"}, {"country", "Netherlands"}, {"country_code", "NL"}, {"distance_km", distance}});
    if (namedCity)
        nearest.set("named_city_distance_km", *namedCity);
    return nearest;
}

JSON place(std::optional<std::string> neighbourhood, std::optional<std::string> city, std::optional<std::string> country)
{
    return JSON::object({{"latitude", 52.38}, {"longitude", 4.64}, {"date", "2021-06-01T12:00:00+02:00"},
                         {"neighbourhood", JSON::orNull(neighbourhood)}, {"city", JSON::orNull(city)},
                         {"country", JSON::orNull(country)}, {"country_code", "NL"}});
}

TEST(PlaceLabels, FormatsTheLibrarysNamesOrTheNearestTown)
{
    const struct {
        const char* name;
        JSON place;
        std::optional<JSON> nearest;
        const char* label;  // the whole label object, compact; "null" for none
    } cases[] = {
        {"names with a neighbourhood stand, whatever the distance", place("Jordaan", "Amsterdam", "Netherlands"), nearTown(8.0),
         R"({"label":"Jordaan, Amsterdam, Netherlands","neighbourhood":"Jordaan","city":"Amsterdam","country":"Netherlands","distance_km":null,"approximate":false,"source":"apple"})"},
        {"a city alone 6 km from the town", place({}, "Amsterdam", "Netherlands"), nearTown(6.0),
         R"({"label":"About 6 km from Haarlem, Netherlands","neighbourhood":null,"city":"Haarlem","country":"Netherlands","distance_km":6.0,"approximate":true,"source":"geonames","distance_kind":"straight-line to town centre"})"},
        {"a near town and the library's city close by", place({}, "Amsterdam", "Netherlands"), nearTown(3.0, 15.0),
         R"({"label":"Amsterdam, Netherlands","neighbourhood":null,"city":"Amsterdam","country":"Netherlands","distance_km":null,"approximate":false,"source":"apple"})"},
        {"the library's city 300 km off, a town 3.46 km off", place({}, "Amsterdam", "Netherlands"), nearTown(3.46, 300.0),
         R"({"label":"About 3.5 km from Haarlem, Netherlands","neighbourhood":null,"city":"Haarlem","country":"Netherlands","distance_km":3.5,"approximate":true,"source":"geonames","distance_kind":"straight-line to town centre"})"},
        {"a town 1.5 km off and no library city", place({}, {}, "Netherlands"), nearTown(1.5),
         R"({"label":"Haarlem, Netherlands","neighbourhood":null,"city":"Haarlem","country":"Netherlands","distance_km":null,"approximate":false,"source":"geonames"})"},
        {"the same names apart from case, no town", place("Soho", "SOHO", {}), std::nullopt,
         R"({"label":"Soho","neighbourhood":"Soho","city":"SOHO","country":null,"distance_km":null,"approximate":false,"source":"apple"})"},
        {"a country alone, no town", place({}, {}, "Iceland"), std::nullopt,
         R"({"label":"Iceland","neighbourhood":null,"city":null,"country":"Iceland","distance_km":null,"approximate":false,"source":"geonames"})"},
        {"accents keep names apart", place("Z\u00fcrich", "Zurich", "ZÜRICH"), std::nullopt,
         R"({"label":"Z\u00fcrich, Zurich","neighbourhood":"Z\u00fcrich","city":"Zurich","country":"Z\u00dcRICH","distance_km":null,"approximate":false,"source":"apple"})"},
        {"names that are no texts", JSON::object({{"neighbourhood", 4}, {"city", JSON::array({"Paris"})}, {"country", true}}),
         std::nullopt, "null"},
        {"nothing named", JSON::object(), std::nullopt, "null"},
        {"a place that is no object", JSON("Paris"), std::nullopt, "null"},
        {"no names and a town without a name", JSON::object(), JSON::object({{"distance_km", 1.0}}), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowData::formatPlace(c.place, c.nearest).pythonCompactText(), c.label) << c.name;
}

TEST(PlaceLabels, RoundsTheDistanceAsTheLabelShowsIt)
{
    const struct {
        double distance;
        const char* label;
        const char* distanceKm;
    } cases[] = {
        {12.4, "About 12 km from Haarlem, Netherlands", "12.4"},
        {12.5, "About 12 km from Haarlem, Netherlands", "12.5"},  // halves to the even neighbour
        {13.5, "About 14 km from Haarlem, Netherlands", "13.5"},
        {9.96, "About 10 km from Haarlem, Netherlands", "10.0"},
        {9.94, "About 9.9 km from Haarlem, Netherlands", "9.9"},
        {2.0, "About 2 km from Haarlem, Netherlands", "2.0"},
        {3.25, "About 3.2 km from Haarlem, Netherlands", "3.2"},  // an exact half, to the even digit as printf does
        {1234567.0, "About 1.23457e+06 km from Haarlem, Netherlands", "1234567.0"},
    };
    for (const auto& c : cases) {
        const JSON label = ShowData::formatPlace(place({}, {}, {}), nearTown(c.distance));
        EXPECT_EQ(label["label"], JSON(c.label)) << c.distance;
        EXPECT_EQ(label["distance_km"]->pythonCanonicalText(), c.distanceKm) << c.distance;
    }
    // A town without names still gives a label of the distance.
    EXPECT_EQ(ShowData::formatPlace(JSON::object(), JSON::object({{"distance_km", 4.0}, {"country", 7}}))["label"],
              JSON("About 4 km from , "));
}

// 33°52'1.5" S, 151°12'36" E.
const double south = 33.0 + 52.0 / 60.0 + 1.5 / 3600.0;
const double east = 151.0 + 12.0 / 60.0 + 36.0 / 3600.0;

GPSTags sydney()
{
    return {GPSTags::dms(33, 52, 1.5), "S", GPSTags::dms(151, 12, 36), "E"};
}

TEST(PlaceLabels, ReadsTheGPSPositionOfEveryUploadFormat)
{
    testing::TemporaryFolder folder;
    GPSTags west = sydney();
    west.longitudeReference = "W";
    for (const std::string& format : testing::gpsFormats) {
        const fs::path path = folder / ("photo." + format);
        testing::writeBytes(path, testing::imageWithGPS(format, west));
        const JSON position = ShowData::exifGPS(path);
        EXPECT_EQ(position.keys(), (std::vector<std::string>{"latitude", "longitude"})) << format;
        EXPECT_NEAR(*position["latitude"]->asDouble(), -south, 1e-9) << format;
        EXPECT_NEAR(*position["longitude"]->asDouble(), -east, 1e-9) << format;
    }
}

TEST(PlaceLabels, TakesOnlyAUsablePositionFromTheEXIFBlock)
{
    const auto jpeg = [](auto change) {
        GPSTags tags = sydney();
        change(tags);
        return testing::imageWithGPS("jpeg", tags);
    };
    const auto text = [](double latitude, double longitude) {
        return JSON::object({{"latitude", latitude}, {"longitude", longitude}}).pythonCanonicalText();
    };
    const testing::Bytes whole = jpeg([](GPSTags&) {});
    const struct {
        const char* name;
        testing::Bytes bytes;
        std::string position;
    } cases[] = {
        {"south and east", whole, text(-south, east)},
        {"no references", jpeg([](GPSTags& t) { t.latitudeReference.clear(); t.longitudeReference.clear(); }), text(south, east)},
        {"references in lower case", jpeg([](GPSTags& t) { t.latitudeReference = "s"; t.longitudeReference = "w"; }), text(south, east)},
        {"(0, 0)", jpeg([](GPSTags& t) { t.latitude = GPSTags::dms(0, 0, 0); t.longitude = GPSTags::dms(0, 0, 0); }), "{}"},
        {"on the equator, south of it", jpeg([](GPSTags& t) { t.latitude = GPSTags::dms(0, 0, 0); }), text(-0.0, east)},
        {"latitude beyond the pole", jpeg([](GPSTags& t) { t.latitude = GPSTags::dms(90, 0, 1); }), "{}"},
        {"longitude beyond the date line", jpeg([](GPSTags& t) { t.longitude = GPSTags::dms(181, 0, 0); }), "{}"},
        {"the date line itself", jpeg([](GPSTags& t) { t.longitude = GPSTags::dms(180, 0, 0); }), text(-south, 180.0)},
        {"a zero denominator", jpeg([](GPSTags& t) { t.latitude[1] = {22, 0}; }), "{}"},
        {"two rationals", jpeg([](GPSTags& t) { t.longitude.pop_back(); }), "{}"},
        {"a block cut short", [&] {
             testing::Bytes cut = whole;
             // The APP1 segment's length says 40 bytes: the directories are no longer inside it.
             cut[4] = 0;
             cut[5] = 40;
             return cut;
         }(), "{}"},
        {"no image", testing::Bytes{'h', 'e', 'l', 'l', 'o'}, "{}"},
    };
    testing::TemporaryFolder folder;
    for (const auto& c : cases) {
        testing::writeBytes(folder / "photo", c.bytes);
        EXPECT_EQ(ShowData::exifGPS(folder / "photo").pythonCanonicalText(), c.position) << c.name;
    }
    EXPECT_EQ(ShowData::exifGPS(folder / "missing.jpeg").pythonCanonicalText(), "{}");
    EXPECT_EQ(ShowData::exifGPS(folder.path()).pythonCanonicalText(), "{}") << "a folder";
}

TEST(PlaceLabels, ProjectFilesStayInsideTheDataFolder)
{
    testing::TemporaryFolder folder;
    const fs::path data = folder / "Project/data";
    const fs::path outside = folder / "outside";
    fs::create_directories(data / "uploads");
    fs::create_directories(data / "thumbs");
    fs::create_directories(outside);
    testing::writeBytes(data / "uploads/a.jpg", std::string("a"));
    testing::writeBytes(outside / "x.jpg", std::string("x"));
    fs::create_symlink(outside / "x.jpg", data / "uploads/out.jpg");
    fs::create_symlink(outside, data / "uploads/away");
    fs::create_symlink(data, outside / "alias");
    const std::string d = data.string(), o = outside.string();
    const struct {
        std::string source;
        std::optional<fs::path> file;
    } cases[] = {
        {d + "/uploads/a.jpg", data / "uploads/a.jpg"},
        {d + "/thumbs/t.jpg", data / "thumbs/t.jpg"},
        {d + "/uploads/./a.jpg", data / "uploads/a.jpg"},
        {o + "/alias/uploads/a.jpg", data / "uploads/a.jpg"},
        {"/Users/someone/Old Project/data/uploads/a.jpg", data / "uploads/a.jpg"},
        {"/Users/someone/data/Old/data/originals/b.heic", data / "originals/b.heic"},
        {"/Users/someone/Old Project/data/thumbs/t.jpg", std::nullopt},
        {"/Users/someone/Old Project/uploads/a.jpg", std::nullopt},
        {o + "/x.jpg", std::nullopt},
        {d + "/uploads/out.jpg", std::nullopt},
        {d + "/uploads/away/x.jpg", std::nullopt},
        {d + "/uploads/../../secret.txt", std::nullopt},
        {"/Users/someone/Old Project/data/uploads/../../../etc/passwd", std::nullopt},
        {"/Users/someone/Old Project/data/uploads/", std::nullopt},
        {d, std::nullopt},
        {"", std::nullopt},
        {std::string("/p/data/uploads/a\0b.jpg", 23), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowData::projectFile(data, c.source), c.file) << c.source;
}

}  // namespace
}  // namespace rirazovar
