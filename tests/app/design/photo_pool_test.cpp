#include "app/design/photo_pool.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/base/studio_prefs.h"
#include "app/session/studio_session.h"
#include "tests/app/design/pool_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::PoolProject;

namespace {

// The photos of these tests. In the mosaic: a and b.
//   a  2019-05-01        score 0.9      favourite
//   b  2018-12-31 10:00  score "0.5"    a friend's upload, captured in 2019
//   c  2019-05-01        score 0.3      crop to check (1)
//   d  no date           no score       favourite 0 (not a favourite)
//   e  2021-02-03        score 0.3      favourite "yes", capture year "2020" (text)
JSON poolManifest()
{
    return JSON::object({
        {"photos", JSON::array({
                       JSON::object({{"id", "a"}, {"date", "2019-05-01"}, {"capture_year", 2019}, {"score", 0.9},
                                     {"favorite", true}}),
                       JSON::object({{"id", "b"}, {"date", "2018-12-31 10:00"}, {"capture_year", 2019},
                                     {"score", "0.5"}, {"source_kind", "upload"}, {"upload_status", "approved"}}),
                       JSON::object({{"id", "c"}, {"date", "2019-05-01"}, {"score", 0.3}, {"crop_needs_review", 1}}),
                       JSON::object({{"id", "d"}, {"favorite", 0}, {"source_kind", "Upload"}}),
                       JSON::object({{"id", "e"}, {"date", "2021-02-03"}, {"score", 0.3}, {"favorite", "yes"},
                                     {"capture_year", "2020"}}),
                   })},
        {"left_out", JSON::array({
                         JSON::object({{"id", "x1"}, {"source_path", "/pics/x1.png"}, {"reason", "screenshot"}}),
                         JSON::object({{"id", "x2"}, {"reason", "burst"}}),
                         JSON::object({{"id", "x3"}, {"source_path", "/pics/x3.jpg"}}),
                         JSON::object({{"source_path", "/pics/no-id.jpg"}, {"reason", "panorama"}}),
                         JSON::object({{"id", "x4"}, {"source_path", "/pics/x4.jpg"}, {"reason", "panorama"}}),
                         JSON::object({{"id", "x5"}, {"source_path", "/pics/x5.jpg"}, {"reason", 3}}),
                     })},
    });
}

// Tiles: a, b, a tile whose id is a number, one without an id, and one of a photo the manifest lacks.
JSON poolLayout()
{
    return JSON::object({{"tiles", JSON::array({JSON::object({{"id", "a"}}), JSON::object({{"id", "b"}}),
                                                JSON::object({{"id", 5}}), JSON::object({{"slot", 3}}),
                                                JSON::object({{"id", "zz"}})})}});
}

// Removed: r1, an entry without its photo, a photo without an id, r3 (a friend's favourite).
JSON::Array removedPhotos()
{
    return {JSON::object({{"id", "r1"}, {"photo", JSON::object({{"id", "r1"}, {"date", "2017-01-01"}})}}),
            JSON::object({{"id", "r2"}}), JSON::object({{"photo", JSON::object({{"date", "2016-01-01"}})}}),
            JSON::object({{"id", "r3"}, {"photo", JSON::object({{"id", "r3"}, {"favorite", true},
                                                                {"source_kind", "upload"}})}})};
}

PoolProject::PlaceNames placeNames()
{
    return {{"a", {"Amsterdam", "Amsterdam, Netherlands"}},
            {"b", {"Amsterdam", "Jordaan, Amsterdam, Netherlands"}},
            {"c", {"Utrecht", "Utrecht, Netherlands"}},
            {"e", {"Paris", "Paris, France"}},
            {"x1", {"Ghent", "Ghent, Belgium"}}};
}

QString ids(const std::vector<PoolItem>& items)
{
    QStringList listed;
    for (const PoolItem& item : items)
        listed.push_back(QString::fromStdString(item.id));
    return listed.join(' ');
}

PoolFilter poolFilterOf(bool favorites, bool friends, bool crops, const char* year, const char* place)
{
    PoolFilter filter;
    filter.favorites = favorites;
    filter.friends = friends;
    filter.crops = crops;
    filter.year = QString::fromUtf8(year);
    filter.place = QString::fromUtf8(place);
    return filter;
}

PoolItem itemOf(const char* id, JSON photo, bool inMosaic = false)
{
    return PoolItem{id, std::move(photo), {}, inMosaic, std::nullopt};
}

}  // namespace

