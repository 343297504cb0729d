#include <gtest/gtest.h>

#include "engine/photos/photos_library.h"
#include "tests/support/engine_errors.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/statement_count.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::PhotosLibraryFixture;
using testing::TemporaryFolder;
using Asset = PhotosLibraryFixture::Asset;
using Face = PhotosLibraryFixture::Face;
using FixturePerson = PhotosLibraryFixture::Person;
using FixtureAlbum = PhotosLibraryFixture::Album;
using Person = PhotosLibrary::Person;
using Album = PhotosLibrary::Album;

// Three people on four visible photos and one hidden photo:
// photo 1 Ann and Bob, photo 2 Ann, photo 3 Bob (twice), photo 4 Cid, photo 5 (hidden) Ann and Cid.
struct PeopleLibrary {
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    std::int64_t ann = 0, bob = 0, cid = 0, nobody = 0;

    PeopleLibrary()
    {
        ann = fixture.add(FixturePerson{.fullName = "", .displayName = "Ann", .keyFace = 3});
        bob = fixture.add(FixturePerson{.fullName = "  Bob Stone ", .displayName = "Bob"});
        cid = fixture.add(FixturePerson{.fullName = std::nullopt, .displayName = "  "});
        nobody = fixture.add(FixturePerson{.fullName = "Nobody"});
        for (int i = 0; i < 5; ++i)
            fixture.add(Asset{.created = 600000000.0 + i, .hidden = i == 4});
        fixture.add(Face{.asset = 1, .person = ann, .quality = 0.9});
        fixture.add(Face{.asset = 1, .person = bob});
        fixture.add(Face{.asset = 2, .person = ann, .quality = 0.1});
        fixture.add(Face{.asset = 3, .person = bob});
        fixture.add(Face{.asset = 3, .person = bob});
        fixture.add(Face{.asset = 4, .person = cid});
        fixture.add(Face{.asset = 5, .person = ann, .quality = 1.0});
        fixture.add(Face{.asset = 5, .person = cid});
    }

    [[nodiscard]] PhotosLibrary open() const { return PhotosLibrary::open(fixture.write(folder.path())); }
};

TEST(PhotosPeople, PeopleCountDistinctVisiblePhotosAndTakeTheNameThatIsSet)
{
    const PeopleLibrary people;
    const auto library = people.open();
    const std::vector<Person> expected{
        {PhotosLibraryFixture::personUUID(people.ann), "Ann", 2, people.ann, 3},
        {PhotosLibraryFixture::personUUID(people.bob), "Bob Stone", 2, people.bob, std::nullopt},
        {PhotosLibraryFixture::personUUID(people.cid), std::nullopt, 1, people.cid, std::nullopt},  // unnamed, still listed
    };
    auto listed = library.people(1);
    // Equal counts come in the database's order: compare as sets of two.
    ASSERT_EQ(listed.size(), 3u);
    if (listed[0].pk != people.ann)
        std::swap(listed[0], listed[1]);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(listed[0].keyFace, 3);
    EXPECT_EQ(library.people(2).size(), 2u);
    EXPECT_TRUE(library.peopleFromDatabase(3).empty());
}

TEST(PhotosPeople, PersonsCompareByIdentifierNameAndCountOnly)
{
    EXPECT_EQ((Person{"X", "Ann", 4, 1, 7}), (Person{"X", "Ann", 4, 2, std::nullopt}));
    EXPECT_NE((Person{"X", "Ann", 4, 1, 7}), (Person{"X", std::nullopt, 4, 1, 7}));
    EXPECT_NE((Person{"X", "Ann", 4, 1, 7}), (Person{"X", "Ann", 5, 1, 7}));
}

