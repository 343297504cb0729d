#include <sqlite3.h>

#include <gtest/gtest.h>

#include "engine/photos/photos_library.h"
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

SQLiteRow row(std::initializer_list<std::pair<const std::string, SQLiteValue>> values)
{
    SQLiteRow made;
    made.values = values;
    return made;
}

// The record of every photo, keyed by id.
std::map<std::string, JSON> recordsByID(const std::vector<JSON>& records)
{
    std::map<std::string, JSON> byID;
    for (const auto& record : records)
        byID.emplace(*record["id"]->asString(), record);
    return byID;
}

std::string text(const std::optional<JSON>& value)
{
    return value ? value->pythonCanonicalText() : "(absent)";
}

TEST(PhotoRecords, DateTextsTruncateMicrosecondsAndCarryTheOffset)
{
    const struct {
        double seconds;
        std::int64_t offset;
        const char* text;
    } cases[] = {
        {0, 0, "2001-01-01T00:00:00+00:00"},
        {0.5, 0, "2001-01-01T00:00:00.500000+00:00"},
        {-0.25, 0, "2000-12-31T23:59:59.750000+00:00"},
        {0, -18000, "2000-12-31T19:00:00-05:00"},
        {0, 19800, "2001-01-01T05:30:00+05:30"},
        {559856149.063, 0, "2018-09-28T19:35:49.062999+00:00"},  // .063 is stored just below
        {600000000.0000004, 0, "2020-01-06T10:40:00+00:00"},
        {600000000, -14400, "2020-01-06T06:40:00-04:00"},
        {-86400.5, 3600, "2000-12-31T00:59:59.500000+01:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotosLibrary::isoDate(c.seconds, c.offset), c.text) << c.seconds << " " << c.offset;
    // Times no library holds still give a text.
    EXPECT_FALSE(PhotosLibrary::isoDate(123456789012345.0, 0).empty());
    EXPECT_FALSE(PhotosLibrary::isoDate(std::numeric_limits<double>::infinity(), 0).empty());
}

TEST(PhotoRecords, LeftOutReasonsInTheirOrder)
{
    const struct {
        const char* name;
        SQLiteRow row;
        bool favorite;
        std::optional<std::string> reason;
    } cases[] = {
        {"favourite screenshot", row({{"screenshot", SQLiteValue::integer(1)}}), true, std::nullopt},
        {"screenshot", row({{"screenshot", SQLiteValue::integer(1)}, {"blur", SQLiteValue::real(0.1)}}), false, "screenshot"},
        {"panorama", row({{"kind_subtype", SQLiteValue::integer(1)}, {"burst_pick", SQLiteValue::integer(2)}}), false, "panorama"},
        {"burst", row({{"burst_pick", SQLiteValue::integer(2)}}), false, "burst"},
        {"blur at the floor", row({{"blur", SQLiteValue::real(0.3)}}), false, std::nullopt},
        {"blur below the floor", row({{"blur", SQLiteValue::real(0.29)}}), false, "blurred"},
        {"nothing known", row({}), false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotosLibrary::leftOutReason(c.row, c.favorite), c.reason) << c.name;
}

TEST(PhotoRecords, FaceBoxesWriteEdgesAsWholeNumbers)
{
    const struct {
        const char* name;
        SQLiteRow row;
        std::optional<std::int64_t> width, height;
        const char* box;
    } cases[] = {
        {"centre", row({{"cx", SQLiteValue::real(0.5)}, {"cy", SQLiteValue::real(0.5)}, {"face_size", SQLiteValue::real(0.25)}}),
         400, 400, "[0.375, 0.375, 0.625, 0.625]"},
        {"left and top edge",
         row({{"cx", SQLiteValue::real(0.05)}, {"cy", SQLiteValue::real(0.95)}, {"face_size", SQLiteValue::real(0.25)}}),
         400, 400, "[0, 0, 0.175, 0.17500000000000004]"},
        {"right and bottom edge",
         row({{"cx", SQLiteValue::real(0.95)}, {"cy", SQLiteValue::real(0.05)}, {"face_size", SQLiteValue::real(0.25)}}),
         400, 400, "[0.825, 0.825, 1, 1]"},
        {"source size wins",
         row({{"cx", SQLiteValue::real(0.5)}, {"cy", SQLiteValue::real(0.5)}, {"face_size", SQLiteValue::real(0.2)},
              {"face_width", SQLiteValue::integer(200)}, {"face_height", SQLiteValue::integer(100)}}),
         400, 400, "[0.4, 0.3, 0.6, 0.7]"},
        {"no size", row({{"cx", SQLiteValue::real(0.5)}, {"cy", SQLiteValue::real(0.5)}, {"face_size", SQLiteValue::real(0.0)}}),
         400, 400, nullptr},
        {"no face", row({}), 400, 400, nullptr},
        {"no photo size", row({{"cx", SQLiteValue::real(0.5)}, {"cy", SQLiteValue::real(0.5)}, {"face_size", SQLiteValue::real(0.2)}}),
         std::nullopt, 400, nullptr},
    };
    for (const auto& c : cases) {
        const auto box = PhotosLibrary::faceBox(c.row, c.width, c.height);
        EXPECT_EQ(box ? box->pythonCanonicalText() : "none", c.box ? c.box : "none") << c.name;
    }
}

TEST(PhotoRecords, SaliencyBoxesFlipToTheTopLeftAndClip)
{
    const auto boxes = PhotosLibrary::saliencyBoxes(testing::saliencyArchive({
        {0.0, 0.5, 0.5, 0.5},   // top-left quarter
        {0.75, -0.25, 0.5, 0.5}, // clipped at the right and bottom
        {0.2, 0.2, 0.0, 0.5},   // no width: dropped
        {0.2, 0.2, 1.5, 0.5},   // too wide: dropped
        {1.0, 0.2, 0.5, 0.5},   // nothing left after clipping: dropped
    }));
    ASSERT_TRUE(boxes.has_value());
    const std::vector<std::array<double, 4>> expected = {{0.0, 0.0, 0.5, 0.5}, {0.75, 0.75, 1.0, 1.0}};
    EXPECT_EQ(*boxes, expected);

    // Anything but an array of values is refused as a whole, as secure decoding refuses it.
    testing::KeyedArchiveBuilder builder;
    const auto stranger = builder.object("NSDate", {{"NS.time", plist_new_real(1.0)}});
    EXPECT_FALSE(PhotosLibrary::saliencyBoxes(builder.archive(builder.array({stranger}))).has_value());
    EXPECT_FALSE(PhotosLibrary::saliencyBoxes(testing::PlaceArchive{}.bytes()).has_value());
    EXPECT_FALSE(PhotosLibrary::saliencyBoxes(std::vector<std::uint8_t>{1, 2, 3}).has_value());
}

TEST(PhotoRecords, JudgedScoresRoundToThreePlaces)
{
    const struct {
        const char* record;
        const char* score;
        bool judged;
    } cases[] = {
        {R"({"score": 4.62, "blur": 0.9, "aesthetic": 0.35, "eyes_open": true, "frontal": true})", "6.67", true},
        {R"({"score": 4.62})", "4.62", false},
        {R"({"score": 1.0, "eyes_open": false})", "0.0", true},
        {R"({"score": 0.0, "frontal": true})", "0.3", true},
        {R"({"score": 0.0, "exposure_apple": 0.9, "frontal": false})", "0.0", false},
        {R"({"blur": "0.9"})", "(absent)", false},
    };
    for (const auto& c : cases) {
        const JSON record = PhotosLibrary::judged(JSON::parse(c.record));
        EXPECT_EQ(text(record["score"]), c.score) << c.record;
        EXPECT_EQ(record["judged"].has_value(), c.judged) << c.record;
    }
    const JSON together = PhotosLibrary::markTogether(JSON::parse(R"({"score": 1.25})"), true, 0.5);
    EXPECT_EQ(together.pythonCanonicalText(), R"({"score": 1.75, "together": true})");
    EXPECT_EQ(PhotosLibrary::markTogether(JSON::parse(R"({"score": 1})"), false, 0.0).pythonCanonicalText(),
              R"({"score": 1, "together": false})");
}

TEST(PhotoRecords, ColumnListFollowsTheQualityFlags)
{
    TemporaryFolder full;
    PhotosLibraryFixture fixture;
    fixture.add(Asset{});
    const auto all = PhotosLibrary::open(fixture.write(full.path()));
    EXPECT_EQ(all.assetColumns().substr(287),
              ",a.ZOVERALLAESTHETICSCORE aesthetic,a.ZISDETECTEDSCREENSHOT screenshot,a.ZAVALANCHEPICKTYPE burst_pick,"
              "a.ZKINDSUBTYPE kind_subtype,m.ZBLURRINESSSCORE blur,m.ZEXPOSURESCORE exposure_apple,"
              "f.ZBLURSCORE face_blur,f.ZISLEFTEYECLOSED left_closed,f.ZISRIGHTEYECLOSED right_closed,"
              "f.ZPOSEYAW yaw,f.ZHASSMILE smile,x.ZOBJECTSALIENCYRECTSDATA saliency");

    TemporaryFolder bare;
    fixture.omitted = {"ZASSET.ZOVERALLAESTHETICSCORE", "ZASSET.ZISDETECTEDSCREENSHOT", "ZASSET.ZAVALANCHEPICKTYPE",
                       "ZASSET.ZKINDSUBTYPE", "ZMEDIAANALYSISASSETATTRIBUTES", "ZDETECTEDFACE.ZBLURSCORE",
                       "ZDETECTEDFACE.ZISLEFTEYECLOSED", "ZDETECTEDFACE.ZPOSEYAW", "ZDETECTEDFACE.ZHASSMILE",
                       "ZADDITIONALASSETATTRIBUTES"};
    const auto library = PhotosLibrary::open(fixture.write(bare.path()));
    EXPECT_EQ(library.assetColumns().size(), 287u);
    EXPECT_TRUE(library.assetColumns().ends_with("\nf.ZSOURCEWIDTH face_width,f.ZSOURCEHEIGHT face_height"));
    // Without any optional column the queries still run.
    EXPECT_EQ(library.dateRangeCatalog(0, 700000000, "All").records.size(), 1u);
}

TEST(PhotoRecords, FoldsFaceRowsIntoOneRecordPerPhoto)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    const auto person = fixture.add(PhotosLibraryFixture::Person{});
    const auto group = fixture.add(Asset{.width = 400, .height = 200, .created = 600000000.5, .favorite = true,
                                         .aesthetic = 0.35, .blur = 0.9, .exposure = 0.8});
    // Three faces assigned to a person, one that is not (it is left out of the join).
    fixture.add(Face{.asset = group, .person = person, .centerX = 0.5, .centerY = 0.5, .size = 0.1, .quality = 0.62,
                     .blurScore = 0.2, .leftEyeClosed = 1, .rightEyeClosed = 0, .yaw = 0.45, .smile = 0});
    fixture.add(Face{.asset = group, .person = std::nullopt, .quality = 0.99, .blurScore = 0.95});
    fixture.add(Face{.asset = group, .person = person, .centerX = 0.25, .centerY = 0.75, .size = 0.1, .quality = 0.1,
                     .blurScore = 0.7, .leftEyeClosed = 0, .rightEyeClosed = 0, .yaw = -0.9, .smile = 1});
    fixture.add(Face{.asset = group, .person = person, .centerX = 0.75, .centerY = 0.25, .size = 0.1, .quality = 0.1,
                     .sourceWidth = 300, .sourceHeight = 200, .blurScore = 0.4});
    const auto plain = fixture.add(Asset{.created = 600000100.0});
    const auto favourite = fixture.add(Asset{.created = 600000200.0, .favorite = true});
    const auto closed = fixture.add(Asset{.created = 600000300.0});
    fixture.add(Face{.asset = closed, .person = person, .quality = 0.5, .leftEyeClosed = 1, .rightEyeClosed = 1});
    const auto live = fixture.add(Asset{.directory = "2019/10", .created = 600000400.0, .kindSubtype = 2});
    fixture.add(Asset{.created = 600000500.0, .trashed = true});
    fixture.add(Asset{.created = 600000600.0, .hidden = true});
    fixture.add(Asset{.created = 600000700.0, .kind = 1});
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));
    const auto catalog = library.dateRangeCatalog(600000000.0, 600000000.0, "A day");
    EXPECT_EQ(catalog.name, "A day");
    ASSERT_EQ(catalog.records.size(), 5u);  // trashed, hidden and videos are never listed
    auto byID = recordsByID(catalog.records);
    const auto& assets = fixture.assets();

    const JSON& record = byID.at(assets[group - 1].uuid);
    EXPECT_EQ(record.keys(), (std::vector<std::string>{"id", "date", "favorite", "filename", "source_path", "source_kind",
                                                       "source_width", "source_height", "edited", "faces", "score",
                                                       "blur", "exposure_apple", "aesthetic", "face_aspect",
                                                       "face_blur", "eyes_open", "frontal", "smile", "judged"}))
        << record.pythonFileText();
    EXPECT_EQ(text(record["date"]), "\"2020-01-06T10:40:00.500000+00:00\"");
    EXPECT_EQ(text(record["favorite"]), "true");
    EXPECT_EQ(text(record["filename"]), "\"" + assets[group - 1].uuid + ".jpeg\"");
    EXPECT_EQ(*record["source_path"]->asString(),
              (library.url() / "resources/derivatives" / assets[group - 1].uuid.substr(0, 1) /
               (assets[group - 1].uuid + "_1_105_c.jpeg"))
                  .string());
    EXPECT_EQ(text(record["source_kind"]), "\"preview\"");
    EXPECT_EQ(text(record["source_width"]), "400");
    EXPECT_EQ(text(record["source_height"]), "200");
    EXPECT_EQ(text(record["edited"]), "false");
    EXPECT_EQ(text(record["faces"]), "[[0.45, 0.4, 0.55, 0.6], [0.2, 0.15, 0.3, 0.35], [0.7, 0.675, 0.8, 0.825]]");
    EXPECT_EQ(text(record["face_aspect"]), "1.5");  // from the last face, detected on a 300 × 200 image
    EXPECT_EQ(text(record["face_blur"]), "0.7");    // the largest of the assigned faces
    EXPECT_EQ(text(record["eyes_open"]), "true");
    EXPECT_EQ(text(record["frontal"]), "true");     // a yaw of exactly 0.45 counts
    EXPECT_EQ(text(record["smile"]), "true");
    EXPECT_EQ(text(record["blur"]), "0.9");
    EXPECT_EQ(text(record["exposure_apple"]), "0.8");
    // 4.0 + 0.62 (first face) + 0.9 + 0.35 + 0.7 + 0.5 (eyes) + 0.3 (frontal)
    EXPECT_EQ(text(record["score"]), "7.37");
    EXPECT_EQ(text(record["judged"]), "true");

    EXPECT_EQ(byID.at(assets[plain - 1].uuid).pythonCanonicalText().find("\"judged\""), std::string::npos);
    EXPECT_EQ(text(byID.at(assets[plain - 1].uuid)["faces"]), "[]");
    EXPECT_EQ(text(byID.at(assets[plain - 1].uuid)["score"]), "0.0");
    EXPECT_EQ(text(byID.at(assets[favourite - 1].uuid)["score"]), "4.0");
    EXPECT_EQ(byID.at(assets[plain - 1].uuid).keys().size(), 11u);
    EXPECT_EQ(text(byID.at(assets[closed - 1].uuid)["eyes_open"]), "false");
    EXPECT_EQ(text(byID.at(assets[closed - 1].uuid)["score"]), "-0.5");  // 0.5 face quality − 1.0
    EXPECT_EQ(text(byID.at(assets[live - 1].uuid)["live"]), "true");
    EXPECT_EQ(text(byID.at(assets[live - 1].uuid)["directory"]), "\"2019/10\"");

    // Records come in order of capture.
    EXPECT_EQ(*catalog.records.front()["id"]->asString(), assets[group - 1].uuid);
}