class PhotoPoolTest : public QObject {
    Q_OBJECT
private slots:
    void namesScopesAndSortsByRawValue();
    void labelsWhyAPhotoWasLeftOut();
    void listsAndCountsEveryScope();
    void listsNothingForAManifestWithoutPhotos();
    void filtersByEachCondition();
    void sortsByDateScoreAndMosaicWithIdsBreakingTies();
    void readsTheYearFromTheCaptureYearBeforeTheDate();
    void readsTheLastOfRepeatedMembers();
    void offersYearsPlacesAndFlagCountsForTheFilterMenu();
    void offersAtMostTwentyPlaces();
    void offersLeftOutOnlyWhenNeeded();
    void startsFromThePreferences();
    void storesScopeAndSortAndClearsTheSelectionOnAScopeChange();
};

void PhotoPoolTest::namesScopesAndSortsByRawValue()
{
    const struct {
        PoolScope scope;
        const char* raw;
        const char* label;
    } scopes[] = {{PoolScope::all, "all", "All"},
                  {PoolScope::used, "used", "In the mosaic"},
                  {PoolScope::unused, "unused", "Not in the mosaic"},
                  {PoolScope::removed, "removed", "Removed"},
                  {PoolScope::leftOut, "left_out", "Left out"}};
    QCOMPARE(PoolScope::cases().size(), std::size(scopes));
    for (std::size_t i = 0; i < std::size(scopes); ++i) {
        const auto& s = scopes[i];
        QVERIFY2(PoolScope::cases()[i] == s.scope, s.raw);
        QCOMPARE(s.scope.rawValue(), std::string_view(s.raw));
        QCOMPARE(s.scope.label(), QString(s.label));
        QVERIFY2(PoolScope::fromRawValue(s.raw) == s.scope, s.raw);
    }
    const struct {
        PoolSort sort;
        const char* raw;
        const char* label;
    } sorts[] = {{PoolSort::oldest, "oldest", "Oldest first"},
                 {PoolSort::newest, "newest", "Newest first"},
                 {PoolSort::best, "best", "Best quality first"},
                 {PoolSort::weakest, "weakest", "Lowest quality first"},
                 {PoolSort::mosaicFirst, "mosaic_first", "In the mosaic first"}};
    QCOMPARE(PoolSort::cases().size(), std::size(sorts));
    for (std::size_t i = 0; i < std::size(sorts); ++i) {
        const auto& s = sorts[i];
        QVERIFY2(PoolSort::cases()[i] == s.sort, s.raw);
        QCOMPARE(s.sort.rawValue(), std::string_view(s.raw));
        QCOMPARE(s.sort.label(), QString(s.label));
        QVERIFY2(PoolSort::fromRawValue(s.raw) == s.sort, s.raw);
    }
    // Exact texts only.
    for (const char* other : {"", "All", "leftOut", "left-out", " all", "review", "uploads"})
        QVERIFY2(!PoolScope::fromRawValue(other), other);
    for (const char* other : {"", "Oldest", "mosaicFirst", "newest "})
        QVERIFY2(!PoolSort::fromRawValue(other), other);
}

void PhotoPoolTest::labelsWhyAPhotoWasLeftOut()
{
    const struct {
        const char* code;
        const char* label;
    } cases[] = {{"screenshot", "Screenshot"}, {"burst", "Burst leftover"}, {"panorama", "Panorama"},
                 {"blurred", "Blurred"},       {"", "Blurred"},             {"Screenshot", "Blurred"},
                 {"duplicate", "Blurred"}};
    for (const auto& c : cases)
        QCOMPARE(leftOutReasonLabel(c.code), QString(c.label));
}

