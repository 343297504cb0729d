#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/file_contents.h"
#include "engine/shows/place_labels.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/place_fixtures.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::GPSTags;
using testing::PhotosLibraryFixture;

const std::string libraryDate = "2020-01-06T10:40:00+00:00";  // the fixture's default creation time
const std::string recordDate = "2019-05-01T08:00:00";

JSON libraryRecord(const std::string& id)
{
    return JSON::object({{"id", id}, {"date", recordDate}, {"sha256", "hash-of-" + id}});
}

// A project whose photos are four library photos and two uploads, with a gazetteer of four towns:
//   1 in the Jordaan, Amsterdam;  2 at sea 15 km off Zandvoort, the library naming it Amsterdam;
//   3 without a place;  4 at (0, 0), the library naming Iceland alone;
//   "upload-gps" a JPEG taken in Sydney;  "upload-plain" a PNG without GPS tags.
struct PlacesProject {
    testing::TemporaryFolder folder;
    fs::path data = folder / "Project/data";
    fs::path library;
    std::vector<JSON> photos;

    PlacesProject()
    {
        PhotosLibraryFixture fixture;
        fixture.files = false;
        fixture.add(testing::placedPhoto(52.3740, 4.8897, {"Jordaan", "Amsterdam", "Netherlands", "NL"}));
        fixture.add(testing::placedPhoto(52.45, 4.35, {{}, "Amsterdam", "Netherlands", "NL"}));
        fixture.add(PhotosLibraryFixture::Asset{});
        fixture.add(testing::placedPhoto(0.0, 0.0, {{}, {}, "Iceland", "IS"}));
        library = fixture.write(folder.path());
        writeTowns();
        testing::writeCountries(data, {{"NL", "Netherlands"}, {"AU", "Australia"}});
        fs::create_directories(data / "uploads");
        testing::writeBytes(data / "uploads/sydney.jpg",
                            testing::imageWithGPS("jpeg", {GPSTags::dms(33, 52, 3), "S", GPSTags::dms(151, 12, 25.2), "E"}));
        testing::writeBytes(data / "uploads/plain.png", testing::imageWithGPS("png", {}));
        for (std::int64_t key = 1; key <= 4; ++key)
            photos.push_back(libraryRecord(PhotosLibraryFixture::assetUUID(key)));
        photos.push_back(upload("upload-gps", (data / "uploads/sydney.jpg").string()));
        photos.push_back(upload("upload-plain", (data / "uploads/plain.png").string()));
    }

    void writeTowns() const
    {
        testing::writeTowns(data, {{"Amsterdam", "NL", 52.3676, 4.9041},
                                   {"Haarlem", "NL", 52.3874, 4.6462},
                                   {"Zandvoort", "NL", 52.3713, 4.5331},
                                   {"Sydney", "AU", -33.8688, 151.2093}});
    }

    static JSON upload(const std::string& id, const std::string& path)
    {
        return JSON::object({{"id", id}, {"source_kind", "upload"}, {"source_path", path}, {"date", recordDate}});
    }

    [[nodiscard]] std::map<std::string, JSON> locations(const std::string& cache = "show/locations.json") const
    {
        return ShowData::locations(photos, data, library, cache);
    }
    [[nodiscard]] fs::path cache() const { return data / "show/locations.json"; }
    void writeCache(const std::string& text) const
    {
        fs::create_directories(cache().parent_path());
        testing::writeBytes(cache(), text);
    }

    // The label of every photo, in photo order: its text, or "-" for none.
    [[nodiscard]] std::vector<std::string> labels(const std::map<std::string, JSON>& entries) const
    {
        std::vector<std::string> made;
        for (const JSON& record : photos) {
            const auto entry = entries.find(*record["id"]->asString());
            const JSON* location = entry == entries.end() ? nullptr : entry->second.find("location");
            made.push_back(location == nullptr || location->isNull() ? "-" : *(*location)["label"]->asString());
        }
        return made;
    }

    // Rewrites the cache with every label replaced, keeping its signature and fingerprints, so that an
    // entry taken from it shows.
    void markCachedLabels() const
    {
        JSON document = JSON::parseFile(cache());
        JSON::Object entries;
        for (const auto& [id, entry] : *document["photos"]->asObject()) {
            JSON changed = entry;
            changed.set("location", JSON::object({{"label", "cached"}}));
            entries.emplace_back(id, changed);
        }
        document.set("photos", JSON(std::move(entries)));
        document.writePythonFile(cache());
    }
};

const std::vector<std::string> expectedLabels{
    "Jordaan, Amsterdam, Netherlands", "About 15 km from Zandvoort, Netherlands", "-", "Iceland", "Sydney, Australia", "-"};

