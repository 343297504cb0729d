#include <gtest/gtest.h>

#include <ctime>
#include <cstdlib>

#include "engine/photos/photo_cache.h"
#include "engine/photos/photos_search_index.h"
#include "tests/support/engine_errors.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/search_index_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

void PrintTo(const PhotosSearchIndex::Term& term, std::ostream* out)
{
    *out << "{" << term.category << ", " << term.text << ", " << term.assets << "}";
}

namespace {

using testing::PhotosLibraryFixture;
using testing::SearchIndexFixture;
using testing::TemporaryFolder;
using Asset = PhotosLibraryFixture::Asset;
using Group = SearchIndexFixture::Group;
using Encoding = PhotosSearchIndex::Encoding;
using Term = PhotosSearchIndex::Term;

// The machine's time zone for the life of the value, as a POSIX TZ text.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

// Seconds since 2001-01-01 00:00:00 UTC of a UTC time of day.
double utc(int year, int month, int day, int hour = 12, int minute = 0, double second = 0.0)
{
    return PhotosLibraryFixture::libraryTime(year, month, day, hour, minute, second);
}

std::string photo(std::int64_t key)
{
    return PhotosLibraryFixture::assetUUID(key);
}

std::vector<std::string> photos(std::initializer_list<std::int64_t> keys)
{
    std::vector<std::string> made;
    for (const auto key : keys)
        made.push_back(photo(key));
    return made;
}

// Ten photos, one a month through 2019 from January (1 to 9; 4 hidden, 5 trashed, 6 a video), and
// photo 10 on 1 July 2020, with an index whose groups are given per test.
struct SearchLibrary {
    TemporaryFolder folder;
    PhotosLibraryFixture library;
    SearchIndexFixture index;
    std::filesystem::path path;

    SearchLibrary()
    {
        library.files = false;
        for (int month = 1; month <= 9; ++month)
            library.add(Asset{.created = utc(2019, month, 15), .trashed = month == 5, .hidden = month == 4,
                              .kind = month == 6 ? 1 : 0});
        library.add(Asset{.created = utc(2020, 7, 1)});
    }

