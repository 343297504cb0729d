#include "app/access/people_model.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <ctime>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "engine/photos/photo_cache.h"
#include "tests/app/access/fake_access_platform.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/search_index_fixture.h"

// How QCOMPARE prints texts of the engine's records when they differ.
namespace std {
inline char* toString(const string& value) { return qstrdup(value.c_str()); }
inline char* toString(const optional<string>& value) { return qstrdup(value ? value->c_str() : "none"); }
inline char* toString(const optional<filesystem::path>& value) { return qstrdup(value ? value->c_str() : "none"); }
}  // namespace std

namespace rirazovar {

namespace {

using testing::PhotosLibraryFixture;
using testing::SearchIndexFixture;
using Asset = PhotosLibraryFixture::Asset;
using Person = PeopleModel::Person;

double noon(int year, int month, int day) { return PhotosLibraryFixture::libraryTime(year, month, day); }

std::string photo(std::int64_t key) { return PhotosLibraryFixture::assetUUID(key); }

std::vector<std::string> photos(std::int64_t first, std::int64_t last)
{
    return PhotosLibraryFixture::assetUUIDs(first, last);
}

// 200 photos, 40 a year: 1 to 40 in 2019, 41 to 80 in 2021, 81 to 120 in 2023 and 121 to 200 in 2020, one a
// day; only the odd ones have a local preview. Ann is on 1 to 26, Bob on 1 to 5 and 41 to 57, Cid on 60 to
// 64 (too few to be listed). Albums: "Spanning" (1 to 20 and 101 to 120, key photo 1), an untitled one
// (41 to 80, key photo 42 without preview), one titled with spaces (121 to 160, no key photo) and a small one
// (1 to 10).
// The trip "Italy" holds 121 to 160 (key photo 121). The search index finds "beach" on every photo and
// "anna" (a person) on Ann's.
struct SynthLibrary {
    PhotosLibraryFixture fixture;
    SearchIndexFixture index;
    std::int64_t ann = 0, bob = 0, cid = 0;

    SynthLibrary()
    {
        const auto italy = fixture.add(PhotosLibraryFixture::Highlight{
            .kind = 3, .title = "Italy", .subtitle = "Rome", .start = noon(2020, 1, 1), .end = noon(2020, 2, 9),
            .dayGroupKeyAsset = 121});
        for (std::int64_t key = 1; key <= 200; ++key) {
            const auto [year, day] = key <= 40    ? std::pair{2019, key}
                                     : key <= 80  ? std::pair{2021, key - 40}
                                     : key <= 120 ? std::pair{2023, key - 80}
                                                  : std::pair{2020, key - 120};
            Asset asset{.created = noon(year, 1, 1) + static_cast<double>(day - 1) * 86400.0, .preview = key % 2 == 1};
            if (key >= 121 && key <= 160)
                asset.dayGroupHighlight = italy;
            fixture.add(asset);
        }
        ann = fixture.add(PhotosLibraryFixture::Person{.fullName = "Ann"});
        bob = fixture.add(PhotosLibraryFixture::Person{.fullName = "Bob"});
        cid = fixture.add(PhotosLibraryFixture::Person{.fullName = "Cid"});
        const auto face = [this](std::int64_t person, std::int64_t first, std::int64_t last) {
            for (std::int64_t key = first; key <= last; ++key)
                fixture.add(PhotosLibraryFixture::Face{.asset = key, .person = person});
        };
        face(ann, 1, 26);
        face(bob, 1, 5);
        face(bob, 41, 57);
        face(cid, 60, 64);

        std::vector<std::int64_t> spanning;
        for (std::int64_t key = 1; key <= 20; ++key)
            spanning.push_back(key);
        for (std::int64_t key = 101; key <= 120; ++key)
            spanning.push_back(key);
        fixture.add(PhotosLibraryFixture::Album{.title = "Spanning", .assets = spanning, .keyAsset = 1});
        fixture.add(PhotosLibraryFixture::Album{.title = "", .assets = keys(41, 80), .keyAsset = 42});
        fixture.add(PhotosLibraryFixture::Album{.title = "   ", .assets = keys(121, 160)});
        fixture.add(PhotosLibraryFixture::Album{.title = "Small", .assets = keys(1, 10)});


        index.add(SearchIndexFixture::Group{.category = 1500, .content = "beach", .assets = photos(1, 200)});
        index.add(SearchIndexFixture::Group{.category = 1400, .content = "Anna", .assets = photos(1, 26)});
    }

    static std::vector<std::int64_t> keys(std::int64_t first, std::int64_t last)
    {
        std::vector<std::int64_t> made;
        for (std::int64_t key = first; key <= last; ++key)
            made.push_back(key);
        return made;
    }