TEST(PhotosPeople, PhotosShownTogetherAndByAnyOfThePeople)
{
    const PeopleLibrary people;
    const auto library = people.open();
    const auto ann = PhotosLibraryFixture::personUUID(people.ann);
    const auto bob = PhotosLibraryFixture::personUUID(people.bob);
    const auto cid = PhotosLibraryFixture::personUUID(people.cid);
    const struct {
        const char* name;
        std::vector<std::string> uuids;
        PhotosLibrary::PeopleCount expected;
    } cases[] = {
        {"two people", {ann, bob}, {1, 3}},
        {"a person given twice counts once", {ann, ann}, {2, 2}},
        {"the hidden photo of both counts for neither", {ann, cid}, {0, 3}},
        {"nobody on a visible photo", {PhotosLibraryFixture::personUUID(people.nobody)}, {0, 0}},
        {"three people", {ann, bob, cid}, {0, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(library.peopleCount(c.uuids), c.expected) << c.name;
    EXPECT_EQ(library.togetherCount(ann, bob), 1);
    EXPECT_EQ(testing::statementsOf(library.database().handle(), [&] { EXPECT_EQ(library.peopleCount({}), PhotosLibrary::PeopleCount{}); }), 0);
    EXPECT_EQ(testing::engineErrorOf([&] { (void)library.peopleCount({ann, "unknown"}); }),
              "This person is no longer in the Photos People album.");
}

TEST(PhotosPeople, FaceCandidatesPutTheKeyFaceFirstThenTheBestFaces)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    const auto ann = fixture.add(FixturePerson{.keyFace = 2});
    const auto bob = fixture.add(FixturePerson{});
    const auto ghost = fixture.add(FixturePerson{});
    fixture.add(Asset{});                        // 1
    fixture.add(Asset{});                        // 2
    fixture.add(Asset{.hidden = true});          // 3
    fixture.add(Asset{.preview = false});        // 4: no local preview
    fixture.add(Face{.asset = 1, .person = ann, .quality = 0.9});
    fixture.add(Face{.asset = 2, .person = ann, .quality = 0.2});  // the key face
    fixture.add(Face{.asset = 3, .person = ann, .quality = 1.0});  // on a hidden photo
    fixture.add(Face{.asset = 4, .person = ann, .quality = 0.95});
    fixture.add(Face{.asset = 1, .person = bob, .quality = 0.3});
    fixture.add(Face{.asset = 2, .person = bob, .quality = 0.6});
    for (int i = 0; i < 12; ++i) {
        const auto asset = fixture.add(Asset{.preview = false});
        fixture.add(Face{.asset = asset, .person = ghost, .quality = 0.9});
    }
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));

    const auto assets = [&](const std::vector<PhotosLibrary::FaceCandidate>& candidates) {
        std::vector<std::string> made;
        for (const auto& candidate : candidates)
            made.push_back(candidate.asset);
        return made;
    };
    const auto annCandidates = library.faceCandidates(Person{PhotosLibraryFixture::personUUID(ann), std::nullopt, 2, ann, 2});
    EXPECT_EQ(assets(annCandidates), (std::vector<std::string>{PhotosLibraryFixture::assetUUID(2), PhotosLibraryFixture::assetUUID(1)}));
    ASSERT_FALSE(annCandidates.empty());
    EXPECT_EQ(annCandidates[0].preview, library.localPreview(PhotosLibraryFixture::assetUUID(2)));
    // A 0.2 face on a 400 × 300 photo: 80 pixels square around the centre.
    EXPECT_EQ(annCandidates[0].box, (std::vector<double>{0.4, 0.5 - 40.0 / 300.0, 0.6, 0.5 + 40.0 / 300.0}));
    // Without a key face the quality alone orders them.
    EXPECT_EQ(assets(library.faceCandidates(Person{PhotosLibraryFixture::personUUID(bob), std::nullopt, 2, bob, std::nullopt})),
              (std::vector<std::string>{PhotosLibraryFixture::assetUUID(2), PhotosLibraryFixture::assetUUID(1)}));
    // Twelve faces without a preview leave nothing.
    EXPECT_TRUE(library.faceCandidates(Person{PhotosLibraryFixture::personUUID(ghost), std::nullopt, 12, ghost, std::nullopt}).empty());
}

