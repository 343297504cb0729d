#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "engine/photos/photos_library.h"
#include "tests/support/engine_errors.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::PhotosLibraryFixture;
using testing::TemporaryFolder;
using Asset = PhotosLibraryFixture::Asset;
using Face = PhotosLibraryFixture::Face;
using FixturePerson = PhotosLibraryFixture::Person;
using FixtureAlbum = PhotosLibraryFixture::Album;
using Highlight = PhotosLibraryFixture::Highlight;

std::vector<std::string> idsOf(const std::vector<JSON>& records)
{
    std::vector<std::string> ids;
    for (const auto& record : records)
        ids.push_back(record["id"]->asString().value_or("(no id)"));
    return ids;
}

std::vector<std::string> assets(std::initializer_list<std::int64_t> keys)
{
    std::vector<std::string> uuids;
    for (const auto key : keys)
        uuids.push_back(PhotosLibraryFixture::assetUUID(key));
    return uuids;
}

std::string member(const JSON& record, std::string_view key)
{
    const auto value = record[key];
    return value ? value->pythonCanonicalText() : "(absent)";
}

// Ann and Bob on photo 1, Ann on 2, Bob on 3, both on the hidden photo 4, Cid and Ann on 5, and the
// second "bob" with Bob on 6. Photos are taken in the order 4, 2, 3, 1, 5, 6.
struct CatalogLibrary {
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    std::int64_t ann = 0, bob = 0, otherBob = 0, cid = 0, holidays = 0, secret = 0, day = 0;

    CatalogLibrary()
    {
        ann = fixture.add(FixturePerson{.fullName = "Ann Lee"});
        bob = fixture.add(FixturePerson{.fullName = "Bob"});
        otherBob = fixture.add(FixturePerson{.fullName = " bob"});
        cid = fixture.add(FixturePerson{.fullName = std::nullopt, .displayName = "Cid"});
        day = fixture.add(Highlight{.kind = 0, .title = "Monday"});
        fixture.add(Asset{.created = 600000300.0});                                 // 1
        fixture.add(Asset{.created = 600000100.0, .highlight = day});               // 2
        fixture.add(Asset{.created = 600000200.0, .highlight = day});               // 3
        fixture.add(Asset{.created = 600000000.0, .hidden = true, .highlight = day}); // 4
        fixture.add(Asset{.created = 600000400.0});                                 // 5
        fixture.add(Asset{.created = 600000500.0});                                 // 6
        fixture.add(Face{.asset = 1, .person = ann});
        fixture.add(Face{.asset = 1, .person = bob});
        fixture.add(Face{.asset = 2, .person = ann});
        fixture.add(Face{.asset = 3, .person = bob});
        fixture.add(Face{.asset = 4, .person = ann});
        fixture.add(Face{.asset = 4, .person = bob});
        fixture.add(Face{.asset = 5, .person = cid});
        fixture.add(Face{.asset = 5, .person = ann});
        fixture.add(Face{.asset = 6, .person = otherBob, .quality = 0.7});
        fixture.add(Face{.asset = 6, .person = bob, .quality = 0.2});
        holidays = fixture.add(FixtureAlbum{.title = " Holidays ", .assets = {5, 1, 3}});
        secret = fixture.add(FixtureAlbum{.title = "Secret", .assets = {4}});
    }

    [[nodiscard]] PhotosLibrary open() const { return PhotosLibrary::open(fixture.write(folder.path())); }
};