void PhotoPoolTest::listsAndCountsEveryScope()
{
    PoolProject project(poolManifest(), poolLayout(), removedPhotos());
    PhotoPool pool(project.session(), project.places());
    const auto mosaic = pool.mosaicIDs();
    QCOMPARE(mosaic, (PhotoPool::MosaicIDs{"a", "b", "zz"}));

    const struct {
        PoolScope scope;
        const char* ids;
        const char* inMosaic;
        std::int64_t count;
    } scopes[] = {
        {PoolScope::all, "a b c d e", "a b", 5},
        {PoolScope::used, "a b", "a b", 2},
        {PoolScope::unused, "c d e", "", 3},
        // The entry without its photo and the photo without an id are counted but not listed.
        {PoolScope::removed, "r1 r3", "", 4},
        // So is the left-out entry without an id.
        {PoolScope::leftOut, "x1 x2 x3 x4 x5", "", 6},
    };
    for (const auto& s : scopes) {
        const auto items = pool.items(s.scope, mosaic);
        QCOMPARE(ids(items), QString(s.ids));
        std::vector<PoolItem> placed;
        std::copy_if(items.begin(), items.end(), std::back_inserter(placed), [](const PoolItem& i) { return i.inMosaic; });
        QCOMPARE(ids(placed), QString(s.inMosaic));
        QCOMPARE(pool.count(s.scope, mosaic), s.count);
    }

    // Photos of the project show their thumbnails, named through the photo-file helper; left-out photos
    // the file they came from, with the reason why they were left out.
    const auto all = pool.items(PoolScope::all, mosaic);
    QCOMPARE(all[0].thumbFile(), std::optional(project.root() / "data" / "thumbs" / "a.jpg"));
    QCOMPARE(all[0].photo, *(*project.session().manifest()["photos"])[0]);
    QVERIFY(!all[0].reason);
    const auto gone = pool.items(PoolScope::removed, mosaic);
    QCOMPARE(gone[1].thumbFile(), std::optional(project.root() / "data" / "thumbs" / "r3.jpg"));
    QCOMPARE(gone[1].photo, *removedPhotos()[3]["photo"]);
    const auto left = pool.items(PoolScope::leftOut, mosaic);
    const struct {
        std::optional<std::filesystem::path> file;
        const char* reason;
    } leftOut[] = {{"/pics/x1.png", "Screenshot"},
                   {std::nullopt, "Burst leftover"},
                   {"/pics/x3.jpg", "Blurred"},
                   {"/pics/x4.jpg", "Panorama"},
                   {"/pics/x5.jpg", "Blurred"}};
    for (std::size_t i = 0; i < std::size(leftOut); ++i) {
        QCOMPARE(left[i].thumbFile(), leftOut[i].file);
        QCOMPARE(left[i].reason, std::optional(QString(leftOut[i].reason)));
        QCOMPARE(left[i].photo, *(*project.session().manifest()["left_out"])[i < 3 ? i : i + 1]);
    }
}

void PhotoPoolTest::listsNothingForAManifestWithoutPhotos()
{
    for (const JSON& photos : {JSON(), JSON("photos"), JSON::object({{"id", "a"}})}) {
        JSON document = JSON::object();
        if (photos.kind() != JSON::Kind::null)
            document.set("photos", photos);
        PoolProject project(document, poolLayout());
        PhotoPool pool(project.session(), project.places());
        const auto mosaic = pool.mosaicIDs();
        for (const PoolScope scope : PoolScope::cases()) {
            QVERIFY2(pool.items(scope, mosaic).empty(), scope.rawValue().data());
            QCOMPARE(pool.count(scope, mosaic), std::int64_t{0});
        }
    }
}

