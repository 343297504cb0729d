#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/photos/photo_cache.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/statement_count.h"
#include "tests/support/test_files.h"

namespace rirazovar {

// Readable failures for the lists the cache keeps.
void PrintTo(const PhotosLibrary::Person& person, std::ostream* out)
{
    *out << "{" << person.uuid << ", " << person.name.value_or("(no name)") << ", " << person.photos << " photos, pk "
         << person.pk << "}";
}

void PrintTo(const PhotosLibrary::Album& album, std::ostream* out)
{
    *out << "{" << album.uuid << ", " << album.title << ", " << album.count << ", key "
         << album.keyAssetUUID.value_or("-") << ", " << album.firstDate.value_or("-") << " to "
         << album.lastDate.value_or("-") << "}";
}

void PrintTo(const PhotosLibrary::Event& event, std::ostream* out)
{
    *out << "{" << event.uuid << ", " << event.scope << ", " << event.title << ", " << event.place << ", "
         << event.count << ", key " << event.keyAssetUUID.value_or("-") << ", featured " << event.featured << "}";
}

namespace {

using testing::PhotosLibraryFixture;
using testing::TemporaryFolder;
using Asset = PhotosLibraryFixture::Asset;
using Highlight = PhotosLibraryFixture::Highlight;
using FixtureAlbum = PhotosLibraryFixture::Album;
using FixturePerson = PhotosLibraryFixture::Person;
using Face = PhotosLibraryFixture::Face;
using Progress = PhotoCache::Progress;
using Step = Progress::Step;

// The cache files of a test in a folder of its own; the folder before comes back afterwards.
class PhotoCacheFolder {
public:
    PhotoCacheFolder() : previous_(PhotoCache::directory()) { PhotoCache::setDirectory(folder_.path()); }
    ~PhotoCacheFolder() { PhotoCache::setDirectory(previous_); }
    PhotoCacheFolder(const PhotoCacheFolder&) = delete;
    PhotoCacheFolder& operator=(const PhotoCacheFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
    std::optional<std::filesystem::path> previous_;
};

// For a test that ends its process: a folder of this process, removed at the exit after the warm-ups
// have stopped (exit handlers run in reverse order), whose "cache" folder holds the cache files.
std::filesystem::path folderUntilTheExit()
{
    static const auto root = std::filesystem::temp_directory_path() / ("rirazovar-exit-" + std::to_string(::getpid()));
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    PhotoCache::setDirectory(root / "cache");
    return root;
}

// One environment variable set (or unset) for the life of the value.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A small library with something of everything the cache keeps:
//   photos 1-3 (visible) in the trip Italy, 1-2 on the day Monday, 3 on the featured day Tuesday;
//   photo 4 hidden and photo 5 trashed (both in Italy), photo 6 a video, photo 7 on no day;
//   album Friends of 1, 2, 3 and 7, album Hidden of 4 and 2, a trashed album;
//   Ann on 1, 2, 3, Bob on 1 and the hidden 4, an unnamed person on 7.
struct OutingLibrary {
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    std::filesystem::path path;

    explicit OutingLibrary(std::set<std::string> omitted = {})
    {
        fixture.omitted = std::move(omitted);
        const auto italy = fixture.add(Highlight{.kind = 3, .title = "Italy", .subtitle = "Rome", .start = 600000000.0,
                                                 .end = 600200000.0});
        const auto monday = fixture.add(Highlight{.kind = 0, .title = "Monday", .start = 600000000.0, .end = 600050000.0});
        const auto tuesday = fixture.add(
            Highlight{.kind = 0, .title = "Tuesday", .start = 600100000.0, .end = 600150000.0, .visibility = 3});
        fixture.add(Asset{.created = 600000100.0, .modified = 700000000.5, .favorite = true, .aesthetic = 0.75,
                          .kindSubtype = 2, .blur = 0.8, .exposure = 0.5, .highlight = monday, .dayGroupHighlight = italy});
        fixture.add(Asset{.created = 600000000.0, .modified = 650000000.0, .highlight = monday, .dayGroupHighlight = italy});
        fixture.add(Asset{.created = 600100000.0, .highlight = tuesday, .dayGroupHighlight = italy});
        fixture.add(Asset{.created = 599000000.0, .hidden = true, .dayGroupHighlight = italy});
        fixture.add(Asset{.created = 599000000.0, .favorite = true, .trashed = true, .dayGroupHighlight = italy});
        fixture.add(Asset{.created = 600000050.0, .kind = 1});
        fixture.add(Asset{.directory = "7", .created = 610000000.0});
        fixture.add(FixtureAlbum{.title = "Friends", .assets = {1, 2, 3, 7}, .keyAsset = 3});
        fixture.add(FixtureAlbum{.title = "Hidden", .assets = {4, 2}});
        fixture.add(FixtureAlbum{.title = "Gone", .trashed = 1, .assets = {1}});
        const auto ann = fixture.add(FixturePerson{.fullName = "Ann"});
        const auto bob = fixture.add(FixturePerson{.fullName = "Bob", .keyFace = 4});
        const auto someone = fixture.add(FixturePerson{});
        for (const std::int64_t asset : {1, 2, 3})
            fixture.add(Face{.asset = asset, .person = ann});
        fixture.add(Face{.asset = 1, .person = bob});
        fixture.add(Face{.asset = 4, .person = bob});
        fixture.add(Face{.asset = 7, .person = someone});
        path = fixture.write(folder.path(), "Outing.photoslibrary");
    }

