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
using Highlight = PhotosLibraryFixture::Highlight;
using Event = PhotosLibrary::Event;

constexpr std::int64_t trip = 3;
constexpr std::int64_t day = 0;

TEST(PhotosEvents, TitlesStopAtTheSeparatorAndFallBackToTheStartDay)
{
    const struct {
        std::optional<std::string> title;
        std::optional<double> start;
        const char* expected;
    } cases[] = {
        {"Paris\xEF\xA3\xBFLyon", 600000000.0, "Paris"},
        {"\xEF\xA3\xBF\xEF\xA3\xBF Rome \xEF\xA3\xBF" "Naples", 600000000.0, "Rome"},
        {"  Summer  ", 600000000.0, "Summer"},
        {"   ", 600000000.0, "2020-01-06"},
        {std::nullopt, 600000000.0, "2020-01-06"},
        {"   ", std::nullopt, ""},
        // Only separators: nothing splits off, so the text stays as it is.
        {"\xEF\xA3\xBF", 600000000.0, "\xEF\xA3\xBF"},
    };
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    for (const auto& c : cases) {
        const auto key = fixture.add(Highlight{.kind = day, .title = c.title, .start = c.start});
        fixture.add(Asset{.highlight = key});
    }
    const auto events = PhotosLibrary::open(fixture.write(folder.path())).highlightEvents();
    ASSERT_EQ(events.size(), std::size(cases));
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].title, cases[i].expected) << i;
}

TEST(PhotosEvents, HighlightsBecomeTripsAndDaysWithVisibleCountsAndKeyPhotos)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    const auto hiddenTrip = fixture.add(Highlight{.kind = trip, .title = "Hidden"});
    const auto italy = fixture.add(Highlight{.kind = trip, .title = "Italy", .subtitle = "  Rome & Naples ",
                                             .start = 600000000.0, .end = 600500000.0, .visibility = 3,
                                             .dayGroupKeyAsset = 3});
    const auto monday = fixture.add(Highlight{.kind = day, .title = "Monday", .start = 600000000.0,
                                              .end = std::nullopt, .visibility = 3, .keyAsset = 2});
    const auto tuesday = fixture.add(Highlight{.kind = day, .title = "Tuesday", .start = 600086400.0});
    const auto month = fixture.add(Highlight{.kind = 1, .title = "Month"});
    fixture.add(Asset{.hidden = true, .dayGroupHighlight = hiddenTrip});                              // 1
    fixture.add(Asset{.created = 600000100.0, .trashed = true, .highlight = monday});                 // 2
    fixture.add(Asset{.created = 600000200.0, .hidden = true, .dayGroupHighlight = italy});           // 3
    fixture.add(Asset{.created = 600000300.0, .highlight = monday, .dayGroupHighlight = italy});      // 4
    fixture.add(Asset{.created = 600086500.0, .highlight = tuesday, .dayGroupHighlight = italy});     // 5
    fixture.add(Asset{.created = 600086450.0, .highlight = tuesday});                                 // 6
    fixture.add(Asset{.created = 600086460.0, .kind = 1, .highlight = tuesday});                      // 7, a video
    fixture.add(Asset{.highlight = month});
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));
    const auto events = library.highlightEvents();

    // Only highlights with a visible photo, of the two kinds read, in database order.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].uuid, PhotosLibraryFixture::highlightUUID(italy));
    EXPECT_EQ(events[1].uuid, PhotosLibraryFixture::highlightUUID(monday));
    EXPECT_EQ(events[2].uuid, PhotosLibraryFixture::highlightUUID(tuesday));

    const Event& italyEvent = events[0];
    EXPECT_EQ(italyEvent.scope, "trip");
    EXPECT_EQ(italyEvent.place, "Rome & Naples");
    EXPECT_EQ(italyEvent.count, 2);
    EXPECT_EQ(italyEvent.keyAssetUUID, PhotosLibraryFixture::assetUUID(3)) << "a hidden key photo still stands for its trip";
    EXPECT_FALSE(italyEvent.featured) << "trips are never featured";
    EXPECT_EQ(italyEvent.firstDate, "2020-01-06T10:40:00+00:00");
    EXPECT_EQ(italyEvent.lastDate, "2020-01-12T05:33:20+00:00");

    EXPECT_EQ(events[1].scope, "day");
    EXPECT_EQ(events[1].count, 1);
    EXPECT_EQ(events[1].keyAssetUUID, PhotosLibraryFixture::assetUUID(2)) << "a trashed key photo still stands for its day";
    EXPECT_TRUE(events[1].featured);
    EXPECT_EQ(events[1].lastDate, std::nullopt);

    // Without a chosen key photo: the earliest visible photo.
    EXPECT_EQ(events[2].count, 2);
    EXPECT_EQ(events[2].keyAssetUUID, PhotosLibraryFixture::assetUUID(6));
    EXPECT_FALSE(events[2].featured);
}