    // Writes both and opens the index.
    PhotosSearchIndex open()
    {
        path = library.write(folder.path());
        index.write(path);
        auto opened = PhotosSearchIndex::open(PhotosLibrary::open(path));
        if (!opened)
            throw std::runtime_error("no index");
        return std::move(*opened);
    }
};

TEST(PhotosSearchIndexOpening, DetectsEachOfTheFourLayouts)
{
    for (const Encoding encoding : PhotosSearchIndex::allEncodings) {
        const std::string raw(PhotosSearchIndex::rawValue(encoding));
        SearchLibrary search;
        search.index.encoding = raw;
        search.index.add(Group{.content = "Beach", .assets = photos({1, 2, 3})});
        auto index = search.open();
        EXPECT_EQ(index.encoding(), encoding) << raw;
        EXPECT_EQ(index.search("beach").ids, photos({1, 2, 3})) << raw;
        EXPECT_EQ(PhotosSearchIndex::encodingOf(raw), encoding);
    }
    EXPECT_FALSE(PhotosSearchIndex::encodingOf("middleEndian"));
}

TEST(PhotosSearchIndexOpening, ReadsAStoredUUIDInFourWays)
{
    // 00112233-4455-6677-8899-AABBCCDDEEFF stored in order, most significant byte first.
    const auto candidates = PhotosSearchIndex::uuidCandidates(0x0011223344556677, static_cast<std::int64_t>(0x8899AABBCCDDEEFFull));
    const std::array<std::pair<std::string, std::string>, 4> expected{{
        {"bigEndian", "00112233-4455-6677-8899-AABBCCDDEEFF"},
        {"littleEndian", "77665544-3322-1100-FFEE-DDCCBBAA9988"},
        {"swappedBigEndian", "8899AABB-CCDD-EEFF-0011-223344556677"},
        {"swappedLittleEndian", "FFEEDDCC-BBAA-9988-7766-554433221100"},
    }};
    EXPECT_EQ(candidates, expected);
    EXPECT_EQ(PhotosSearchIndex::uuidText(0, 0, Encoding::bigEndian), "00000000-0000-0000-0000-000000000000");
    // The fixture stores what the reader reads back, in every layout.
    for (const Encoding encoding : PhotosSearchIndex::allEncodings) {
        const auto [u0, u1] = SearchIndexFixture::halves(photo(7), std::string(PhotosSearchIndex::rawValue(encoding)));
        EXPECT_EQ(PhotosSearchIndex::uuidText(u0, u1, encoding), photo(7));
    }
}

TEST(PhotosSearchIndexOpening, SaysWhyAnIndexCannotBeUsed)
{
    const std::string unreadable = "Photos’ search index could not be read.";
    const std::string layout = "Photos’ search index has a layout the app does not know.";
    const std::string mismatch = "Photos’ search index does not match this library.";
    const struct {
        const char* name;
        std::function<void(SearchIndexFixture&)> prepare;
        std::function<void(const std::filesystem::path&)> afterwards;
        std::string message;
    } cases[] = {
        {"usable", [](auto&) {}, {}, "(no error)"},
        {"a folder in the file's place", [](auto&) {},
         [](const auto& library) {
             const auto file = library / "database" / "search" / "psi.sqlite";
             std::filesystem::remove(file);
             std::filesystem::create_directories(file);
         },
         unreadable},
        {"no second UUID half", [](auto& index) { index.omitted = {"assets.uuid_1"}; }, {}, layout},
        {"no normalised texts", [](auto& index) { index.omitted = {"groups.normalized_string"}; }, {}, layout},
        {"no group links", [](auto& index) { index.omitted = {"ga"}; }, {}, layout},
        {"another library's photos",
         [](auto& index) {
             index = SearchIndexFixture{};
             index.add(Group{.content = "Beach", .assets = {PhotosLibraryFixture::uuid(1, 'E'), PhotosLibraryFixture::uuid(2, 'E')}});
         },
         {}, mismatch},
        {"no photos at all", [](auto& index) { index = SearchIndexFixture{}; }, {}, mismatch},
    };
    for (const auto& c : cases) {
        SearchLibrary search;
        search.index.add(Group{.content = "Beach", .assets = photos({1, 2})});
        c.prepare(search.index);
        search.path = search.library.write(search.folder.path());
        search.index.write(search.path);
        if (c.afterwards)
            c.afterwards(search.path);
        const auto library = PhotosLibrary::open(search.path);
        EXPECT_EQ(testing::engineErrorOf([&] { (void)PhotosSearchIndex::open(library); }), c.message) << c.name;
    }

    // Photos has not built its index yet: no index and no error.
    SearchLibrary bare;
    const auto library = PhotosLibrary::open(bare.library.write(bare.folder.path()));
    EXPECT_FALSE(PhotosSearchIndex::open(library));
    EXPECT_EQ(PhotosSearchIndex::url(library), library.url() / "database/search/psi.sqlite");
}

TEST(PhotosSearchIndexQueries, NormaliseFoldedWordsAndTellYearsFromWords)
{
    const struct {
        const char* text;
        const char* normalized;
    } texts[] = {
        {"  Crème-Brûlée,  BEACH! ", "creme brulee beach"},
        {"Ōsaka 2019", "osaka 2019"},
        {" ,;!  ", ""},
        {"", ""},
    };
    for (const auto& t : texts)
        EXPECT_EQ(PhotosSearchIndex::normalized(t.text), t.normalized) << t.text;

    const TimeZone zone("UTC0");
    SearchLibrary search;
    search.index.add(Group{.content = "Beach", .assets = photos({1, 2})});
    auto index = search.open();
    const struct {
        const char* query;
        std::vector<std::int64_t> years;
        std::vector<std::string> unmatched;
    } cases[] = {
        {"beach 2019", {2019}, {}},
        {"2019 beach 2019", {2019, 2019}, {}},
        {"1900 2100", {1900, 2100}, {}},
        {"1899 2101", {}, {"1899", "2101"}},
        {"20190 0219 219", {}, {"20190", "0219", "219"}},
        {"beach-2019", {2019}, {}},
        {"zebra beach", {}, {"zebra"}},
    };
    for (const auto& c : cases) {
        const auto result = index.search(c.query);
        EXPECT_EQ(result.years, c.years) << c.query;
        EXPECT_EQ(result.unmatched, c.unmatched) << c.query;
    }
}

TEST(PhotosSearchIndexQueries, FindAWordWhateverItsCaseAndAccents)
{
    SearchLibrary search;
    search.index.add(Group{.category = 5, .content = "Étretat", .normalized = "etretat", .assets = photos({1, 2})});
    auto index = search.open();
    const Term etretat{5, "Étretat", 2};
    for (const char* query : {"Étretat", "ETRETAT", "etretat", "E\u0301tretat!"}) {
        const auto result = index.search(query);
        EXPECT_EQ(result.ids, photos({1, 2})) << query;
        EXPECT_EQ(result.terms, std::vector<Term>{etretat}) << query;
        EXPECT_EQ(result.count, 2) << query;
    }
    EXPECT_EQ(index.search(" ,;! ").ids.size(), 0u);
    EXPECT_EQ(index.search(" ,;! "), PhotosSearchIndex::Result{});
}

TEST(PhotosSearchIndexQueries, APhraseOfOneGroupWinsOverItsWords)
{
    SearchLibrary search;
    search.index.add(Group{.category = 5, .content = "New York", .assets = photos({1, 2})});
    search.index.add(Group{.category = 1500, .content = "New", .assets = photos({2, 3, 7})});
    search.index.add(Group{.category = 1500, .content = "York", .assets = photos({3, 7, 8})});
    search.index.add(Group{.category = 1500, .content = "York", .normalized = "york", .assets = photos({9})});
    auto index = search.open();

    const auto phrase = index.search("new YORK");
    EXPECT_EQ(phrase.terms, (std::vector<Term>{{5, "New York", 2}}));
    EXPECT_EQ(phrase.ids, photos({1, 2}));

    // The reversed words name no group together: each word's groups, intersected.
    const auto words = index.search("york new");
    EXPECT_EQ(words.terms, (std::vector<Term>{{1500, "York", 3}, {1500, "New", 3}}));
    EXPECT_EQ(words.ids, photos({3, 7}));
}

TEST(PhotosSearchIndexQueries, WordsWithoutSharedPhotosOrWithoutGroups)
{
    const TimeZone zone("UTC0");
    SearchLibrary search;
    search.index.add(Group{.content = "Beach", .assets = photos({1, 2})});
    search.index.add(Group{.content = "Snow", .assets = photos({3})});
    auto index = search.open();

    const auto none = index.search("beach snow");
    EXPECT_TRUE(none.ids.empty());
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.terms, (std::vector<Term>{{1500, "Beach", 2}, {1500, "Snow", 1}}));