TEST(PhotoRecords, SourceFilesAreThePreviewOrAnUneditedOriginalInsideTheLibrary)
{
    const struct {
        const char* name;
        Asset asset;
        const char* source;  // relative to the library; nullptr for none
        const char* kind;
    } cases[] = {
        {"preview", {.uuid = "AAAAAAAA-0000-4000-8000-000000000001"},
         "resources/derivatives/A/AAAAAAAA-0000-4000-8000-000000000001_1_105_c.jpeg", "preview"},
        {"master preview", {.uuid = "BBBBBBBB-0000-4000-8000-000000000002", .preview = false, .masterPreview = true},
         "resources/derivatives/masters/B/BBBBBBBB-0000-4000-8000-000000000002_4_5005_c.jpeg", "preview"},
        {"unedited original", {.uuid = "CCCCCCCC-0000-4000-8000-000000000003", .preview = false},
         "originals/C/CCCCCCCC-0000-4000-8000-000000000003.jpeg", "local-original"},
        {"edited without preview", {.uuid = "DDDDDDDD-0000-4000-8000-000000000004", .adjustments = 1, .preview = false},
         nullptr, "local-original"},
        {"original missing", {.uuid = "EEEEEEEE-0000-4000-8000-000000000005", .preview = false, .original = false},
         nullptr, "local-original"},
        {"directory climbs out", {.uuid = "FFFFFFFF-0000-4000-8000-000000000006", .directory = "../../outside", .preview = false},
         nullptr, "local-original"},
        {"absolute directory", {.uuid = "ABABABAB-0000-4000-8000-000000000007", .directory = "/tmp", .preview = false},
         nullptr, "local-original"},
        {"file name with a folder", {.uuid = "ACACACAC-0000-4000-8000-000000000008", .filename = "../x.jpeg", .preview = false},
         nullptr, "local-original"},
        {"empty file name", {.uuid = "ADADADAD-0000-4000-8000-000000000009", .filename = "", .preview = false},
         nullptr, "local-original"},
        {"id that is no UUID", {.uuid = "../../secret", .preview = false, .original = false}, nullptr, "local-original"},
        {"preview linked outside", {.uuid = "AEAEAEAE-0000-4000-8000-00000000000A", .preview = false, .original = false},
         nullptr, "local-original"},
    };
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    for (const auto& c : cases)
        fixture.add(c.asset);
    const auto path = fixture.write(folder.path());
    // Files outside the library that the hostile rows point at.
    testing::writeJPEG(folder / "outside" / "FFFFFFFF-0000-4000-8000-000000000006.jpeg", 8, 8, {1, 2, 3});
    testing::writeJPEG(folder / "secret_1_105_c.jpeg", 8, 8, {1, 2, 3});
    std::filesystem::create_directories(path / "resources/derivatives/A");
    std::filesystem::create_symlink(folder / "secret_1_105_c.jpeg",
                                    path / "resources/derivatives/A/AEAEAEAE-0000-4000-8000-00000000000A_1_105_c.jpeg");
    const auto library = PhotosLibrary::open(path);
    std::vector<std::string> uuids;
    for (const auto& c : cases)
        uuids.push_back(c.asset.uuid);
    auto byID = recordsByID(library.catalog(uuids, "Search").records);
    ASSERT_EQ(byID.size(), std::size(cases));
    for (const auto& c : cases) {
        const JSON& record = byID.at(c.asset.uuid);
        const std::string expected = c.source ? "\"" + (library.url() / c.source).string() + "\"" : "null";
        EXPECT_EQ(text(record["source_path"]), expected) << c.name;
        EXPECT_EQ(text(record["source_kind"]), std::string("\"") + c.kind + "\"") << c.name;
    }
}