TEST(PhotosEvents, KeyPhotosFallBackToTheEarliestPhotoWithoutKeyColumns)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    const auto monday = fixture.add(Highlight{.kind = day, .keyAsset = 2});
    fixture.add(Asset{.created = 600000200.0, .highlight = monday});
    fixture.add(Asset{.created = 600000100.0, .highlight = monday});
    fixture.add(Asset{.created = 600000300.0, .highlight = monday});
    fixture.omitted = {"ZPHOTOSHIGHLIGHT.ZKEYASSETPRIVATE", "ZPHOTOSHIGHLIGHT.ZDAYGROUPKEYASSETPRIVATE"};
    const auto events = PhotosLibrary::open(fixture.write(folder.path())).highlightEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].keyAssetUUID, PhotosLibraryFixture::assetUUID(2));
    EXPECT_EQ(events[0].count, 3);
}

TEST(PhotosEvents, GivenMapsReplaceTheDatabaseCounts)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    const auto italy = fixture.add(Highlight{.kind = trip, .dayGroupKeyAsset = 1});
    const auto monday = fixture.add(Highlight{.kind = day, .keyAsset = 7});
    fixture.add(Asset{.dayGroupHighlight = italy});
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));
    // The known photo answers for key 1; key 7 is no photo, so the fallback of the key photos map counts.
    const auto events = library.highlightEvents(PhotosLibrary::KeyCounts{{italy, 40}},
                                                PhotosLibrary::KeyCounts{{monday, 5}},
                                                PhotosLibrary::KeyUUIDs{{monday, "fallback"}},
                                                PhotosLibrary::KeyUUIDs{{1, "known"}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].count, 40);
    EXPECT_EQ(events[0].keyAssetUUID, "known");
    EXPECT_EQ(events[1].count, 5);
    EXPECT_EQ(events[1].keyAssetUUID, "fallback");
}

TEST(PhotosEvents, LibrariesWithoutTripColumnsKeepNoEvents)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    fixture.add(Asset{});
    fixture.omitted = {"ZASSET.ZDAYGROUPHIGHLIGHTBEINGASSETS"};
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));
    EXPECT_EQ(testing::engineErrorOf([&] { (void)library.events(30, 150); }),
              "This version of Photos keeps no trips or days the app can read.");
}

TEST(PhotosEvents, SelectionKeepsLargeTripsAndDaysInDisplayOrder)
{
    const auto event = [](std::string uuid, std::string scope, std::int64_t count, std::optional<double> start,
                          bool featured = false) {
        Event made;
        made.uuid = std::move(uuid);
        made.scope = std::move(scope);
        made.count = count;
        made.start = start;
        made.featured = featured;
        return made;
    };
    const std::vector<Event> events{
        event("day 149", "day", 149, 1.0),
        event("trip 29", "trip", 29, 1.0),
        event("featured day 29", "day", 29, 1.0, true),
        event("trip 30", "trip", 30, 1.0),
        event("day 150", "day", 150, 1.0),
        event("featured day 30", "day", 30, 1.0, true),
        event("early trip 80", "trip", 80, 100.0),
        event("trip 80 without start", "trip", 80, std::nullopt),
        event("late trip 80", "trip", 80, 200.0),
        event("featured trip 29", "trip", 29, 1.0, true),
        event("big day", "day", 900, 1.0),
    };
    std::vector<std::string> order;
    for (const auto& kept : PhotosLibrary::selectEvents(events, 30, 150))
        order.push_back(kept.uuid);
    // Trips first whatever the counts; larger first; equal counts by later start, no start last.
    EXPECT_EQ(order, (std::vector<std::string>{"late trip 80", "early trip 80", "trip 80 without start", "trip 30",
                                               "big day", "day 150", "featured day 30"}));
}

TEST(PhotosEvents, EventsOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(folder.path()));
    const auto events = library.highlightEvents();
    std::int64_t photos = 0;
    for (const auto& event : events) {
        EXPECT_EQ(event.scope, "day") << event.uuid;  // this library has no trips
        photos += event.count;
    }
    EXPECT_EQ(photos, 13);  // every visible photo lies in one day
    const auto found = std::find_if(events.begin(), events.end(), [](const Event& event) {
        return event.uuid == "05B45FFC-F5CB-4667-9402-A47ECB35A636";
    });
    ASSERT_NE(found, events.end());
    EXPECT_EQ(found->title, "Apr 16, 2020");
    EXPECT_EQ(found->count, 2);
    EXPECT_TRUE(found->featured);
    EXPECT_EQ(found->keyAssetUUID, "4D521201-92AC-43E5-8F7C-59BC41C37A96");
    // Two featured days have at least two photos.
    EXPECT_EQ(PhotosLibrary::selectEvents(events, 2, 150).size(), 2u);
}

}  // namespace
}  // namespace rirazovar