    [[nodiscard]] PhotosLibrary open() const { return PhotosLibrary::open(path); }
};

// "12.4,0.8,0.3,1.9,2.2": five numbers with one decimal each.
bool fiveOneDecimalNumbers(const std::string& text)
{
    int numbers = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, comma - start);
        const std::size_t point = piece.find('.');
        const bool digits = std::all_of(piece.begin(), piece.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
        if (!digits || point == std::string::npos || point == 0 || point + 2 != piece.size())
            return false;
        ++numbers;
        start = comma + 1;
    }
    return numbers == 5;
}

// People with equal counts in the cache's order (by key); the library gives them in its own.
std::vector<PhotosLibrary::Person> byCountThenKey(std::vector<PhotosLibrary::Person> people)
{
    std::stable_sort(people.begin(), people.end(), [](const auto& a, const auto& b) {
        return a.photos != b.photos ? a.photos > b.photos : a.pk < b.pk;
    });
    return people;
}

// Albums with equal counts by identifier: the two readers order those each in their own way.
std::vector<PhotosLibrary::Album> byCountThenUUID(std::vector<PhotosLibrary::Album> albums)
{
    std::stable_sort(albums.begin(), albums.end(), [](const auto& a, const auto& b) {
        return a.count != b.count ? a.count > b.count : a.uuid < b.uuid;
    });
    return albums;
}

std::vector<std::string> names(const std::vector<PhotosLibrary::Album>& albums)
{
    std::vector<std::string> made;
    for (const auto& album : albums)
        made.push_back(album.title);
    return made;
}

TEST(PhotoCacheFile, NamesTheFileByTheFolderNameAndAHashOfItsPath)
{
    const PhotoCacheFolder cache;
    const struct {
        const char* library;
        const char* file;
    } cases[] = {
        {"/a/Photos Library.photoslibrary", "Photos Library-2a8e97b714e0.sqlite"},
        {"/b/Photos Library.photoslibrary", "Photos Library-5691d7bc9a4a.sqlite"},  // same name elsewhere
        {"/a/Photos Library.photoslibrary/", "Photos Library-2a8e97b714e0.sqlite"},  // trailing slash
        {"/a/Photos Library.photoslibrary//", "Photos Library-2a8e97b714e0.sqlite"},
        {"/x/Trip: 2019.photoslibrary", "Trip- 2019-cf6b6fbd0046.sqlite"},  // a colon becomes a hyphen
        {"/x/my.lib.photoslibrary", "my.lib-9de1f3eed879.sqlite"},          // only the last extension goes
        {"/x/Plain", "Plain-2ea3532a462d.sqlite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhotoCache::fileName(c.library), c.file) << c.library;
        EXPECT_EQ(PhotoCache(c.library).url(), cache.path() / c.file) << c.library;
    }
}

TEST(PhotoCacheFile, ANewFileHasItsTablesAndNoBuild)
{
    const PhotoCacheFolder cache;
    const OutingLibrary outing;
    const auto library = outing.open();
    const PhotoCache made(library.url());
    EXPECT_EQ(made.libraryURL(), library.url());
    EXPECT_FALSE(made.isUsable(library));
    EXPECT_FALSE(made.isFresh(library));
    EXPECT_FALSE(made.isFileFresh(library));
    EXPECT_FALSE(made.builtAt());
    for (const char* key : {"stamp", "built_at", "library", "version", "file_stamp", "step_seconds"})
        EXPECT_FALSE(made.metaValue(key)) << key;
    EXPECT_TRUE(made.dates().empty());
    EXPECT_TRUE(made.events(0, 0).empty());
    EXPECT_TRUE(made.albums(0).empty());
    EXPECT_TRUE(made.people(0).empty());

    const auto file = SQLiteDatabase::openReadOnly(made.url(), 20);
    const struct {
        const char* table;
        std::vector<std::string> columns;
    } tables[] = {
        {"meta", {"key", "value"}},
        {"assets", {"uuid", "created", "favorite", "live", "directory", "blur", "aesthetic"}},
        {"highlights",
         {"uuid", "scope", "title", "place", "count", "key_uuid", "first_date", "last_date", "start", "end", "featured"}},
        {"albums", {"uuid", "title", "count", "key_uuid", "first_date", "last_date", "position"}},
        {"people", {"uuid", "name", "photos", "pk", "key_face", "position"}},
    };
    for (const auto& t : tables)
        EXPECT_EQ(file.columns(t.table), t.columns) << t.table;
}

TEST(PhotoCacheFile, TheDefaultFolderFollowsTheCacheHomeElseTheHomeFolder)
{
    const struct {
        const char* cacheHome;
        const char* home;
        std::optional<std::filesystem::path> folder;
    } cases[] = {
        {"/var/cache/ann", "/home/ann", "/var/cache/ann/Rirazovar/library"},
        {"relative/cache", "/home/ann", "/home/ann/.cache/Rirazovar/library"},
        {"", "/home/ann", "/home/ann/.cache/Rirazovar/library"},
        {nullptr, "/home/ann", "/home/ann/.cache/Rirazovar/library"},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "relative/home", std::nullopt},
    };
    for (const auto& c : cases) {
        const ScopedVariable cacheHome("XDG_CACHE_HOME", c.cacheHome);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(PhotoCache::defaultDirectory(), c.folder)
            << (c.cacheHome ? c.cacheHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(PhotoCacheRebuild, KeepsWhatTheLibraryReadersAnswer)
{
    const PhotoCacheFolder folder;
    const OutingLibrary outing;
    const auto library = outing.open();
    PhotoCache cache(library.url());
    cache.rebuild(library);

    EXPECT_EQ(cache.events(1, 1), PhotosLibrary::selectEvents(library.highlightEvents(), 1, 1));
    EXPECT_EQ(cache.events(1, 3), PhotosLibrary::selectEvents(library.highlightEvents(), 1, 3));
    ASSERT_EQ(cache.events(1, 1).size(), 3u);
    EXPECT_EQ(cache.albums(1), library.albumsFromDatabase(1));
    EXPECT_EQ(names(cache.albums(1)), (std::vector<std::string>{"Friends", "Hidden"}));
    EXPECT_EQ(cache.albums(2), library.albumsFromDatabase(2));
    const auto people = cache.people(1);
    EXPECT_EQ(people, byCountThenKey(library.peopleFromDatabase(1)));
    ASSERT_EQ(people.size(), 3u);
    EXPECT_EQ(people[2].name, std::nullopt);  // unnamed people are kept
    EXPECT_EQ(people[1].keyFace, 4);
    EXPECT_EQ(people[1].pk, 2);

    const std::unordered_map<std::string, double> dates{
        {PhotosLibraryFixture::assetUUID(1), 600000100.0}, {PhotosLibraryFixture::assetUUID(2), 600000000.0},
        {PhotosLibraryFixture::assetUUID(3), 600100000.0}, {PhotosLibraryFixture::assetUUID(7), 610000000.0}};
    EXPECT_EQ(cache.dates(), dates);

    // The photo rows carry what Photos knows of each photo, even what no reader asks for yet.
    const auto file = SQLiteDatabase::openReadOnly(cache.url(), 20);
    const auto rows = file.query("SELECT * FROM assets WHERE uuid=?", {SQLiteValue::text(PhotosLibraryFixture::assetUUID(1))});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("favorite"), 1);
    EXPECT_EQ(rows[0].integer("live"), 1);
    EXPECT_EQ(rows[0].string("directory"), "A");
    EXPECT_EQ(rows[0].real("blur"), 0.8);
    EXPECT_EQ(rows[0].real("aesthetic"), 0.75);
    const auto plain = file.query("SELECT * FROM assets WHERE uuid=?", {SQLiteValue::text(PhotosLibraryFixture::assetUUID(7))});
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].integer("live"), 0);
    EXPECT_TRUE(plain[0].isNull("blur"));
    EXPECT_TRUE(plain[0].isNull("aesthetic"));
    EXPECT_EQ(plain[0].string("directory"), "7");

    // Photos 1, 2, 3 and 7; the latest modification 700000000.5; largest key 7; one visible favourite.
    EXPECT_EQ(cache.metaValue("stamp"), "1:4:700000000.5:7:1");
    EXPECT_EQ(PhotoCache::stamp(library), "1:4:700000000.5:7:1");
    EXPECT_EQ(cache.metaValue("library"), library.url().string());
    EXPECT_EQ(cache.metaValue("version"), "1");
    EXPECT_EQ(cache.metaValue("file_stamp"), PhotoCache::fileStamp(library.url()));
    EXPECT_TRUE(fiveOneDecimalNumbers(cache.metaValue("step_seconds").value_or(""))) << *cache.metaValue("step_seconds");
    EXPECT_TRUE(cache.isUsable(library));
    EXPECT_TRUE(cache.isFresh(library));
    EXPECT_TRUE(cache.isFileFresh(library));
    ASSERT_TRUE(cache.builtAt());
    EXPECT_LT(std::chrono::abs(*cache.builtAt() - PhotoCache::Clock::now()), std::chrono::minutes(1));
}

TEST(PhotoCacheRebuild, StampsReadNoModificationTimeAsZero)
{
    const PhotoCacheFolder folder;
    const struct {
        const char* name;
        std::set<std::string> omitted;
        std::optional<double> modified;
        const char* stamp;
    } cases[] = {
        {"no column", {"ZASSET.ZMODIFICATIONDATE"}, 650000000.0, "1:2:0.0:2:0"},
        {"only nulls", {}, std::nullopt, "1:2:0.0:2:0"},
        {"set", {}, 650000000.25, "1:2:650000000.25:2:0"},
    };
    for (const auto& c : cases) {
        TemporaryFolder libraries;
        PhotosLibraryFixture fixture;
        fixture.omitted = c.omitted;
        fixture.files = false;
        fixture.add(Asset{.modified = c.modified});
        fixture.add(Asset{.modified = c.modified});
        const auto library = PhotosLibrary::open(fixture.write(libraries.path()));
        PhotoCache cache(library.url());
        cache.rebuild(library);
        EXPECT_EQ(PhotoCache::stamp(library), c.stamp) << c.name;
        EXPECT_EQ(cache.metaValue("stamp"), c.stamp) << c.name;
    }
}

TEST(PhotoCacheRebuild, ALibraryWithoutTripsAndDaysKeepsNone)
{
    const PhotoCacheFolder folder;
    const OutingLibrary outing({"ZASSET.ZDAYGROUPHIGHLIGHTBEINGASSETS"});
    const auto library = outing.open();
    PhotoCache cache(library.url());
    std::vector<Progress> reports;
    cache.rebuild(library, [&](const Progress& progress) { reports.push_back(progress); });
    EXPECT_TRUE(cache.events(0, 0).empty());
    EXPECT_EQ(reports.back().trips, 0);
    EXPECT_EQ(reports.back().days, 0);
    EXPECT_EQ(cache.albums(1).size(), 2u);
}

TEST(PhotoCacheRebuild, ReportsEachStepOnceAndTheRowsAsTheyGo)
{
    const PhotoCacheFolder folder;
    const struct {
        int photos;
        std::vector<std::int64_t> read;
        std::vector<std::int64_t> saved;
    } cases[] = {
        {12000, {5000, 10000}, {5000, 10000, 12000}},
        {10000, {5000, 10000}, {5000, 10000, 10000}},
    };
    for (const auto& c : cases) {
        TemporaryFolder libraries;
        PhotosLibraryFixture fixture;
        fixture.files = false;
        const auto trip = fixture.add(Highlight{.kind = 3, .title = "Trip"});
        for (int i = 0; i < c.photos; ++i)
            fixture.add(Asset{.created = 600000000.0 + i, .dayGroupHighlight = trip});
        fixture.add(FixtureAlbum{.title = "All", .assets = {1, 2, 3}});
        fixture.add(FixturePerson{.fullName = "Ann"});
        fixture.add(FixturePerson{});
        fixture.add(Face{.asset = 1, .person = 1});
        fixture.add(Face{.asset = 2, .person = 2});
        const auto library = PhotosLibrary::open(fixture.write(libraries.path()));
        PhotoCache cache(library.url());
        std::vector<Progress> reports;
        cache.rebuild(library, [&](const Progress& progress) { reports.push_back(progress); });

        ASSERT_FALSE(reports.empty()) << c.photos;
        // The new record first, with nothing counted yet.
        EXPECT_EQ(reports.front().step, Step::photos);
        EXPECT_FALSE(reports.front().photos);
        EXPECT_EQ(reports.front().started, reports.front().stepStarted);
        std::vector<std::int64_t> read;
        std::vector<std::int64_t> saved;
        std::vector<Step> steps{Step::photos};
        for (std::size_t i = 1; i < reports.size(); ++i) {
            const Progress& report = reports[i];
            EXPECT_EQ(report.started, reports.front().started);
            if (report.step != steps.back()) {
                steps.push_back(report.step);
                if (report.step == Step::people) {
                    // Everything but the people is known by now.
                    EXPECT_EQ(report.photos, c.photos);
                    EXPECT_EQ(report.trips, 1);
                    EXPECT_EQ(report.days, 0);
                    EXPECT_EQ(report.albums, 1);
                    EXPECT_FALSE(report.people);
                }
                continue;
            }
            if (report.step == Step::photos)
                read.push_back(*report.photos);
            if (report.step == Step::saving)
                saved.push_back(report.saved);
        }
        EXPECT_EQ(steps, (std::vector<Step>(Progress::allSteps.begin(), Progress::allSteps.end()))) << c.photos;
        EXPECT_EQ(read, c.read) << c.photos;
        EXPECT_EQ(saved, c.saved) << c.photos;
        EXPECT_EQ(reports.back().people, 1) << c.photos;  // named people only
        EXPECT_EQ(cache.people(1).size(), 2u) << c.photos;
        EXPECT_EQ(static_cast<int>(cache.dates().size()), c.photos);
    }
}

TEST(PhotoCacheRebuild, AFailedRebuildLeavesThePreviousBuildReadable)
{
    const PhotoCacheFolder folder;
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> breakage;
    } cases[] = {
        // The album step fails: the library has lost its album link table.
        {"album step", [](const auto& path) { PhotosLibraryFixture::change(path, "DROP TABLE Z_30ASSETS"); }},
        // Two photos with one identifier break the photo table's key while saving.
        {"duplicate identifier",
         [](const auto& path) { PhotosLibraryFixture::addPhoto(path, Asset{.uuid = PhotosLibraryFixture::assetUUID(1)}); }},
    };
    for (const auto& c : cases) {
        const OutingLibrary outing;
        PhotoCache cache(outing.open().url());
        cache.rebuild(outing.open());
        const auto stamp = cache.metaValue("stamp");
        const auto dates = cache.dates();
        const auto albums = cache.albums(1);

        c.breakage(outing.path);
        const auto changed = outing.open();
        EXPECT_ANY_THROW(cache.rebuild(changed)) << c.name;
        EXPECT_TRUE(cache.isUsable(changed)) << c.name;
        EXPECT_EQ(cache.metaValue("stamp"), stamp) << c.name;
        EXPECT_EQ(cache.dates(), dates) << c.name;
        EXPECT_EQ(cache.albums(1), albums) << c.name;
        // No transaction was left open: what the cache writes next, another connection sees.
        cache.recordFileStamp(changed);
        const auto other = SQLiteDatabase::openReadOnly(cache.url(), 20);
        EXPECT_EQ(other.query("SELECT value FROM meta WHERE key='file_stamp'").at(0).string("value"),
                  PhotoCache::fileStamp(changed.url()))
            << c.name;
    }
}

TEST(PhotoCacheRebuild, ExpectsTheStepTimesThePreviousBuildMeasured)
{
    const PhotoCacheFolder folder;
    const OutingLibrary outing;
    const auto library = outing.open();
    PhotoCache cache(library.url());
    const struct {
        const char* stepSeconds;
        std::map<Step, double> expected;
    } cases[] = {
        {"0.5,,2.0", {{Step::photos, 0.5}, {Step::events, 2.0}}},
        {"x,3.0", {{Step::events, 3.0}}},
        {"1.0,2.0,3.0,4.0,5.0,6.0",
         {{Step::photos, 1.0}, {Step::events, 2.0}, {Step::albums, 3.0}, {Step::people, 4.0}, {Step::saving, 5.0}}},
        {",,", {}},
    };
    for (const auto& c : cases) {
        {
            const auto file = SQLiteDatabase::openWritable(cache.url(), 20);
            (void)file.query("INSERT OR REPLACE INTO meta VALUES ('step_seconds', ?)", {SQLiteValue::text(c.stepSeconds)});
        }
        std::optional<Progress> first;
        cache.rebuild(library, [&](const Progress& progress) {
            if (!first)
                first = progress;
        });
        ASSERT_TRUE(first);
        EXPECT_EQ(first->expected, c.expected) << c.stepSeconds;
    }
}

TEST(PhotoCacheProgress, EstimatesTheShareDone)
{
    const auto now = PhotoCache::Clock::now();
    const auto at = [&](Step step, std::optional<std::int64_t> photos = {}, std::int64_t saved = 0,
                        std::map<Step, double> expected = {}) {
        Progress progress;
        progress.step = step;
        progress.photos = photos;
        progress.saved = saved;
        progress.stepStarted = now;
        progress.expected = std::move(expected);
        return progress;
    };
    const auto seconds = [&](double s) {
        return now + std::chrono::duration_cast<PhotoCache::Clock::duration>(std::chrono::duration<double>(s));
    };
    const std::map<Step, double> quick{{Step::photos, 0.2}, {Step::events, 0.0}, {Step::albums, 0.0},
                                       {Step::people, 0.0}, {Step::saving, 0.0}};
    const std::map<Step, double> none{{Step::photos, 0.0}, {Step::events, 0.0}, {Step::albums, 0.0},
                                      {Step::people, 0.0}, {Step::saving, 0.0}};
    const struct {
        const char* name;
        Progress progress;
        PhotoCache::Clock::time_point now;
        double fraction;
    } cases[] = {
        {"a new record", at(Step::photos), now, 0.0},
        {"15 s into the photos", at(Step::photos), seconds(15), 0.461934},
        {"long into the photos", at(Step::photos), seconds(1e6), 0.730769},
        {"the events begin", at(Step::events), now, 0.769231},
        {"half the rows saved", at(Step::saving, 100, 50), now, 0.974359},
        {"all the rows saved", at(Step::saving, 100, 100), now, 1.0},
        {"more rows than photos", at(Step::saving, 100, 250), now, 1.0},
        {"saving without photos is timed", at(Step::saving, 0, 0), seconds(1), 0.979514},
        {"a short photo step grows on half a second", at(Step::photos, {}, 0, quick), seconds(0.5), 0.600515},
        {"every step expected to take no time", at(Step::photos, {}, 0, none), now, 1.0},
        {"a moment before the step began", at(Step::events), seconds(-1), 0.685519},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.progress.fraction(c.now), c.fraction, 5e-4) << c.name;

    EXPECT_EQ(Progress::allSteps, (std::array<Step, 5>{Step::photos, Step::events, Step::albums, Step::people, Step::saving}));
    EXPECT_EQ(Progress::stepOf(1), Step::photos);
    EXPECT_EQ(Progress::stepOf(5), Step::saving);
    EXPECT_FALSE(Progress::stepOf(0));
    EXPECT_FALSE(Progress::stepOf(6));
    const Progress fresh;
    EXPECT_EQ(fresh.started, fresh.stepStarted);
    EXPECT_EQ(fresh.saved, 0);
    EXPECT_TRUE(fresh.expected.empty());
}

// ---- the registry, the readers and the warm-ups ---------------------------------------------------------

TEST(PhotoCacheRegistry, KeepsOneObjectPerLibraryUntilTheFolderMoves)
{
    const PhotoCacheFolder first;
    TemporaryFolder places;
    PhotosLibraryFixture fixture;
    fixture.files = false;
    fixture.add(Asset{});
    const auto here = PhotosLibrary::open(fixture.write(places / "here", "Same.photoslibrary"));
    const auto there = PhotosLibrary::open(fixture.write(places / "there", "Same.photoslibrary"));

    const auto cache = PhotoCache::shared(here);
    ASSERT_TRUE(cache);
    EXPECT_EQ(PhotoCache::shared(PhotosLibrary::open(here.url())), cache);
    EXPECT_NE(PhotoCache::shared(there), cache);
    EXPECT_EQ(cache->url().parent_path(), first.path());

    TemporaryFolder second;
    PhotoCache::setDirectory(second.path());
    const auto moved = PhotoCache::shared(here);
    ASSERT_TRUE(moved);
    EXPECT_NE(moved, cache);
    EXPECT_EQ(moved->url().parent_path(), second.path());
    EXPECT_EQ(cache->url().parent_path(), first.path());  // the old object keeps its file
    cache->rebuild(here);
    EXPECT_TRUE(cache->isUsable(here));
    EXPECT_FALSE(moved->isUsable(here));

    // Without a folder there is no cache, and the readers read the library.
    PhotoCache::setDirectory(std::nullopt);
    EXPECT_FALSE(PhotoCache::shared(here));
    EXPECT_THROW(const PhotoCache made(here.url()), EngineError);
    EXPECT_TRUE(here.events(0, 0).empty());
}

TEST(PhotoCacheReaders, AnswerFromAUsableCacheWithoutAskingTheLibraryEvenWhenItIsStale)
{
    const PhotoCacheFolder folder;
    const OutingLibrary outing;
    {
        const auto library = outing.open();
        PhotoCache::shared(library)->rebuild(library);
    }
    const auto built = outing.open();
    const auto people = byCountThenKey(built.peopleFromDatabase(1));
    const auto albums = built.albumsFromDatabase(1);
    const auto events = PhotosLibrary::selectEvents(built.highlightEvents(), 1, 1);

    // Photo 3 goes to the trash: Ann, Friends, Italy and Tuesday lose a photo, but the cache keeps them.
    PhotosLibraryFixture::trash(outing.path, 3);
    const auto library = outing.open();
    ASSERT_NE(library.peopleFromDatabase(1), people);
    std::vector<PhotosLibrary::Person> cachedPeople;
    std::vector<PhotosLibrary::Album> cachedAlbums;
    std::vector<PhotosLibrary::Event> cachedEvents;
    EXPECT_EQ(testing::statementsOf(library.database().handle(),
                                    [&] {
                                        cachedPeople = library.people(1);
                                        cachedAlbums = library.albums(1);
                                        cachedEvents = library.events(1, 1);
                                    }),
              0);
    EXPECT_EQ(cachedPeople, people);
    EXPECT_EQ(cachedAlbums, albums);
    EXPECT_EQ(cachedEvents, events);
}

TEST(PhotoCacheReaders, UseTheLibraryWhenTheCacheIsNotUsableOrCannotBeRead)
{
    const PhotoCacheFolder folder;
    const OutingLibrary outing;
    const auto library = outing.open();
    // Never built: not usable.
    EXPECT_GT(testing::statementsOf(library.database().handle(), [&] { EXPECT_EQ(library.people(1).size(), 3u); }), 0);

    PhotoCache::shared(library)->rebuild(library);
    PhotosLibraryFixture::trash(outing.path, 3);
    {
        // The cache file loses its tables behind the cache's back.
        const auto file = SQLiteDatabase::openWritable(PhotoCache::shared(library)->url(), 20);
        (void)file.query("DROP TABLE people");
        (void)file.query("DROP TABLE albums");
        (void)file.query("DROP TABLE highlights");
    }
    const auto changed = outing.open();
    EXPECT_EQ(changed.people(1), changed.peopleFromDatabase(1));  // the same query: the same order
    EXPECT_EQ(changed.albums(1), changed.albumsFromDatabase(1));
    EXPECT_EQ(changed.events(1, 1), PhotosLibrary::selectEvents(changed.highlightEvents(), 1, 1));
}

// What one warm-up reported, read once the warming queue has run it to its end.
struct Warmed {
    std::vector<std::string> calls;  // "report", "true", "false", "absent", in order
    std::vector<Progress> reports;
    int niceness = 0;
    bool elsewhere = true;  // never called on the thread that asked
};

Warmed warmed(const std::filesystem::path& library)
{
    auto outcome = std::make_shared<Warmed>();
    const auto caller = std::this_thread::get_id();
    const auto note = [outcome, caller] {
        outcome->elsewhere = outcome->elsewhere && std::this_thread::get_id() != caller;
        errno = 0;
        outcome->niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    };
    PhotoCache::warm(
        library,
        [outcome, note](const std::optional<Progress>& progress) {
            note();
            outcome->calls.push_back(progress ? "report" : "absent");
            if (progress)
                outcome->reports.push_back(*progress);
        },
        [outcome, note](bool rebuilt) {
            note();
            outcome->calls.push_back(rebuilt ? "true" : "false");
        });
    // Warm-ups run one after the other: once a later one completes, the first has made all its calls.
    std::promise<void> drained;
    PhotoCache::warm("/nonexistent/Rirazovar.photoslibrary", {}, [&](bool) { drained.set_value(); });
    testing::requireReady(drained.get_future(), "The last warm-up");
    return *outcome;
}

std::vector<std::string> collapsed(const std::vector<std::string>& calls)
{
    std::vector<std::string> made;
    for (const auto& call : calls) {
        if (call != "report" || made.empty() || made.back() != "report")
            made.push_back(call);
    }
    return made;
}

TEST(PhotoCacheWarming, RebuildsOnlyWhenTheLibrarysFactsChanged)
{
    const PhotoCacheFolder folder;
    const OutingLibrary outing;
    const auto database = outing.path / "database" / "Photos.sqlite";

    // Not a library: false, and no report.
    const auto nothing = warmed(outing.folder / "Missing.photoslibrary");
    EXPECT_EQ(nothing.calls, (std::vector<std::string>{"false"}));

    // The first warm-up builds, on a thread of its own at low priority.
    const auto first = warmed(outing.path);
    EXPECT_EQ(collapsed(first.calls), (std::vector<std::string>{"report", "true", "absent"}));
    ASSERT_FALSE(first.reports.empty());
    EXPECT_EQ(first.reports.back().step, Step::saving);
    EXPECT_EQ(first.reports.back().saved, 4);
    EXPECT_TRUE(first.elsewhere);
    EXPECT_GE(first.niceness, 10);
    const auto library = outing.open();
    const auto cache = PhotoCache::shared(library);
    EXPECT_TRUE(cache->isFresh(library));

    // Unchanged database files decide alone: a favourite changed behind the file stamp's back goes unseen.
    const auto size = std::filesystem::file_size(database);
    const auto modified = std::filesystem::last_write_time(database);
    PhotosLibraryFixture::setFavorite(outing.path, 2, true);
    ASSERT_EQ(std::filesystem::file_size(database), size);
    std::filesystem::last_write_time(database, modified);
    EXPECT_EQ(warmed(outing.path).calls, (std::vector<std::string>{"false"}));
    EXPECT_FALSE(cache->isFresh(outing.open()));
    PhotosLibraryFixture::setFavorite(outing.path, 2, false);
    std::filesystem::last_write_time(database, modified);

    // Files changed but facts not: no rebuild, and the new file stamp is kept for the next time.
    std::filesystem::last_write_time(database, modified + std::chrono::seconds(5));
    const auto stamp = PhotoCache::fileStamp(outing.path);
    ASSERT_NE(cache->metaValue("file_stamp"), stamp);
    EXPECT_EQ(warmed(outing.path).calls, (std::vector<std::string>{"false"}));
    EXPECT_EQ(cache->metaValue("file_stamp"), stamp);

    // The facts changed: rebuilt.
    PhotosLibraryFixture::trash(outing.path, 7);
    EXPECT_EQ(collapsed(warmed(outing.path).calls), (std::vector<std::string>{"report", "true", "absent"}));
    EXPECT_TRUE(cache->isFresh(outing.open()));
    EXPECT_EQ(cache->dates().size(), 3u);
}

TEST(PhotoCacheWarmingDeathTest, AWarmUpStillRunningEndsWithTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto root = folderUntilTheExit();
            PhotosLibraryFixture fixture;
            fixture.files = false;
            for (int i = 0; i < 40000; ++i)
                fixture.add(Asset{.created = 600000000.0 + i});
            const auto library = fixture.write(root);
            auto started = std::make_shared<std::promise<void>>();
            auto once = std::make_shared<std::once_flag>();
            PhotoCache::warm(library, [started, once](const std::optional<Progress>&) {
                std::call_once(*once, [&] { started->set_value(); });
            });
            if (!testing::readyWithin(started->get_future()))
                std::exit(3);  // the warm-up never reported
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Closing is for good in a process, so each case runs in a process of its own. It says what went wrong
// on its error output and exits with 1.
TEST(PhotoCacheClosingDeathTest, LeavesOnlyTheCacheFileAndItsBuild)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto root = folderUntilTheExit();
            PhotosLibraryFixture fixture;
            fixture.files = false;
            for (int i = 0; i < 30; ++i)
                fixture.add(Asset{.created = 600000000.0 + i});
            const auto library = PhotosLibrary::open(fixture.write(root));
            std::filesystem::path file;
            bool logged = false;
            {
                const auto cache = PhotoCache::shared(library);
                cache->rebuild(library);
                file = cache->url();
                logged = std::filesystem::exists(file.string() + "-wal");
            }
            PhotoCache::closeAll();
            std::string failures;
            if (!logged)
                failures += "no write-ahead log before closing; ";
            if (std::filesystem::exists(file.string() + "-wal") || std::filesystem::exists(file.string() + "-shm"))
                failures += "the log or its index stayed; ";
            if (PhotoCache::shared(library))
                failures += "a cache after closing; ";
            std::optional<bool> rebuilt;
            PhotoCache::warm(library.url(), {}, [&](bool value) { rebuilt = value; });
            if (rebuilt != false)
                failures += "a warm-up after closing; ";
            // The build went into the file itself.
            if (!PhotoCache(library.url()).isUsable(library))
                failures += "the build is lost; ";
            std::cerr << failures;
            std::exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(PhotoCacheClosingDeathTest, StopsARunningWarmUpAndClosesItsFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto root = folderUntilTheExit();
            PhotosLibraryFixture fixture;
            fixture.files = false;
            for (int i = 0; i < 20000; ++i)
                fixture.add(Asset{.created = 600000000.0 + i});
            const auto library = fixture.write(root);
            auto started = std::make_shared<std::promise<void>>();
            auto once = std::make_shared<std::once_flag>();
            auto completed = std::make_shared<std::atomic<bool>>(false);
            PhotoCache::warm(
                library,
                [started, once](const std::optional<Progress>&) { std::call_once(*once, [&] { started->set_value(); }); },
                [completed](bool) { *completed = true; });
            if (!testing::readyWithin(started->get_future())) {
                std::cerr << "the warm-up never reported";
                std::exit(1);
            }
            PhotoCache::closeAll();
            std::string failures;
            for (const auto& entry : std::filesystem::directory_iterator(root / "cache"))
                if (entry.path().extension() != ".sqlite")
                    failures += entry.path().filename().string() + " stayed; ";
            if (*completed)
                failures += "the stopped warm-up completed; ";
            std::cerr << failures;
            std::exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(PhotoCacheRealLibrary, RebuildsACopyAndIsFreshAfterwards)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    const PhotoCacheFolder folder;
    TemporaryFolder copies;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(copies.path()));
    const auto cache = PhotoCache::shared(library);
    ASSERT_TRUE(cache);
    std::vector<Progress> reports;
    cache->rebuild(library, [&](const Progress& progress) { reports.push_back(progress); });
    EXPECT_TRUE(cache->isUsable(library));
    EXPECT_TRUE(cache->isFresh(library));
    EXPECT_TRUE(cache->isFileFresh(library));
    EXPECT_FALSE(cache->dates().empty());
    EXPECT_EQ(cache->people(1), byCountThenKey(library.peopleFromDatabase(1)));
    EXPECT_EQ(byCountThenUUID(cache->albums(1)), byCountThenUUID(library.albumsFromDatabase(1)));
    EXPECT_EQ(cache->events(1, 1), PhotosLibrary::selectEvents(library.highlightEvents(), 1, 1));
    EXPECT_EQ(reports.back().step, Step::saving);
}

}  // namespace
}  // namespace rirazovar