TEST(PhotosCatalog, EveryKindOfSubjectGivesItsPhotosAndName)
{
    const CatalogLibrary made;
    const auto library = made.open();
    const auto ann = PhotosLibraryFixture::personUUID(made.ann);
    const auto bob = PhotosLibraryFixture::personUUID(made.bob);
    const auto cid = PhotosLibraryFixture::personUUID(made.cid);
    const struct {
        const char* name;
        Subject subject;
        std::vector<std::string> ids;
        const char* title;
    } cases[] = {
        {"person", Subject::Person{ann}, assets({1, 2, 5}), "Ann Lee"},
        {"person without full name", Subject::Person{cid}, assets({5}), ""},
        {"people: together first, then each person's own", Subject::People{{bob, ann}, false}, assets({1, 3, 6, 2, 5}),
         "Bob & Ann Lee"},
        {"people together only", Subject::People{{ann, bob}, true}, assets({1}), "Ann Lee & Bob"},
        {"people never together", Subject::People{{cid, bob}, true}, {}, "Cid & Bob"},
        {"album by creation time", Subject::Album{PhotosLibraryFixture::albumUUID(made.holidays), "Old title"},
         assets({3, 1, 5}), "Holidays"},
        {"album without a visible photo", Subject::Album{PhotosLibraryFixture::albumUUID(made.secret), "Old"}, {},
         "Secret"},
        {"day", Subject::Event{PhotosLibraryFixture::highlightUUID(made.day), "day", " Monday ", {}, {}}, assets({2, 3}),
         " Monday "},
        {"search by date", Subject::Search{"words", "Found", {PhotosLibraryFixture::assetUUID(5), "unknown", PhotosLibraryFixture::assetUUID(1)}}, assets({1, 5}),
         "Found"},
        {"search matching nothing", Subject::Search{"words", "Found", {"unknown"}}, {}, "Found"},
    };
    for (const auto& c : cases) {
        const auto catalog = library.catalog(c.subject);
        EXPECT_EQ(idsOf(catalog.records), c.ids) << c.name;
        EXPECT_EQ(catalog.name, c.title) << c.name;
    }
}