TEST(PhotoRecords, IdentifierListsGoFourHundredAtATimeAndComeBackByDate)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    std::vector<std::string> uuids;
    for (int i = 0; i < 401; ++i) {
        // Later rows are older, so the order of the answer is the order of dates, not of the list.
        const auto key = fixture.add(Asset{.created = 600000000.0 - i * 60.0, .preview = false, .original = false});
        uuids.push_back(fixture.assets()[static_cast<std::size_t>(key - 1)].uuid);
    }
    uuids.push_back("00000000-0000-4000-8000-000000000000");  // names no photo
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));

    PhotosLibrary::Catalog catalog;
    const int statements = testing::statementsOf(library.database().handle(), [&] { catalog = library.catalog(uuids, "Search"); });
    EXPECT_EQ(statements, 2);
    ASSERT_EQ(catalog.records.size(), 401u);
    EXPECT_EQ(*catalog.records.front()["id"]->asString(), uuids[400]);
    EXPECT_EQ(*catalog.records.back()["id"]->asString(), uuids[0]);
    EXPECT_TRUE(library.catalog({}, "Nothing").records.empty());
}

TEST(PhotoRecords, EventsFallBackToTheirDatesWhenTheHighlightHasNoVisiblePhoto)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    const auto trip = fixture.add(PhotosLibraryFixture::Highlight{.title = "Trip"});
    const auto day = fixture.add(PhotosLibraryFixture::Highlight{.title = "Day"});
    const auto empty = fixture.add(PhotosLibraryFixture::Highlight{.title = "Empty"});
    fixture.add(Asset{.created = 600000000.0, .highlight = day, .dayGroupHighlight = trip});
    fixture.add(Asset{.created = 600050000.0, .highlight = day});
    fixture.add(Asset{.created = 600086400.0, .trashed = true, .highlight = empty});
    fixture.add(Asset{.created = 600086401.0});
    const auto path = fixture.write(folder.path());
    const auto library = PhotosLibrary::open(path);
    auto uuidOf = [&](std::int64_t key) { return PhotosLibraryFixture::uuid(key, 'D'); };

    EXPECT_EQ(library.eventCatalog(uuidOf(trip), "trip", "Trip", {}, {}).records.size(), 1u);
    EXPECT_EQ(library.eventCatalog(uuidOf(day), "day", "Day", {}, {}).records.size(), 2u);
    // No visible photo: the range from start to end plus a whole day, both ends included.
    EXPECT_EQ(library.eventCatalog(uuidOf(empty), "day", "Empty", 600000000.0, 600000000.0).records.size(), 2u);
    EXPECT_EQ(library.eventCatalog(uuidOf(empty), "day", "Empty", 600000000.0, 600000001.0).records.size(), 3u);
    try {
        (void)library.eventCatalog(uuidOf(empty), "day", "Empty", 600000000.0, std::nullopt);
        FAIL() << "an event without photos and dates gave a catalog";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.message, "This event is no longer in Photos.");
    }

    TemporaryFolder older;
    fixture.omitted = {"ZPHOTOSHIGHLIGHT.ZVISIBILITYSTATE"};
    const auto withoutHighlights = PhotosLibrary::open(fixture.write(older.path()));
    EXPECT_EQ(withoutHighlights.eventCatalog(uuidOf(day), "day", "Day", 600000000.0, 600000000.0).records.size(), 2u);
    try {
        (void)withoutHighlights.eventCatalog(uuidOf(day), "day", "Day", std::nullopt, std::nullopt);
        FAIL() << "read highlights from a library without them";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.message, "This version of Photos keeps no trips or days the app can read.");
    }
}