TEST(PhotosPeople, FavouritesAreTheIdsOfRecordsMarkedFavourite)
{
    const std::vector<JSON> records{
        JSON::object({{"id", "a"}, {"favorite", true}}),
        JSON::object({{"id", "b"}, {"favorite", false}}),
        JSON::object({{"id", "c"}, {"favorite", true}, {"favorite", false}}),  // the last pair counts
        JSON::object({{"id", "d"}, {"favorite", 1}}),
        JSON::object({{"favorite", true}}),
        JSON::object({{"id", 7}, {"favorite", true}}),
        JSON("e"),
        JSON::object({{"id", "x"}, {"id", "f"}, {"favorite", true}}),
    };
    EXPECT_EQ(PhotosLibrary::favoriteIDs(records), (std::vector<std::string>{"a", "f"}));
}

TEST(PhotosPeople, PlacesGiveCoordinatesLocalDatesAndPlaceNames)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    const auto london = testing::PlaceArchive{.subLocality = "Soho", .city = "London", .country = "United Kingdom",
                                              .countryCode = "GB"}
                            .bytes();
    const auto countryOnly = testing::PlaceArchive{.country = "Iceland", .countryCode = "IS"}.bytes();
    fixture.add(Asset{.created = 600000000.0, .hidden = true, .latitude = 51.5, .longitude = -0.125,
                      .reverseLocation = london, .timeZoneOffset = 7200});
    fixture.add(Asset{.created = 600000000.0, .latitude = 0.0, .longitude = 0.0, .reverseLocation = countryOnly});
    fixture.add(Asset{.latitude = 91.0, .longitude = 10.0, .reverseLocation = std::vector<std::uint8_t>{}});
    fixture.add(Asset{.latitude = 0.0, .longitude = 7.0, .reverseLocation = std::vector<std::uint8_t>{1, 2, 3}});
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));

    const auto entries = library.places({PhotosLibraryFixture::assetUUID(1), PhotosLibraryFixture::assetUUID(2), "unknown", PhotosLibraryFixture::assetUUID(3), PhotosLibraryFixture::assetUUID(4)});
    std::map<std::string, std::string> texts;
    for (const auto& [uuid, place] : entries)
        texts[uuid] = place.pythonCanonicalText();
    EXPECT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[PhotosLibraryFixture::assetUUID(1)],
              R"({"city": "London", "country": "United Kingdom", "country_code": "GB", "date": "2020-01-06T12:40:00+02:00", )"
              R"("latitude": 51.5, "longitude": -0.125, "neighbourhood": "Soho"})");
    EXPECT_EQ(texts[PhotosLibraryFixture::assetUUID(2)],
              R"({"city": null, "country": "Iceland", "country_code": "IS", "date": "2020-01-06T10:40:00+00:00", )"
              R"("neighbourhood": null})");
    EXPECT_EQ(texts[PhotosLibraryFixture::assetUUID(3)], R"({"date": "2020-01-06T10:40:00+00:00"})");
    EXPECT_EQ(texts[PhotosLibraryFixture::assetUUID(4)], R"({"date": "2020-01-06T10:40:00+00:00", "latitude": 0.0, "longitude": 7.0})");
    // Members in the order they are added.
    EXPECT_EQ(entries.front().second.keys(),
              (std::vector<std::string>{"latitude", "longitude", "date", "neighbourhood", "city", "country", "country_code"}));
    EXPECT_EQ(testing::statementsOf(library.database().handle(), [&] { EXPECT_TRUE(library.places({}).empty()); }), 0);
}