    // An unmatched word narrows nothing …
    const auto some = index.search("zebra beach");
    EXPECT_EQ(some.ids, photos({1, 2}));
    EXPECT_EQ(some.unmatched, std::vector<std::string>{"zebra"});

    // … and when no word matches, years find nothing either.
    const auto nothing = index.search("zebra 2019");
    EXPECT_EQ(nothing, (PhotosSearchIndex::Result{{}, 0, {}, {2019}, {"zebra"}}));
}

TEST(PhotosSearchIndexQueries, ExactMatchesComeBeforePrefixesAndLaterWords)
{
    SearchLibrary search;
    search.index.add(Group{.content = "Park", .assets = photos({1})});
    search.index.add(Group{.category = 1, .content = "Parking", .assets = photos({2, 3, 7})});
    search.index.add(Group{.category = 1, .content = "Car park", .assets = photos({7, 8, 9})});
    search.index.add(Group{.category = 1, .content = "Old Town", .assets = photos({8})});
    search.index.add(Group{.category = 2100, .content = "Town.jpg", .normalized = "town", .assets = photos({9})});
    search.index.add(Group{.category = 1, .content = "Empty", .assets = {}});
    auto index = search.open();
    const struct {
        const char* query;
        std::vector<Term> terms;
        std::vector<std::string> ids;
    } cases[] = {
        {"park", {{1500, "Park", 1}}, photos({1})},
        {"parki", {{1, "Parking", 3}}, photos({2, 3, 7})},
        {"town", {{1, "Old Town", 1}}, photos({8})},  // file names never count
        {"empty", {}, {}},                            // a group without photos is no match
    };
    for (const auto& c : cases) {
        const auto result = index.search(c.query);
        EXPECT_EQ(result.terms, c.terms) << c.query;
        EXPECT_EQ(result.ids, c.ids) << c.query;
    }

    // Suggestions: the larger group first, nothing below two characters.
    EXPECT_EQ(index.suggestions("Par", 5), (std::vector<Term>{{1, "Parking", 3}, {1500, "Park", 1}}));
    EXPECT_EQ(index.suggestions("par", 1), (std::vector<Term>{{1, "Parking", 3}}));
    EXPECT_TRUE(index.suggestions("p", 5).empty());
    EXPECT_TRUE(index.suggestions("é", 5).empty());
}