    // The library in the folder, with its search index unless told otherwise.
    std::filesystem::path write(const std::filesystem::path& folder, bool searchIndex = true) const
    {
        const auto library = fixture.write(folder, "Family.photoslibrary");
        if (searchIndex)
            index.write(library);
        return library;
    }
};

}  // namespace

class PeopleModelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aFreshModelHasEveryListLoadingAndNoSearchOrCounts();
    void thePeopleComeWithTheirPortraitsAndTheCacheWarms();
    void theAlbumsAndTripsTakeTheirTitlesYearsAndCovers();
    void theYearsOfAnAlbum();
    void aListThatCannotBeReadFailsWithTheReadersMessage();
    void aQueryIsTrimmedAndAnEmptyOneClearsTheSearch();
    void onlyTheNewestSearchIsShown();
    void aSearchShowsAtMost48PreviewsOfItsFirst120Photos();
    void theSearchIndexIsOpenedOnceAndKept();
    void countsAreShownOnlyForThePeopleAskedLast();
    void aWarmUpRefreshesTheLoadedListsQuietly();
    void aModelLetGoPublishesNothing();

private:
    // A model over a library written into this test's home; its work waits in tasks_.
    PeopleModel& model(bool searchIndex = true, bool missing = false);
    // Runs the waiting task at that place and publishes what it brings.
    void finish(std::size_t task = 0);
    void finishAll();
    [[nodiscard]] std::size_t waiting() const { return tasks_.size(); }

    std::optional<testing::TemporaryHome> home_;
    std::optional<testing::FakeAccessPlatform> platform_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<PeopleModel> model_;
    std::filesystem::path library_;
    std::vector<std::function<void()>> tasks_;
    std::vector<std::filesystem::path> warmed_;
    std::vector<std::function<void(bool)>> warmedThen_;
    SynthLibrary synthetic_;
};

void PeopleModelTest::initTestCase()
{
    // The readers go to the library itself: no cache of an earlier test answers for it.
    PhotoCache::setDirectory(std::nullopt);
}

void PeopleModelTest::init()
{
    home_.emplace();
    platform_.emplace(home_->path());
    tasks_.clear();
    warmed_.clear();
    warmedThen_.clear();
}

void PeopleModelTest::cleanup()
{
    model_.reset();
    access_.reset();
    platform_.reset();
    home_.reset();
}

PeopleModel& PeopleModelTest::model(bool searchIndex, bool missing)
{
    library_ = home_->path() / "Pictures" / "Family.photoslibrary";
    if (!missing)
        library_ = synthetic_.write(home_->path() / "Pictures", searchIndex);
    appSettings()->setValue("photosLibraryPath", QString::fromStdString(library_.string()));
    access_ = std::make_unique<PhotosAccess>(platform_->platform());
    model_ = std::make_unique<PeopleModel>(access_.get());
    model_->runner = [this](std::function<void()> task) { tasks_.push_back(std::move(task)); };
    model_->warmer = [this](const std::filesystem::path& library, std::function<void(bool)> then) {
        warmed_.push_back(library);
        warmedThen_.push_back(std::move(then));
    };
    return *model_;
}

void PeopleModelTest::finish(std::size_t task)
{
    QVERIFY(task < tasks_.size());
    const auto run = tasks_[task];
    tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(task));
    run();
    QCoreApplication::sendPostedEvents();
}

void PeopleModelTest::finishAll()
{
    while (!tasks_.empty())
        finish();
}

void PeopleModelTest::aFreshModelHasEveryListLoadingAndNoSearchOrCounts()
{
    PeopleModel& people = model();
    QVERIFY(people.state().isLoading());
    QVERIFY(people.albums().isLoading());
    QVERIFY(people.events().isLoading());
    QCOMPARE(people.search().has_value(), false);
    QCOMPARE(people.counts().has_value(), false);
    QCOMPARE(waiting(), std::size_t(0));
}