TEST(PhotosPeople, PlacesAreAskedFourHundredAtATime)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    std::vector<std::string> uuids;
    for (int i = 0; i < 801; ++i)
        uuids.push_back(PhotosLibraryFixture::uuid(fixture.add(Asset{.preview = false, .original = false})));
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));
    std::size_t found = 0;
    EXPECT_EQ(testing::statementsOf(library.database().handle(), [&] { found = library.places(uuids).size(); }), 3);
    EXPECT_EQ(found, 801u);
}

TEST(PhotosPeople, PlacesOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(folder.path()));
    const auto entries = library.places({"3DD2C897-F19E-4CA6-8C22-B027D5A71907"});
    ASSERT_EQ(entries.size(), 1u);
    const JSON& place = entries[0].second;
    EXPECT_EQ(place["city"], JSON("Adelaide"));
    EXPECT_EQ(place["country_code"], JSON("AU"));
    EXPECT_EQ(place["latitude"]->pythonCanonicalText(), "-34.91889167000001");  // the stored real, all its digits
    EXPECT_TRUE(place["date"]->asString()->ends_with("+10:30") || place["date"]->asString()->ends_with("+09:30"))
        << place["date"]->pythonCanonicalText();
}

// Albums over four visible photos and a hidden one, linked through a table of another number.
struct AlbumLibrary {
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;

    AlbumLibrary()
    {
        fixture.albumLink = {"Z_28ASSETS", "Z_28ALBUMS", "Z_3ASSETS"};
        fixture.add(Asset{.created = 600000300.0});                 // 1
        fixture.add(Asset{.created = 600000100.0});                 // 2
        fixture.add(Asset{.created = 600000200.0});                 // 3
        fixture.add(Asset{.created = 600000400.0, .hidden = true}); // 4
        fixture.add(Asset{.created = 600000000.0});                 // 5
        fixture.add(FixtureAlbum{.title = " Holidays ", .assets = {1, 2, 3}, .keyAsset = 4, .customKeyAsset = 2});
        fixture.add(FixtureAlbum{.title = "Hidden only", .assets = {4}});
        fixture.add(FixtureAlbum{.title = "Pair", .assets = {3, 2, 2}});
        fixture.add(FixtureAlbum{.title = "Trashed", .trashed = 1, .assets = {1, 2, 3, 5}});
        fixture.add(FixtureAlbum{.title = "Smart", .kind = 1505, .assets = {1, 2, 3, 5}});
        fixture.add(FixtureAlbum{.title = "Other pair", .assets = {5, 1}});
    }
};

TEST(PhotosPeople, AlbumsCountVisiblePhotosAndNameTheirKeyPhoto)
{
    AlbumLibrary albums;
    const auto library = PhotosLibrary::open(albums.fixture.write(albums.folder.path()));
    const auto listed = library.albums(2);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], (Album{PhotosLibraryFixture::albumUUID(1), "Holidays", 3, PhotosLibraryFixture::assetUUID(4), "2020-01-06T10:41:40+00:00",
                                "2020-01-06T10:45:00+00:00"}))
        << "a hidden key photo still names the album";
    std::map<std::string, Album> pairs{{listed[1].uuid, listed[1]}, {listed[2].uuid, listed[2]}};
    EXPECT_EQ(pairs[PhotosLibraryFixture::albumUUID(3)].count, 2);
    EXPECT_EQ(pairs[PhotosLibraryFixture::albumUUID(3)].keyAssetUUID, PhotosLibraryFixture::assetUUID(2)) << "the smallest identifier without a key photo";
    EXPECT_EQ(pairs[PhotosLibraryFixture::albumUUID(6)].firstDate, "2020-01-06T10:40:00+00:00");
    EXPECT_EQ(library.albumsFromDatabase(3).size(), 1u);

    // The older key column, then none.
    TemporaryFolder older;
    albums.fixture.omitted = {"ZGENERICALBUM.ZKEYASSET"};
    EXPECT_EQ(PhotosLibrary::open(albums.fixture.write(older.path())).albums(3).front().keyAssetUUID, PhotosLibraryFixture::assetUUID(2));
    TemporaryFolder oldest;
    albums.fixture.omitted = {"ZGENERICALBUM.ZKEYASSET", "ZGENERICALBUM.ZCUSTOMKEYASSET"};
    EXPECT_EQ(PhotosLibrary::open(albums.fixture.write(oldest.path())).albums(3).front().keyAssetUUID, PhotosLibraryFixture::assetUUID(1));
}