void PhotoPoolTest::filtersByEachCondition()
{
    PoolProject project(poolManifest(), poolLayout(), removedPhotos(), placeNames());
    PhotoPool pool(project.session(), project.places());
    const auto mosaic = pool.mosaicIDs();
    const struct {
        PoolFilter filter;
        const char* all;
        const char* removed;
        const char* leftOut;
    } cases[] = {
        {PoolFilter{}, "a b c d e", "r1 r3", "x1 x2 x3 x4 x5"},
        // "favorite" true, 1, "yes" count; 0 does not.
        {poolFilterOf(true, false, false, "", ""), "a e", "r3", ""},
        // "Upload" is no upload: the comparison is exact.
        {poolFilterOf(false, true, false, "", ""), "b", "r3", ""},
        {poolFilterOf(false, false, true, "", ""), "c", "", ""},
        // b was captured in 2019 although its date starts with 2018.
        {poolFilterOf(false, false, false, "2019", ""), "a b c", "", ""},
        {poolFilterOf(false, false, false, "2018", ""), "", "", ""},
        // A capture year that is text does not count; e's date does.
        {poolFilterOf(false, false, false, "2021", ""), "e", "", ""},
        {poolFilterOf(false, false, false, "2020", ""), "", "", ""},
        {poolFilterOf(false, false, false, "2017", ""), "", "r1", ""},
        // Photos without a known place drop out.
        {poolFilterOf(false, false, false, "", "Amsterdam"), "a b", "", ""},
        {poolFilterOf(false, false, false, "", "Ghent"), "", "", "x1"},
        {poolFilterOf(false, false, false, "", "Amsterdam, Netherlands"), "", "", ""},
        {poolFilterOf(true, false, false, "", "Amsterdam"), "a", "", ""},
        {poolFilterOf(true, true, false, "", ""), "", "r3", ""},
    };
    for (const auto& c : cases) {
        pool.setFilter(c.filter);
        const QString name = QStringLiteral("favorites %1 friends %2 crops %3 year '%4' place '%5'")
                                 .arg(c.filter.favorites).arg(c.filter.friends).arg(c.filter.crops)
                                 .arg(c.filter.year, c.filter.place);
        QCOMPARE(ids(pool.filtered(pool.items(PoolScope::all, mosaic))), QString(c.all));
        QCOMPARE(ids(pool.filtered(pool.items(PoolScope::removed, mosaic))), QString(c.removed));
        QCOMPARE(ids(pool.filtered(pool.items(PoolScope::leftOut, mosaic))), QString(c.leftOut));
        QVERIFY2(c.filter.isActive() == (c.filter != PoolFilter{}), qPrintable(name));
    }
    pool.clearFilters();
    QCOMPARE(pool.filter(), PoolFilter{});
    QVERIFY(!pool.filter().isActive());
}

void PhotoPoolTest::sortsByDateScoreAndMosaicWithIdsBreakingTies()
{
    PoolProject project(poolManifest(), poolLayout());
    PhotoPool pool(project.session(), project.places());
    const auto items = pool.items(PoolScope::all, pool.mosaicIDs());
    const struct {
        PoolSort sort;
        const char* order;
    } cases[] = {
        // d has no date, which sorts first; a and c share a date and go by id.
        {PoolSort::oldest, "d b a c e"},
        // The same pair by id reversed.
        {PoolSort::newest, "e c a b d"},
        // b's score is text, so it counts as none, as d's; equal scores go oldest first.
        {PoolSort::best, "a c e d b"},
        {PoolSort::weakest, "d b c e a"},
        {PoolSort::mosaicFirst, "b a d c e"},
    };
    for (const auto& c : cases) {
        pool.setSort(c.sort);
        QCOMPARE(ids(pool.shown(items)), QString(c.order));
        // The list shown is the items sorted stably by the predicate.
        std::vector<PoolItem> sorted = items;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const PoolItem& x, const PoolItem& y) { return pool.inOrder(x, y); });
        QCOMPARE(ids(sorted), QString(c.order));
        // A strict order: no item goes before itself, nor before one it follows.
        for (const PoolItem& x : items) {
            QVERIFY2(!pool.inOrder(x, x), x.id.c_str());
            for (const PoolItem& y : items)
                QVERIFY2(!(pool.inOrder(x, y) && pool.inOrder(y, x)), (x.id + " " + y.id).c_str());
        }
    }

    // Scores are numbers of any spelling; one that is not a number counts as none.
    pool.setSort(PoolSort::best);
    const PoolItem whole = itemOf("p", JSON::object({{"score", 2}}));
    const PoolItem half = itemOf("q", JSON::object({{"score", 0.5}}));
    const PoolItem none = itemOf("r", JSON::object());
    const PoolItem notANumber = itemOf("s", JSON::object({{"score", std::numeric_limits<double>::quiet_NaN()}}));
    QVERIFY(pool.inOrder(whole, half));
    QVERIFY(pool.inOrder(half, none));
    QVERIFY(pool.inOrder(none, notANumber));  // equal scores of 0, then by id
    QVERIFY(!pool.inOrder(notANumber, none));
    QVERIFY(pool.inOrder(half, notANumber));

    // Nor does the sort change the filter or the list it is given.
    pool.setSort(PoolSort::newest);
    pool.setFilter(poolFilterOf(false, false, false, "2019", ""));
    QCOMPARE(ids(pool.shown(items)), QString("c a b"));
}