TEST(PhotoRecords, AQueryOnAMissingColumnGivesTheSchemaMessage)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    fixture.add(Asset{});
    fixture.omitted = {"ZASSET.ZFAVORITE"};
    const auto library = PhotosLibrary::open(fixture.write(folder.path()));
    try {
        (void)library.dateRangeCatalog(0, 700000000, "All");
        FAIL() << "read a column that is not there";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.message,
                  "This Photos database schema is not supported. The importer needs an update for this macOS version.");
    }
}

TEST(PhotoRecords, RecordsOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(folder.path()));
    // Every visible photo of the library, the newest rows of the -wal file included.
    const auto catalog = library.dateRangeCatalog(-1e12, 1e15, "All");
    ASSERT_EQ(catalog.records.size(), 13u);
    auto byID = recordsByID(catalog.records);

    const JSON& two = byID.at("F12384F6-CD17-4151-ACBA-AE0E3688539E");
    EXPECT_EQ(text(two["date"]), "\"2018-09-28T19:35:49.062999+00:00\"");
    EXPECT_EQ(text(two["source_kind"]), "\"preview\"");
    EXPECT_EQ(text(two["source_width"]), "2048");
    EXPECT_EQ(text(two["faces"]).substr(0, 3), "[[0");
    EXPECT_EQ(two["faces"]->asArray()->size(), 2u);
    EXPECT_EQ(text(two["saliency"]),
              "[[0.0687255859375, 0.195556640625, 0.401123046875, 0.88916015625], [0.5810546875, 0.286865234375, 0.943359375, 0.92578125]]");
    EXPECT_EQ(text(two["judged"]), "true");

    // A referenced file outside the library has no source; an edited photo keeps its preview.
    const JSON& referenced = byID.at("8E1D7BC9-9321-44F9-8CFB-4083F6B9232A");
    EXPECT_EQ(text(referenced["filename"]), "\"IMG_2000.JPG\"");
    const JSON& edited = byID.at("E9BC5C36-7CD1-40A1-A72B-8B8FAC227D51");
    EXPECT_EQ(text(edited["edited"]), "true");
    EXPECT_EQ(text(edited["favorite"]), "true");
    EXPECT_EQ(text(edited["source_kind"]), "\"preview\"");
}

}  // namespace
}  // namespace rirazovar