TEST(PhotosPeople, CacheListsCountAgainstTheRebuildsPhotos)
{
    AlbumLibrary albums;
    albums.fixture.add(FixturePerson{});
    albums.fixture.add(FixturePerson{});
    albums.fixture.add(FixturePerson{});
    albums.fixture.add(Face{.asset = 1, .person = 3});
    albums.fixture.add(Face{.asset = 2, .person = 2});
    albums.fixture.add(Face{.asset = 3, .person = 1});
    albums.fixture.add(Face{.asset = 4, .person = 1});  // outside the rebuild's photos
    const auto library = PhotosLibrary::open(albums.fixture.write(albums.folder.path()));
    std::unordered_map<std::int64_t, PhotosLibrary::PhotoFacts> photos;
    for (const std::int64_t key : {1, 2, 3, 5})
        photos[key] = {PhotosLibraryFixture::assetUUID(key), 600000000.0 + static_cast<double>(key)};

    std::vector<std::string> order;
    std::map<std::string, Album> byUUID;
    for (const auto& album : library.cacheAlbums(photos)) {
        order.push_back(album.uuid);
        byUUID[album.uuid] = album;
    }
    // Equal counts keep the album table's order; the trashed and smart albums are not read.
    EXPECT_EQ(order, (std::vector<std::string>{PhotosLibraryFixture::albumUUID(1), PhotosLibraryFixture::albumUUID(3), PhotosLibraryFixture::albumUUID(6)}));
    EXPECT_EQ(byUUID[PhotosLibraryFixture::albumUUID(1)].keyAssetUUID, PhotosLibraryFixture::assetUUID(4)) << "a key photo outside the map is looked up";
    EXPECT_EQ(byUUID[PhotosLibraryFixture::albumUUID(1)].firstDate, "2020-01-06T10:40:01+00:00");
    EXPECT_EQ(byUUID[PhotosLibraryFixture::albumUUID(1)].lastDate, "2020-01-06T10:40:03+00:00");
    EXPECT_EQ(byUUID[PhotosLibraryFixture::albumUUID(6)].keyAssetUUID, PhotosLibraryFixture::assetUUID(1));

    std::vector<std::int64_t> people;
    for (const auto& person : library.cachePeople({1, 2, 3, 5}))
        people.push_back(person.pk);
    EXPECT_EQ(people, (std::vector<std::int64_t>{1, 2, 3})) << "equal counts by key";
}

TEST(PhotosPeople, PeopleAndAlbumsOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(folder.path()));
    std::vector<std::pair<std::string, std::int64_t>> people;
    for (const auto& person : library.people(1))
        people.emplace_back(person.name.value_or(""), person.photos);
    EXPECT_EQ(people, (std::vector<std::pair<std::string, std::int64_t>>{{"Katie", 3}, {"Suzy", 2}, {"Maria", 1}}));

    std::map<std::string, std::int64_t> albums;
    for (const auto& album : library.albums(2))
        albums[album.title] = album.count;
    EXPECT_EQ(albums, (std::map<std::string, std::int64_t>{{"AlbumInFolder", 2}, {"Pumpkin Farm", 3}, {"Raw", 4}}));
    const auto katie = library.people(3).front();
    EXPECT_EQ(library.peopleCount({katie.uuid, katie.uuid}), (PhotosLibrary::PeopleCount{3, 3}));
}

}  // namespace
}  // namespace rirazovar