TEST(PhotosSearchIndexQueries, NameTheKindOfEachCategory)
{
    const struct {
        std::int64_t category;
        const char* kind;
    } cases[] = {{1, "place"},     {2, "street"},    {3, "area"},      {4, ""},        {5, "city"},
                 {6, "region"},    {7, "region"},    {1400, "person"}, {1401, "person"}, {1500, "scene"},
                 {1501, "scene"},  {1510, "scene"},  {1520, "scene"},  {1700, "venue"}, {1701, "venue"},
                 {1300, ""},       {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ((Term{c.category, "x", 1}.kind()), c.kind) << c.category;
}

TEST(PhotosSearchIndexResults, KeepOnlyWhatTheLibraryStillShows)
{
    const TimeZone zone("UTC0");
    const struct {
        const char* name;
        bool cached;
    } cases[] = {{"dates from the library", false}, {"dates from a cache built before the trash", true}};
    for (const auto& c : cases) {
        TemporaryFolder caches;
        const auto previous = PhotoCache::directory();
        PhotoCache::setDirectory(caches.path());
        SearchLibrary search;
        search.index.add(Group{.content = "Beach", .assets = photos({1, 2, 3, 4, 5, 6, 10})});
        search.index.addAsset(PhotosLibraryFixture::uuid(99, 'E'));  // a photo the library never had
        (void)search.open();
        if (c.cached) {
            const auto library = PhotosLibrary::open(search.path);
            PhotoCache::shared(library)->rebuild(library);
        }
        PhotosLibraryFixture::trash(search.path, 2);
        PhotosLibraryFixture::hide(search.path, 3);
        auto index = *PhotosSearchIndex::open(PhotosLibrary::open(search.path));
        const auto beach = index.search("beach");
        EXPECT_EQ(beach.ids, photos({1, 10})) << c.name;
        EXPECT_EQ(beach.count, 2) << c.name;
        EXPECT_EQ(index.search("2019").ids, photos({1, 7, 8, 9})) << c.name;
        PhotoCache::setDirectory(previous);
    }
}

TEST(PhotosSearchIndexResults, YearsAloneFindEveryVisiblePhotoOfTheYearOldestFirst)
{
    const TimeZone zone("UTC0");
    SearchLibrary search;
    search.index.add(Group{.content = "Beach", .assets = photos({1, 10})});
    search.library.add(Asset{.created = utc(2019, 2, 15)});  // 11: taken at the same moment as 2
    auto index = search.open();
    EXPECT_EQ(index.search("2019").ids, photos({1, 2, 11, 3, 7, 8, 9}));
    EXPECT_EQ(index.search("2020 2019").count, 8);
    EXPECT_TRUE(index.search("2018").ids.empty());
    EXPECT_EQ(index.search("beach 2020").ids, photos({10}));
}

TEST(PhotosSearchIndexResults, YearsFollowTheMachinesTimeZone)
{
    SearchLibrary search;
    search.index.add(Group{.content = "Beach", .assets = photos({1})});
    // 11: 00:30 on New Year's Day 2019 at UTC+13, still 2018 in UTC. 12: the last half second of 2019 in UTC.
    search.library.add(Asset{.created = utc(2018, 12, 31, 11, 30)});
    search.library.add(Asset{.created = utc(2019, 12, 31, 23, 59, 59.5)});
    auto index = search.open();
    const struct {
        const char* zone;
        const char* query;
        bool has11;
        bool has12;
    } cases[] = {
        {"UTC0", "2019", false, true},
        {"UTC0", "2018", true, false},
        {"<+13>-13", "2019", true, false},
        {"<+13>-13", "2018", false, false},
        {"<-05>5", "2019", false, true},
        {"<-05>5", "2018", true, false},
    };
    for (const auto& c : cases) {
        const TimeZone zone(c.zone);
        const auto ids = index.search(c.query).ids;
        EXPECT_EQ(std::find(ids.begin(), ids.end(), photo(11)) != ids.end(), c.has11) << c.zone << " " << c.query;
        EXPECT_EQ(std::find(ids.begin(), ids.end(), photo(12)) != ids.end(), c.has12) << c.zone << " " << c.query;
    }
    const TimeZone utcZone("UTC0");
    EXPECT_EQ(PhotosSearchIndex::yearRange(2019), std::make_pair(utc(2019, 1, 1, 0), utc(2020, 1, 1, 0)));
}

TEST(PhotosSearchIndexResults, AreThinnedEvenlyToTheCap)
{
    TemporaryFolder folder;
    PhotosLibraryFixture library;
    library.files = false;
    SearchIndexFixture index;
    Group all{.content = "All"};
    Group most{.content = "Most"};
    for (std::int64_t key = 1; key <= 6001; ++key) {
        // Added newest first, so that the order of the answer is the dates' and not the keys'.
        library.add(Asset{.created = 700000000.0 - static_cast<double>(key) * 60.0});
        all.assets.push_back(photo(key));
        if (key <= 6000)
            most.assets.push_back(photo(key));
    }
    index.add(all);
    index.add(most);
    const auto path = library.write(folder.path());
    index.write(path);
    auto search = *PhotosSearchIndex::open(PhotosLibrary::open(path));

    const auto capped = search.search("all");
    EXPECT_EQ(capped.count, 6001);
    ASSERT_EQ(capped.ids.size(), 6000u);
    // Oldest first, every pick at index trunc(i × 6001 / 6000) of the date order: photo 6001 − that index.
    for (const std::int64_t i : {0, 1, 2999, 3000, 5998, 5999}) {
        const auto at = static_cast<std::int64_t>(static_cast<double>(i) * (6001.0 / 6000.0));
        EXPECT_EQ(capped.ids[static_cast<std::size_t>(i)], photo(6001 - at)) << i;
    }
    const auto whole = search.search("most");
    EXPECT_EQ(whole.count, 6000);
    ASSERT_EQ(whole.ids.size(), 6000u);
    EXPECT_EQ(whole.ids.front(), photo(6000));
    EXPECT_EQ(whole.ids.back(), photo(1));
}

TEST(PhotosSearchIndexResults, TraceEachStepOfASearch)
{
    const TimeZone zone("UTC0");
    SearchLibrary search;
    search.index.add(Group{.content = "Beach", .assets = photos({1, 2})});
    search.index.add(Group{.content = "Snow", .assets = photos({2})});
    search.index.add(Group{.content = "Beach Snow", .normalized = "beach snow", .assets = photos({2})});
    auto index = search.open();
    std::vector<std::string> labels;
    index.setTrace([&](const std::string& label, double seconds) {
        EXPECT_GE(seconds, 0.0) << label;
        labels.push_back(label);
    });
    const struct {
        const char* query;
        std::vector<std::string> labels;
    } cases[] = {
        {"snow beach", {"groups for snow", "assets for snow", "groups for beach", "assets for beach", "uuids", "dates"}},
        {"beach snow", {"uuids", "dates"}},  // the phrase is one group
        {"zebra", {"groups for zebra"}},
        {"2019", {"uuids", "dates"}},
    };
    for (const auto& c : cases) {
        labels.clear();
        (void)index.search(c.query);
        EXPECT_EQ(labels, c.labels) << c.query;
    }
}

TEST(PhotosSearchIndexRealLibrary, OpensTheCopysOwnIndex)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder copies;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(copies.path()));
    auto index = PhotosSearchIndex::open(library);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->encoding(), Encoding::littleEndian);
    const auto adelaide = index->search("Adelaide");
    EXPECT_FALSE(adelaide.terms.empty());
    EXPECT_GT(adelaide.count, 0);
    EXPECT_TRUE(adelaide.unmatched.empty());
}

}  // namespace
}  // namespace rirazovar