void PeopleModelTest::thePeopleComeWithTheirPortraitsAndTheCacheWarms()
{
    PeopleModel& people = model();
    people.loadPeople();
    QVERIFY(people.state().isLoading());
    QCOMPARE(waiting(), std::size_t(1));
    QVERIFY(warmed_.empty());
    finish();
    const auto* listed = people.state().value();
    QVERIFY(listed != nullptr);
    // Most photos first; Cid has too few.
    QCOMPARE(listed->size(), std::size_t(2));
    QCOMPARE((*listed)[0].uuid, PhotosLibraryFixture::personUUID(synthetic_.ann));
    QCOMPARE((*listed)[0].name, std::optional<std::string>("Ann"));
    QCOMPARE((*listed)[0].photos, std::int64_t(26));
    QCOMPARE((*listed)[1].uuid, PhotosLibraryFixture::personUUID(synthetic_.bob));
    QCOMPARE((*listed)[1].photos, std::int64_t(22));
    for (const Person& person : *listed) {
        QVERIFY2(person.thumb.has_value(), person.uuid.c_str());
        QCOMPARE(person.thumb->parent_path(), cacheFolder() / "people");
        QVERIFY(std::filesystem::is_regular_file(*person.thumb));
    }
    // Then the cache warms, for the library of the access model.
    QCOMPARE(warmed_, std::vector{library_});

    // A failed load warms it too.
    std::filesystem::remove_all(library_);
    people.loadPeople();
    finish();
    QVERIFY(people.state().failure() != nullptr);
    QCOMPARE(warmed_.size(), std::size_t(2));
}

void PeopleModelTest::theAlbumsAndTripsTakeTheirTitlesYearsAndCovers()
{
    PeopleModel& people = model();
    people.loadAlbums();
    people.loadEvents();
    QVERIFY(people.albums().isLoading() && people.events().isLoading());
    finishAll();
    const auto preview = [this](std::int64_t key) {
        const auto uuid = photo(key);
        return std::optional(library_ / "resources" / "derivatives" / uuid.substr(0, 1) / (uuid + "_1_105_c.jpeg"));
    };

    const auto* albums = people.albums().value();
    QVERIFY(albums != nullptr);
    const auto albumUUID = [](std::int64_t key) { return PhotosLibraryFixture::albumUUID(key); };
    const std::vector<PeopleModel::Album> expected{
        {albumUUID(1), "Spanning", 40, preview(1), "2019 \u2013 2023", "2023"},
        {albumUUID(2), "Untitled album", 40, std::nullopt, "2021", "2021"},
        // The reader strips titles (one of spaces comes as empty) and names a photo of an album without key
        // photo: here 121, which has a preview.
        {albumUUID(3), "Untitled album", 40, preview(121), "2020", "2020"},
    };
    QCOMPARE(albums->size(), expected.size());
    for (const auto& album : expected) {
        const auto found = std::find_if(albums->begin(), albums->end(), [&](const auto& a) { return a.uuid == album.uuid; });
        QVERIFY2(found != albums->end(), album.title.c_str());
        QCOMPARE(found->title, album.title);
        QCOMPARE(found->photos, album.photos);
        QCOMPARE(found->cover, album.cover);
        QCOMPARE(found->years, album.years);
        QCOMPARE(found->lastYear, album.lastYear);
    }

    const auto* events = people.events().value();
    QVERIFY(events != nullptr);
    QCOMPARE(events->size(), std::size_t(1));
    const PeopleModel::Event& italy = events->front();
    QCOMPARE(italy.uuid, PhotosLibraryFixture::highlightUUID(1));
    QCOMPARE(italy.scope, std::string("trip"));
    QCOMPARE(italy.title, std::string("Italy"));
    QCOMPARE(italy.place, std::string("Rome"));
    QCOMPARE(italy.photos, std::int64_t(40));
    QCOMPARE(italy.cover, preview(121));
    QCOMPARE(italy.lastYear, std::optional<std::string>("2020"));
    QCOMPARE(italy.start, std::optional(noon(2020, 1, 1)));
    QCOMPARE(italy.end, std::optional(noon(2020, 2, 9)));
}

void PeopleModelTest::theYearsOfAnAlbum()
{
    const std::optional<std::string> none;
    const struct {
        std::optional<std::string> first, last;
        std::string years;
    } cases[] = {
        {"2021-01-01T10:00:00+00:00", "2021-12-31T10:00:00+00:00", "2021"},
        {"2019-05-01T10:00:00+00:00", "2023-02-01T10:00:00+00:00", "2019 \u2013 2023"},
        {none, "2023-02-01T10:00:00+00:00", "2023"},
        {"2019-05-01T10:00:00+00:00", none, "2019"},
        {none, none, ""},
    };
    for (const auto& c : cases)
        QCOMPARE(PeopleModel::yearsText(c.first, c.last), c.years);
}

void PeopleModelTest::aListThatCannotBeReadFailsWithTheReadersMessage()
{
    PeopleModel& people = model(true, true);
    people.loadPeople();
    people.loadAlbums();
    people.loadEvents();
    finishAll();
    const QString message = QString::fromStdString("Photos library not found: " + library_.string());
    for (const QString* failure : {people.state().failure(), people.albums().failure(), people.events().failure()}) {
        QVERIFY(failure != nullptr);
        QCOMPARE(*failure, message);
    }
}