void PhotoPoolTest::readsTheYearFromTheCaptureYearBeforeTheDate()
{
    const struct {
        JSON photo;
        const char* year;
    } cases[] = {
        {JSON::object({{"capture_year", 2019}, {"date", "2018-12-31"}}), "2019"},
        {JSON::object({{"capture_year", 2019.0}, {"date", "2018-12-31"}}), "2019"},
        {JSON::object({{"capture_year", 2019.5}, {"date", "2018-12-31"}}), "2018"},
        {JSON::object({{"capture_year", "2019"}, {"date", "2018-12-31"}}), "2018"},
        {JSON::object({{"capture_year", JSON()}, {"date", "2018-12-31"}}), "2018"},
        {JSON::object({{"date", "2018-12-31T10:00:00"}}), "2018"},
        {JSON::object({{"date", "20"}}), "20"},
        {JSON::object({{"date", ""}}), ""},
        {JSON::object({{"date", 2018}}), ""},
        {JSON::object(), ""},
        // Characters as the user sees them, not bytes or UTF-16 units.
        {JSON::object({{"date", "2e\xCC\x81xyz"}}), "2e\xCC\x81xy"},
        {JSON::object({{"date", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80-1"}}), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80-1"},
    };
    for (const auto& c : cases)
        QCOMPARE(itemOf("p", c.photo).year(), QString::fromUtf8(c.year));
}

void PhotoPoolTest::readsTheLastOfRepeatedMembers()
{
    // Pairs with the same key: the last counts, as for any lookup of a member.
    const PoolItem item = itemOf("p", JSON::parse(R"({"favorite": true, "date": "2019-01-01", "score": 0.9,
        "source_kind": "upload", "crop_needs_review": true, "capture_year": 2019, "favorite": false,
        "date": "2020-02-02", "score": "high", "source_kind": "library", "crop_needs_review": 0,
        "capture_year": null})"));
    QVERIFY(!item.isFavorite());
    QCOMPARE(item.date(), std::string("2020-02-02"));
    QCOMPARE(item.score(), 0.0);
    QVERIFY(!item.isUpload());
    QVERIFY(!item.cropNeedsReview());
    QCOMPARE(item.year(), QString("2020"));
    const PoolItem again = itemOf("q", JSON::parse(R"({"favorite": 0, "favorite": [1], "score": 1, "score": 2.5,
        "source_kind": 1, "source_kind": "upload", "date": 1, "date": "1999-12-31"})"));
    QVERIFY(again.isFavorite());
    QCOMPARE(again.score(), 2.5);
    QVERIFY(again.isUpload());
    QCOMPARE(again.date(), std::string("1999-12-31"));
    // A record that is no object has none of them.
    const PoolItem none = itemOf("r", JSON::array({"favorite", true}));
    QVERIFY(!none.isFavorite() && none.date().empty() && none.year().isEmpty());
}

void PhotoPoolTest::offersYearsPlacesAndFlagCountsForTheFilterMenu()
{
    PoolProject project(poolManifest(), poolLayout(), removedPhotos(), placeNames());
    PhotoPool pool(project.session(), project.places());
    // The choices come from the scope's whole list, whatever the filter.
    pool.setFilter(poolFilterOf(true, false, false, "2021", "Paris"));
    const auto items = pool.items(PoolScope::all, pool.mosaicIDs());
    using Choice = PhotoPool::Choice;
    QCOMPARE(PhotoPool::yearChoices(items), (std::vector<Choice>{{"2021", 1}, {"2019", 3}}));
    QCOMPARE(pool.placeChoices(items), (std::vector<Choice>{{"Amsterdam", 2}, {"Paris", 1}, {"Utrecht", 1}}));
    QCOMPARE(PhotoPool::flagCounts(items), (PhotoPool::FlagCounts{2, 1, 1}));

    const auto gone = pool.items(PoolScope::removed, pool.mosaicIDs());
    QCOMPARE(PhotoPool::yearChoices(gone), (std::vector<Choice>{{"2017", 1}}));
    QVERIFY(pool.placeChoices(gone).empty());
    QCOMPARE(PhotoPool::flagCounts(gone), (PhotoPool::FlagCounts{1, 1, 0}));
}

void PhotoPoolTest::offersAtMostTwentyPlaces()
{
    // 25 photos in 24 places: "P24" twice, the others once.
    JSON::Array photos;
    PoolProject::PlaceNames names;
    for (int i = 0; i < 25; ++i) {
        const std::string id = "p" + std::to_string(i);
        photos.push_back(JSON::object({{"id", id}}));
        const std::string place = i == 0 ? "P24" : QStringLiteral("P%1").arg(i, 2, 10, QChar('0')).toStdString();
        names[id] = {place, place + ", somewhere"};
    }
    PoolProject project(JSON::object({{"photos", JSON(std::move(photos))}}), poolLayout(), {}, names);
    PhotoPool pool(project.session(), project.places());
    const auto choices = pool.placeChoices(pool.items(PoolScope::all, pool.mosaicIDs()));
    QCOMPARE(choices.size(), PhotoPool::placeChoiceLimit);
    QCOMPARE(choices.front(), (PhotoPool::Choice{"P24", 2}));
    QCOMPARE(choices[1], (PhotoPool::Choice{"P01", 1}));
    QCOMPARE(choices.back(), (PhotoPool::Choice{"P19", 1}));
}

void PhotoPoolTest::offersLeftOutOnlyWhenNeeded()
{
    const std::vector<PoolScope> four{PoolScope::all, PoolScope::used, PoolScope::unused, PoolScope::removed};
    std::vector<PoolScope> five = four;
    five.push_back(PoolScope::leftOut);
    {
        PoolProject project(poolManifest(), poolLayout());
        QVERIFY(PhotoPool(project.session(), project.places()).offeredScopes() == five);
    }
    JSON nothingLeftOut = poolManifest();
    nothingLeftOut.set("left_out", JSON::array());
    {
        PoolProject project(nothingLeftOut, poolLayout());
        PhotoPool pool(project.session(), project.places());
        QVERIFY(pool.offeredScopes() == four);
        // A stored Left out stays selectable.
        setStudioPref("studio.collectionFilter", "left_out");
        PhotoPool stored(project.session(), project.places());
        QVERIFY(stored.scope() == PoolScope::leftOut);
        QVERIFY(stored.offeredScopes() == five);
        QVERIFY(stored.items(PoolScope::leftOut, stored.mosaicIDs()).empty());
    }
}

void PhotoPoolTest::startsFromThePreferences()
{
    PoolFilter crops;
    crops.crops = true;
    PoolFilter friends;
    friends.friends = true;
    const struct {
        std::optional<const char*> stored;
        PoolScope scope;
        PoolFilter filter;
    } scopes[] = {
        {std::nullopt, PoolScope::all, PoolFilter{}},   {"all", PoolScope::all, PoolFilter{}},
        {"used", PoolScope::used, PoolFilter{}},         {"unused", PoolScope::unused, PoolFilter{}},
        {"removed", PoolScope::removed, PoolFilter{}},   {"left_out", PoolScope::leftOut, PoolFilter{}},
        {"review", PoolScope::all, crops},               {"uploads", PoolScope::all, friends},
        {"Uploads", PoolScope::all, PoolFilter{}},       {"", PoolScope::all, PoolFilter{}},
        {"leftOut", PoolScope::all, PoolFilter{}},
    };
    for (const auto& s : scopes) {
        testing::TemporaryHome home;
        if (s.stored)
            setStudioPref("studio.collectionFilter", *s.stored);
        const auto [scope, filter] = PhotoPool::initialScopeAndFilter();
        QVERIFY2(scope == s.scope, s.stored.value_or("none"));
        QVERIFY2(filter == s.filter, s.stored.value_or("none"));
    }
    const struct {
        std::optional<const char*> stored;
        PoolSort sort;
    } sorts[] = {{std::nullopt, PoolSort::oldest}, {"newest", PoolSort::newest},      {"best", PoolSort::best},
                 {"weakest", PoolSort::weakest},   {"mosaic_first", PoolSort::mosaicFirst},
                 {"oldest", PoolSort::oldest},     {"Newest", PoolSort::oldest},      {"mosaicFirst", PoolSort::oldest},
                 {"", PoolSort::oldest}};
    for (const auto& s : sorts) {
        testing::TemporaryHome home;
        if (s.stored)
            setStudioPref("studio.collectionSort", *s.stored);
        QVERIFY2(PhotoPool::initialSort() == s.sort, s.stored.value_or("none"));
    }

    // A new pool starts from them.
    PoolProject project(poolManifest(), poolLayout());
    setStudioPref("studio.collectionFilter", "uploads");
    setStudioPref("studio.collectionSort", "best");
    PhotoPool pool(project.session(), project.places());
    QVERIFY(pool.scope() == PoolScope::all);
    QCOMPARE(pool.filter(), friends);
    QVERIFY(pool.sort() == PoolSort::best);
    QVERIFY(!pool.anchor());
}

void PhotoPoolTest::storesScopeAndSortAndClearsTheSelectionOnAScopeChange()
{
    PoolProject project(poolManifest(), poolLayout());
    StudioSession& session = project.session();
    PhotoPool pool(project.session(), project.places());
    QSignalSpy changes(&pool, &PhotoPool::changed);
    const auto select = [&] {
        session.setSelection({"a", "c"});
        session.setSelectedSlot(1);
        pool.setAnchor("c");
        changes.clear();
    };
    PoolFilter favorites;
    favorites.favorites = true;
    pool.setFilter(favorites);
    pool.setSort(PoolSort::newest);

    // The same scope again changes nothing.
    select();
    pool.setScope(PoolScope::all);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(session.selection(), (StudioSession::PhotoIDs{"a", "c"}));
    QVERIFY(!studioPref("studio.collectionFilter"));

    // Another scope is stored, clears the selection, the focus and the anchor, and keeps filter and sort.
    pool.setScope(PoolScope::removed);
    QCOMPARE(studioPref("studio.collectionFilter"), std::optional<QString>("removed"));
    QVERIFY(session.selection().empty());
    QVERIFY(!session.selectedSlot());
    QVERIFY(!session.reviewingID());
    QVERIFY(!pool.anchor());
    QVERIFY(pool.scope() == PoolScope::removed);
    QCOMPARE(pool.filter(), favorites);
    QVERIFY(pool.sort() == PoolSort::newest);
    QVERIFY(!changes.isEmpty());

    select();
    pool.setScope(PoolScope::leftOut);
    QCOMPARE(studioPref("studio.collectionFilter"), std::optional<QString>("left_out"));
    QVERIFY(session.selection().empty());

    // A sort is stored and clears nothing; a filter is never stored.
    select();
    pool.setSort(PoolSort::mosaicFirst);
    QCOMPARE(studioPref("studio.collectionSort"), std::optional<QString>("mosaic_first"));
    QCOMPARE(session.selection(), (StudioSession::PhotoIDs{"a", "c"}));
    QCOMPARE(pool.anchor(), std::optional<std::string>("c"));
    pool.setFilter(poolFilterOf(false, true, false, "2019", "Amsterdam"));
    pool.clearFilters();
    QCOMPARE(studioPref("studio.collectionFilter"), std::optional<QString>("left_out"));
    QCOMPARE(changes.size(), 3);
}

RIRAZOVAR_QT_TEST(PhotoPoolTest)

}  // namespace rirazovar

#include "photo_pool_test.moc"