TEST(Locations, LabelsLibraryPhotosAndUploadsAndKeepsThemInTheCache)
{
    PlacesProject project;
    project.photos.push_back(project.photos.front());  // a repeated id
    const auto entries = project.locations();
    EXPECT_EQ(project.labels(entries), (std::vector<std::string>{"Jordaan, Amsterdam, Netherlands",
                                                                 "About 15 km from Zandvoort, Netherlands", "-", "Iceland",
                                                                 "Sydney, Australia", "-", "Jordaan, Amsterdam, Netherlands"}));
    EXPECT_EQ(entries.size(), 6u);
    const auto entry = [&](std::int64_t key) { return entries.at(PhotosLibraryFixture::assetUUID(key)); };
    EXPECT_EQ(entry(1)["location"]->pythonCompactText(),
              R"({"label":"Jordaan, Amsterdam, Netherlands","neighbourhood":"Jordaan","city":"Amsterdam","country":"Netherlands","distance_km":null,"approximate":false,"source":"apple"})");
    EXPECT_EQ(entry(2)["location"]->pythonCompactText(),
              R"({"label":"About 15 km from Zandvoort, Netherlands","neighbourhood":null,"city":"Zandvoort","country":"Netherlands","distance_km":15.2,"approximate":true,"source":"geonames","distance_kind":"straight-line to town centre"})");
    EXPECT_EQ(entry(4)["location"]->pythonCompactText(),
              R"({"label":"Iceland","neighbourhood":null,"city":null,"country":"Iceland","distance_km":null,"approximate":false,"source":"geonames"})")
        << "(0, 0) is no position: no town is looked for";
    EXPECT_EQ(entries.at("upload-gps")["location"]->pythonCompactText(),
              R"({"label":"Sydney, Australia","neighbourhood":null,"city":"Sydney","country":"Australia","distance_km":null,"approximate":false,"source":"geonames"})");
    // The library's date where it knows the photo, the record's otherwise.
    EXPECT_EQ(entry(1)["date"], JSON(libraryDate));
    EXPECT_EQ(entry(3)["date"], JSON(libraryDate));
    EXPECT_EQ(entries.at("upload-gps")["date"], JSON(recordDate));
    EXPECT_EQ(entries.at("upload-plain").pythonCompactText(), R"({"date":"2019-05-01T08:00:00","location":null})");

    // The cache: the file text of every document, members in photo order, a repeated id once per photo.
    const std::string text = testing::readText(project.cache());
    const JSON cache = JSON::parse(text);
    EXPECT_EQ(text, cache.pythonFileText());
    EXPECT_EQ(cache.keys(), (std::vector<std::string>{"signature", "photos", "fingerprints"}));
    EXPECT_EQ(cache["signature"]->asString()->size(), 64u);
    std::vector<std::string> ids;
    for (const JSON& record : project.photos)
        ids.push_back(*record["id"]->asString());
    EXPECT_EQ(cache["photos"]->keys(), ids);
    EXPECT_EQ(cache["fingerprints"]->keys(), ids);
    for (const auto& [id, fingerprint] : *cache["fingerprints"]->asObject())
        EXPECT_EQ(fingerprint.asString()->find_first_not_of("0123456789abcdef"), std::string::npos) << id;
}

TEST(Locations, ASecondCallAnswersFromTheCacheAlone)
{
    PlacesProject project;
    const auto first = project.locations();
    const std::string cached = testing::readText(project.cache());

    // Junk in place of the library's database, under its old modification time: never opened.
    const fs::path database = project.library / "database/Photos.sqlite";
    const auto modified = fs::last_write_time(database);
    testing::writeBytes(database, std::string("not a database"));
    fs::last_write_time(database, modified);
    const auto second = project.locations();
    EXPECT_EQ(second, first);
    EXPECT_EQ(testing::readText(project.cache()), cached) << "the cache is left as it was";

    // Once the photo list changes the library is read again: without it, no library photo has a place
    // and each takes the record's date.
    project.photos.push_back(libraryRecord("added"));
    const auto third = project.locations();
    EXPECT_EQ(project.labels(third), (std::vector<std::string>{"-", "-", "-", "-", "Sydney, Australia", "-", "-"}));
    EXPECT_EQ(third.at(PhotosLibraryFixture::assetUUID(1))["date"], JSON(recordDate));
}