void PeopleModelTest::aQueryIsTrimmedAndAnEmptyOneClearsTheSearch()
{
    PeopleModel& people = model();
    QSignalSpy searches(&people, &PeopleModel::searchChanged);
    people.search(QStringLiteral(" \t \t"));
    QCOMPARE(people.search().has_value(), false);
    QCOMPARE(waiting(), std::size_t(0));

    // Spaces and tabs go, line breaks stay (and find nothing here).
    people.search(QStringLiteral("\t beach  "));
    QVERIFY(people.search() && people.search()->isLoading());
    finish();
    QVERIFY(people.search() && people.search()->value());
    QCOMPARE(people.search()->value()->query, std::string("beach"));
    QCOMPARE(people.search()->value()->result.count, std::int64_t(200));
    QCOMPARE(people.search()->value()->title(), std::string("beach"));

    people.search(QStringLiteral("Anna 2019"));
    finish();
    QVERIFY(people.search() && people.search()->value());
    QCOMPARE(people.search()->value()->result.count, std::int64_t(26));
    QCOMPARE(people.search()->value()->title(), std::string("Anna 2019"));

    people.search(QStringLiteral("\nbeach"));
    QCOMPARE(waiting(), std::size_t(1));
    finish();
    QVERIFY(people.search() && people.search()->value());
    QCOMPARE(people.search()->value()->query, std::string("\nbeach"));

    people.search(QString());
    QCOMPARE(people.search().has_value(), false);
    QCOMPARE(waiting(), std::size_t(0));
}

void PeopleModelTest::onlyTheNewestSearchIsShown()
{
    PeopleModel& people = model();
    const auto shownQuery = [&people]() -> std::string {
        if (!people.search())
            return "(none)";
        if (people.search()->isLoading())
            return "(loading)";
        return people.search()->value() ? people.search()->value()->query : "(failed)";
    };
    // Two searches typed quickly: the first ends last and is dropped.
    people.search(QStringLiteral("Anna"));
    people.search(QStringLiteral("beach"));
    finish(1);
    QCOMPARE(shownQuery(), std::string("beach"));
    finish(0);
    QCOMPARE(shownQuery(), std::string("beach"));

    // A search still running when the query is emptied is shown when it ends.
    people.search(QStringLiteral("Anna"));
    people.search(QString());
    QCOMPARE(shownQuery(), std::string("(none)"));
    finish();
    QCOMPARE(shownQuery(), std::string("Anna"));

    // Unless a newer search started meanwhile.
    people.search(QStringLiteral("beach"));
    people.search(QString());
    people.search(QStringLiteral("Anna"));
    finish(0);
    QCOMPARE(shownQuery(), std::string("(loading)"));
    finish(0);
    QCOMPARE(shownQuery(), std::string("Anna"));
}

void PeopleModelTest::aSearchShowsAtMost48PreviewsOfItsFirst120Photos()
{
    PeopleModel& people = model();
    people.search(QStringLiteral("beach"));
    finish();
    QVERIFY(people.search() && people.search()->value());
    const PeopleModel::Search& found = *people.search()->value();
    // Oldest first: 2019 (1 to 40), 2020 (121 to 200), 2021, 2023. The first 120 are 1 to 40 and 121 to 200,
    // of which the odd ones have previews: 20 of 2019, then the first 28 of 2020.
    std::vector<std::filesystem::path> expected;
    for (std::int64_t key = 1; key <= 39; key += 2)
        expected.push_back(photo(key));
    for (std::int64_t key = 121; expected.size() < 48; key += 2)
        expected.push_back(photo(key));
    QCOMPARE(found.previews.size(), std::size_t(48));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto name = found.previews[i].filename().string();
        QVERIFY2(name.starts_with(expected[i].string() + "_"), name.c_str());
    }
    QCOMPARE(found.result.ids.front(), photo(1));
}

void PeopleModelTest::theSearchIndexIsOpenedOnceAndKept()
{
    // Without an index: the search fails with the advice, and nothing is kept.
    PeopleModel& people = model(false);
    people.search(QStringLiteral("beach"));
    finish();
    QVERIFY(people.search() && people.search()->failure());
    QCOMPARE(*people.search()->failure(),
             QString("This Photos library has no search index yet. Photos makes it on the Mac while it analyses the "
                     "library: let it finish there, copy the library again, then try again."));
    // Once there is one, the next search opens it.
    synthetic_.index.write(library_);
    people.search(QStringLiteral("beach"));
    finish();
    QVERIFY(people.search() && people.search()->value());
    // From then on the index is kept: it answers with its file gone.
    std::filesystem::remove(library_ / "database" / "search" / "psi.sqlite");
    people.search(QStringLiteral("Anna"));
    finish();
    QVERIFY(people.search() && people.search()->value());
    QCOMPARE(people.search()->value()->result.count, std::int64_t(26));
}