TEST(PhotosCatalog, SeveralPeopleMarkWhoIsOnEachPhoto)
{
    const CatalogLibrary made;
    const auto library = made.open();
    const auto ann = PhotosLibraryFixture::personUUID(made.ann);
    const auto bob = PhotosLibraryFixture::personUUID(made.bob);
    const auto records = library.catalog(Subject::People{{ann, bob}, false}).records;
    ASSERT_EQ(records.size(), 5u);
    const struct {
        std::size_t index;
        const char* together;
        std::string persons;
        const char* score;
    } cases[] = {
        {0, "true", "[\"" + ann + "\", \"" + bob + "\"]", "2.5"},  // both: the bonus of 2 on top of 0.5
        {1, "false", "[\"" + ann + "\"]", "0.5"},
        {3, "false", "[\"" + bob + "\"]", "0.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(member(records[c.index], "together"), c.together) << c.index;
        EXPECT_EQ(member(records[c.index], "persons"), c.persons) << c.index;
        EXPECT_EQ(member(records[c.index], "score"), c.score) << c.index;
    }
    const auto together = library.catalog(Subject::People{{ann, bob}, true}).records;
    ASSERT_EQ(together.size(), 1u);
    EXPECT_EQ(member(together[0], "together"), "true");
    EXPECT_EQ(member(together[0], "persons"), "(absent)");
    EXPECT_EQ(member(together[0], "score"), "0.5");
}

TEST(PhotosCatalog, TheBonusGrowsWithThePeopleShown)
{
    const std::vector<std::string> uuids{"a", "b", "c"};
    const std::vector<std::int64_t> pks{1, 2, 3};
    const PhotosLibrary::PersonKeys keys{{"two", {1, 3}}, {"three", {3, 2, 1}}, {"one", {2}}, {"stranger", {9}}};
    const struct {
        const char* id;
        std::vector<std::string> shown;
        const char* together;
        const char* score;
    } cases[] = {
        {"one", {"b"}, "false", "1.0"},
        {"two", {"a", "c"}, "false", "2.0"},
        {"three", {"a", "b", "c"}, "true", "3.0"},
        {"stranger", {}, "false", "0.0"},  // the catalog never marks a photo of none of them
        {"unknown", {}, "false", "0.0"},
    };
    for (const auto& c : cases) {
        const JSON record = JSON::object({{"id", c.id}, {"score", 1.0}});
        EXPECT_EQ(PhotosLibrary::personsShown(record, keys, uuids, pks), c.shown) << c.id;
        const JSON marked = PhotosLibrary::markPersons(record, keys, uuids, pks);
        EXPECT_EQ(member(marked, "together"), c.together) << c.id;
        EXPECT_EQ(member(marked, "score"), c.score) << c.id;
    }
    // Lists of unequal length pair up to the shorter one.
    EXPECT_EQ(PhotosLibrary::personsShown(JSON::object({{"id", "three"}}), keys, uuids, std::vector<std::int64_t>{1, 2}),
              (std::vector<std::string>{"a", "b"}));
}

TEST(PhotosCatalog, PeopleAreFoundByTheirTypedName)
{
    const CatalogLibrary made;
    const auto library = made.open();
    const struct {
        const char* name;
        std::optional<std::string> typed;
        std::optional<std::string> uuid;
        std::vector<std::string> ids;
        const char* title;
    } cases[] = {
        {"spaces and capitals", "  aNN lee ", std::nullopt, assets({1, 2, 5}), "aNN lee"},
        {"a shared name takes both people", "BOB", std::nullopt, assets({1, 3, 6}), "BOB"},
        {"the UUID wins over the name", " Typed ", PhotosLibraryFixture::personUUID(made.cid), assets({5}), "Typed"},
        {"an empty UUID is no UUID", "Bob", "", assets({1, 3, 6}), "Bob"},
    };
    for (const auto& c : cases) {
        const auto catalog = library.personCatalog(c.typed, c.uuid);
        auto ids = idsOf(catalog.records);
        std::sort(ids.begin(), ids.end());  // the person query leaves the order to the database
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(catalog.name, c.title) << c.name;
    }
    // A photo of both people sharing the name starts its score from its first face, always the same.
    for (const auto& record : library.personCatalog("bob", std::nullopt).records) {
        if (record["id"] == JSON(PhotosLibraryFixture::assetUUID(6))) {
            EXPECT_EQ(member(record, "score"), "0.7");
        }
    }
}

TEST(PhotosCatalog, SubjectsThatAreGoneFailWithTheirMessage)
{
    const CatalogLibrary made;
    const auto library = made.open();
    const auto gone = "This person is no longer in the Photos People album.";
    const struct {
        const char* name;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"unknown person", [&] { (void)library.catalog(Subject::Person{"unknown"}); }, gone},
        {"unknown UUID with a name", [&] { (void)library.personCatalog("Bob", "unknown"); }, gone},
        {"nobody chosen", [&] { (void)library.personCatalog("   ", std::nullopt); },
         "Choose a person from the Photos People album."},
        {"nobody chosen at all", [&] { (void)library.personCatalog(std::nullopt, std::nullopt); },
         "Choose a person from the Photos People album."},
        {"no such name", [&] { (void)library.personCatalog(" Zed ", std::nullopt); },
         "No exact person tag named ' Zed ' found in this library."},
        {"one of several people", [&] { (void)library.catalog(Subject::People{{PhotosLibraryFixture::personUUID(made.ann), "x"}, false}); },
         gone},
        {"album", [&] { (void)library.catalog(Subject::Album{"unknown", "Title"}); }, "This album is no longer in Photos."},
        {"search without photos", [&] { (void)library.catalog(Subject::Search{"q", "t", {}}); },
         "This search found no photos."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::engineErrorOf(c.call), c.message) << c.name;
}

TEST(PhotosCatalog, AlbumsAreReadThroughTheLinkTableOfAnyNumber)
{
    const std::vector<PhotosLibraryFixture::AlbumLink> links{
        {"Z_26ASSETS", "Z_26ALBUMS", "Z_3ASSETS"},
        {"Z_30ASSETS", "Z_30ALBUMS", "Z_3ASSETS"},
        {"Z_33ASSETS", "Z_33ALBUMS", "Z_34ASSETS"},
    };
    for (const auto& link : links) {
        CatalogLibrary made;
        made.fixture.albumLink = link;
        const auto library = made.open();
        const auto catalog = library.catalog(Subject::Album{PhotosLibraryFixture::albumUUID(made.holidays), ""});
        EXPECT_EQ(idsOf(catalog.records), assets({3, 1, 5})) << link.table;
    }
}

TEST(PhotosCatalog, CatalogsOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(folder.path()));
    // Each name belongs to two person rows; the name finds the photos of both.
    const struct {
        const char* name;
        std::size_t photos;
    } cases[] = {{"Katie", 3}, {"Suzy", 2}, {"Maria", 1}};
    for (const auto& c : cases) {
        const auto catalog = library.personCatalog(c.name, std::nullopt);
        EXPECT_EQ(catalog.records.size(), c.photos) << c.name;
        EXPECT_EQ(catalog.name, c.name);
    }
    const auto album = library.catalog(Subject::Album{"0C514A98-7B77-4E4F-801B-364B7B65EAFA", "Old"});
    EXPECT_EQ(album.name, "Pumpkin Farm");
    EXPECT_EQ(album.records.size(), 3u);
    const auto katie = library.people(3).front();
    const auto suzy = library.people(2).back();
    const auto both = library.catalog(Subject::People{{katie.uuid, suzy.uuid}, false});
    EXPECT_EQ(both.name, "Katie & Suzy");
    EXPECT_EQ(static_cast<std::int64_t>(both.records.size()), library.peopleCount({katie.uuid, suzy.uuid}).any);
}

}  // namespace
}  // namespace rirazovar