TEST(Locations, AnAddedPhotoIsTheOnlyOneLabelledAgain)
{
    PlacesProject project;
    (void)project.locations();
    project.markCachedLabels();

    project.photos.insert(project.photos.begin() + 1, PlacesProject::upload("upload-again", (project.data / "uploads/sydney.jpg").string()));
    const auto entries = project.locations();
    EXPECT_EQ(project.labels(entries),
              (std::vector<std::string>{"cached", "Sydney, Australia", "cached", "cached", "cached", "cached", "cached"}));
    // The new cache holds the reused entries with the new one, in photo order.
    const JSON cache = JSON::parseFile(project.cache());
    EXPECT_EQ(cache["photos"]->keys()[1], "upload-again");
    EXPECT_EQ(*(*cache["photos"])["upload-again"], entries.at("upload-again"));

    // A photo whose hash changed is labelled again; so is one whose library place changed.
    project.markCachedLabels();
    project.photos[0].set("sha256", "another-hash");
    PhotosLibraryFixture::change(project.library, "UPDATE ZASSET SET ZLATITUDE=52.3874, ZLONGITUDE=4.6462 WHERE Z_PK=2");
    EXPECT_EQ(project.labels(project.locations()),
              (std::vector<std::string>{"Jordaan, Amsterdam, Netherlands", "cached", "Amsterdam, Netherlands", "cached",
                                        "cached", "cached", "cached"}));
}

TEST(Locations, AChangedTownListLabelsEveryPhotoAgain)
{
    PlacesProject project;
    (void)project.locations();
    project.markCachedLabels();
    project.writeTowns();
    fs::last_write_time(project.data / "geo/towns.json", fs::last_write_time(project.data / "geo/towns.json") + std::chrono::seconds(5));
    EXPECT_EQ(project.labels(project.locations()), expectedLabels);
}

TEST(Locations, AbsorbsWhatCannotBeRead)
{
    const auto noLibraryNames = std::vector<std::string>{"-", "-", "-", "-", "Sydney, Australia", "-"};
    const auto namesAlone =
        std::vector<std::string>{"Jordaan, Amsterdam, Netherlands", "Amsterdam, Netherlands", "-", "Iceland", "-", "-"};
    const struct {
        const char* name;
        void (*change)(PlacesProject&);
        std::vector<std::string> labels;
    } cases[] = {
        {"a cache that is no JSON", [](PlacesProject& p) { p.writeCache("{\"signature\": "); },
         expectedLabels},
        {"a cache that is no object", [](PlacesProject& p) { p.writeCache("[1, 2]"); },
         expectedLabels},
        {"a cache that cannot be written", [](PlacesProject& p) { fs::create_directories(p.cache()); }, expectedLabels},
        {"no library", [](PlacesProject& p) { fs::remove_all(p.library); }, noLibraryNames},
        {"a library of another shape",
         [](PlacesProject& p) { PhotosLibraryFixture::change(p.library, "ALTER TABLE ZASSET RENAME COLUMN ZLATITUDE TO ZLAT"); },
         noLibraryNames},
        {"no town list", [](PlacesProject& p) { fs::remove(p.data / "geo/towns.json"); }, namesAlone},
        {"an empty town list", [](PlacesProject& p) { testing::writeTowns(p.data, {}); }, namesAlone},
        {"a town list that is no JSON", [](PlacesProject& p) { testing::writeBytes(p.data / "geo/towns.json", std::string("[[")); },
         namesAlone},
        {"no country names", [](PlacesProject& p) { fs::remove(p.data / "geo/countries.json"); }, namesAlone},
        {"an upload outside the project",
         [](PlacesProject& p) {
             fs::rename(p.data / "uploads/sydney.jpg", p.folder / "sydney.jpg");
             p.photos[4].set("source_path", (p.folder / "sydney.jpg").string());
         },
         {"Jordaan, Amsterdam, Netherlands", "About 15 km from Zandvoort, Netherlands", "-", "Iceland", "-", "-"}},
    };
    for (const auto& c : cases) {
        PlacesProject project;
        c.change(project);
        EXPECT_EQ(project.labels(project.locations()), c.labels) << c.name;
    }
}

TEST(Locations, FindsTheUploadsOfAMovedProject)
{
    PlacesProject project;
    project.photos[4].set("source_path", "/Users/someone/Old Project/data/uploads/sydney.jpg");
    EXPECT_EQ(project.labels(project.locations()), expectedLabels);
}

TEST(Locations, NamesThePlacesOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    testing::TemporaryFolder folder;
    const fs::path library = testing::copyOfRealLibrary(folder.path());
    const std::vector<JSON> photos{libraryRecord("3DD2C897-F19E-4CA6-8C22-B027D5A71907")};
    const auto entries = ShowData::locations(photos, folder / "data", library, "places.json");
    const JSON location = *entries.at("3DD2C897-F19E-4CA6-8C22-B027D5A71907")["location"];
    EXPECT_NE(location["label"]->asString()->find("Adelaide"), std::string::npos) << location.pythonCompactText();
    EXPECT_EQ(location["source"], JSON("apple"));
    EXPECT_TRUE(fs::exists(folder / "data/places.json"));
}

}  // namespace
}  // namespace rirazovar