void PeopleModelTest::countsAreShownOnlyForThePeopleAskedLast()
{
    PeopleModel& people = model();
    const Person ann{PhotosLibraryFixture::personUUID(synthetic_.ann), "Ann", 26, std::nullopt};
    const Person bob{PhotosLibraryFixture::personUUID(synthetic_.bob), "Bob", 22, std::nullopt};
    const Person cid{PhotosLibraryFixture::personUUID(synthetic_.cid), "Cid", 5, std::nullopt};

    // One person: nothing to count, the library is not asked.
    people.count({ann});
    QCOMPARE(people.counts().has_value(), false);
    QCOMPARE(waiting(), std::size_t(0));

    people.count({ann, bob});
    people.count({ann, bob, cid});
    // The first answer comes last: only the second is shown.
    finish(1);
    const PeopleModel::Counts three{{ann.uuid, bob.uuid, cid.uuid}, 0, 26 + 22 + 5 - 5};
    QCOMPARE(people.counts(), std::optional(three));
    finish(0);
    QCOMPARE(people.counts(), std::optional(three));

    people.count({ann, bob});
    QCOMPARE(people.counts().has_value(), false);
    finish();
    QCOMPARE(people.counts(), std::optional(PeopleModel::Counts{{ann.uuid, bob.uuid}, 5, 43}));

    // A count that cannot be made: no photos together and none of anyone.
    std::filesystem::remove_all(library_);
    people.count({bob, ann});
    finish();
    QCOMPARE(people.counts(), std::optional(PeopleModel::Counts{{bob.uuid, ann.uuid}, 0, 0}));
}

void PeopleModelTest::aWarmUpRefreshesTheLoadedListsQuietly()
{
    PeopleModel& people = model();
    people.loadPeople();
    people.loadEvents();
    finishAll();
    QCOMPARE(warmed_.size(), std::size_t(1));
    // The albums failed meanwhile; the events were never asked for again.
    std::filesystem::rename(library_, library_.string() + ".away");
    people.loadAlbums();
    finish();
    QVERIFY(people.albums().failure() != nullptr);
    std::filesystem::rename(library_.string() + ".away", library_);

    // A failed warm-up changes nothing.
    warmedThen_.front()(false);
    QCOMPARE(waiting(), std::size_t(0));

    std::vector<bool> peopleLoading;
    QObject::connect(&people, &PeopleModel::stateChanged, &people,
                     [&] { peopleLoading.push_back(people.state().isLoading()); });
    QSignalSpy albums(&people, &PeopleModel::albumsChanged);
    QSignalSpy events(&people, &PeopleModel::eventsChanged);
    warmedThen_.front()(true);
    // The people and the events again, the failed albums not.
    QCOMPARE(waiting(), std::size_t(2));
    finishAll();
    QCOMPARE(peopleLoading, std::vector<bool>{false});
    QVERIFY(people.state().value() != nullptr);
    QCOMPARE(events.count(), 1);
    QVERIFY(people.events().value() != nullptr);
    QCOMPARE(albums.count(), 0);
    QVERIFY(people.albums().failure() != nullptr);
    // No second warm-up after the quiet reading.
    QCOMPARE(warmed_.size(), std::size_t(1));
}

void PeopleModelTest::aModelLetGoPublishesNothing()
{
    PeopleModel& people = model();
    int published = 0;
    for (const auto signal : {&PeopleModel::stateChanged, &PeopleModel::albumsChanged, &PeopleModel::eventsChanged,
                              &PeopleModel::searchChanged, &PeopleModel::countsChanged})
        QObject::connect(&people, signal, qApp, [&published] { ++published; });
    people.loadPeople();
    people.loadAlbums();
    people.loadEvents();
    people.search(QStringLiteral("beach"));
    people.count({Person{PhotosLibraryFixture::personUUID(synthetic_.ann)}, Person{PhotosLibraryFixture::personUUID(synthetic_.bob)}});
    published = 0;
    QCOMPARE(waiting(), std::size_t(5));
    model_.reset();
    finishAll();
    QCOMPARE(published, 0);
    // Nor does the people's load ask for a warm-up.
    QVERIFY(warmed_.empty());
}

RIRAZOVAR_QT_TEST(PeopleModelTest)

}  // namespace rirazovar

#include "people_model_test.moc"
