#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/base64.h"
#include "engine/photos/photo_cache.h"
#include "engine/photos/photos_library.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/search_index_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::PhotosLibraryFixture;
using testing::SearchIndexFixture;
using testing::TemporaryFolder;
using Asset = PhotosLibraryFixture::Asset;
using Face = PhotosLibraryFixture::Face;
using FixturePerson = PhotosLibraryFixture::Person;
using Highlight = PhotosLibraryFixture::Highlight;
using Memory = PhotosLibraryFixture::Memory;
using Moment = PhotosLibraryFixture::Moment;
using Group = SearchIndexFixture::Group;

// Every member of the report, in its order.
const std::vector<std::string> allMembers{
    "tables",
    // the highlight, memory and moment tables
    "highlights_by_size", "highlight_kinds", "memories_by_score", "memory_categories", "moments_by_size",
    "parent_highlights", "highlights_kind123", "highlight_kind_type_vis", "asset_link_counts", "parent_link_check",
    "memory_category_examples", "memory_join_tables", "memory_join_sample", "moment_stats", "daygroup_parents",
    "daygroup_parent_kinds", "day_highlights_daygroup_coverage", "memory_join_sql",
    "columns",
    // statistics
    "asset_scores", "asset_kind_subtypes", "asset_burst_pick", "asset_duplicates", "asset_depth", "asset_saved_type",
    "asset_capture_device", "additional_coverage", "computed_attribute_averages", "aesthetic_histogram", "face_stats",
    "face_expressions", "person_types", "scene_top", "scene_coverage", "keywords", "keyword_join_sql",
    "media_analysis", "blur_histogram", "asset_extras", "subtype_check", "camera_models", "favorites_vs_scores",
    // the search index, samples, files and timings
    "search_index", "search_uuid_samples", "search_index_calibration", "crop_samples", "live_photo_files",
    "saliency_samples", "crop_samples_no_face", "psi_indexes", "psi_tables_sql", "saliency_with_face",
    "search_timing", "cache_timing", "asset_links", "additional_attr_columns"};

const std::vector<std::string> highlightMembers{
    "highlights_by_size",  "highlight_kinds",   "parent_highlights", "highlights_kind123",
    "highlight_kind_type_vis", "asset_link_counts", "parent_link_check", "daygroup_parents",
    "daygroup_parent_kinds", "day_highlights_daygroup_coverage"};
const std::vector<std::string> memoryMembers{"memories_by_score",  "memory_categories",  "memory_category_examples",
                                             "memory_join_tables", "memory_join_sample", "memory_join_sql"};
const std::vector<std::string> momentMembers{"moments_by_size", "moment_stats"};

// Empty when the keys are members of the report in its order; else what is wrong.
std::string orderProblem(const std::vector<std::string>& keys)
{
    auto next = allMembers.begin();
    for (const auto& key : keys) {
        const auto found = std::find(next, allMembers.end(), key);
        if (found == allMembers.end())
            return "\"" + key + "\" is unknown, repeated or out of order";
        next = found + 1;
    }
    return {};
}

bool has(const std::vector<std::string>& keys, const std::string& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The value at a path of keys and array indices; null (and a failure) when it is absent.
JSON at(const JSON& value, std::initializer_list<std::string_view> path)
{
    JSON current = value;
    for (const auto step : path) {
        const auto next = current.kind() == JSON::Kind::array ? current[std::stoll(std::string(step))] : current[step];
        if (!next) {
            ADD_FAILURE() << "nothing at " << step;
            return {};
        }
        current = *next;
    }
    return current;
}

// The value on one line with its stored key order and exact number texts.
std::string compact(const JSON& value)
{
    const std::string text = value.pythonFileText();
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            line += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
    }
    return line;
}

std::string numberText(const JSON& value)
{
    return value.numberText().value_or("(no number)");
}

// The cache files of a test in a folder of its own; the folder before comes back afterwards.
class CacheFolder {
public:
    CacheFolder() : previous_(PhotoCache::directory()) { PhotoCache::setDirectory(folder_.path()); }
    ~CacheFolder() { PhotoCache::setDirectory(previous_); }
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
    std::optional<std::filesystem::path> previous_;
};

// A library in which every member of the report has something to show:
//   photo 1, a live photo in the day Monday of the trip Italy, with crops, a saliency archive and Ann's
//   face high in the frame; photo 2, a live photo on the same day; photo 3 with a crop and no face;
//   the memory Summer of photos 1 and 2, the moment Rome, and a search index in which "beach" finds
//   photos 1 and 2.
struct ProbeLibrary {
    TemporaryFolder folder;
    PhotosLibraryFixture library;
    SearchIndexFixture index;
    bool withIndex = true;
    std::filesystem::path path;

    explicit ProbeLibrary(PhotosLibraryFixture::Shape shape = PhotosLibraryFixture::Shape::macOS15)
    {
        library.shape = shape;
        const auto italy = library.add(Highlight{.kind = 3, .title = "Italy", .subtitle = "Rome", .start = 600000000.0,
                                                 .end = 600200000.0});
        const auto monday = library.add(Highlight{.kind = 0, .title = "Monday", .start = 600000000.0, .end = 600050000.0});
        library.add(Asset{.created = 600000100.0, .kindSubtype = 2, .saliency = saliency(), .highlight = monday,
                          .dayGroupHighlight = italy, .orientation = 6, .preferredCrop = 12345, .acceptableCrop = 678});
        library.add(Asset{.created = 600000200.0, .kindSubtype = 2, .highlight = monday, .dayGroupHighlight = italy});
        library.add(Asset{.created = 600000300.0, .preferredCrop = 999});
        const auto ann = library.add(FixturePerson{.fullName = "Ann"});
        library.add(Face{.asset = 1, .person = ann, .centerY = 0.3, .size = 0.25, .sourceWidth = 800, .sourceHeight = 600});
        library.add(Memory{.category = 1, .title = "Summer", .score = 0.9, .curated = {1, 2}, .representative = {1}});
        library.add(Moment{.title = "Rome", .count = 2, .highlight = monday});
        index.add(Group{.content = "Beach", .assets = {photo(1), photo(2)}});
    }

    [[nodiscard]] static std::string photo(std::int64_t key) { return PhotosLibraryFixture::assetUUID(key); }
    [[nodiscard]] static std::vector<std::uint8_t> saliency() { return testing::saliencyArchive({{0.1, 0.2, 0.3, 0.4}}); }

    // Writes the library (and its index) and opens it.
    PhotosLibrary write()
    {
        path = library.write(folder.path());
        if (withIndex)
            index.write(path);
        return PhotosLibrary::open(path);
    }
};

TEST(LibraryProbeReport, ACompleteLibraryGivesEveryMemberInOrderAndLeavesOnlyTheCacheBehind)
{
    for (const auto shape : {PhotosLibraryFixture::Shape::macOS15, PhotosLibraryFixture::Shape::macOS14}) {
        const char* name = shape == PhotosLibraryFixture::Shape::macOS15 ? "macOS 15" : "macOS 14";
        const CacheFolder cache;
        ProbeLibrary probe(shape);
        const auto library = probe.write();
        const auto before = testing::listing(probe.path);

        const JSON report = library.eventProbe();

        EXPECT_EQ(report.keys(), allMembers) << name;
        EXPECT_EQ(allMembers.size(), 57u);
        EXPECT_EQ(at(report, {"search_index_calibration"}), JSON("bigEndian")) << name;
        EXPECT_EQ(at(report, {"search_timing", "1", "count"}), JSON(2)) << name;
        EXPECT_EQ(at(report, {"cache_timing", "2", "step"}), JSON("rebuild")) << name;
        // The library is as it was; the cache folder holds the cache file and its companions alone.
        EXPECT_EQ(testing::listing(probe.path), before) << name;
        const std::string cacheFile = PhotoCache::fileName(library.url());
        const auto cached = testing::listing(cache.path());
        EXPECT_TRUE(has(cached, cacheFile)) << name;
        for (const auto& file : cached)
            EXPECT_EQ(file.rfind(cacheFile, 0), 0u) << name << ": " << file;
    }
}

TEST(LibraryProbeReport, EachGroupingTableGovernsItsOwnMembers)
{
    const struct {
        const char* name;
        std::set<std::string> omitted;
        std::vector<std::string> absent;
    } cases[] = {
        {"no highlights", {"ZPHOTOSHIGHLIGHT"}, highlightMembers},
        {"no memories", {"ZMEMORY"}, memoryMembers},
        {"no moments", {"ZMOMENT"}, momentMembers},
        {"none of the three", {"ZPHOTOSHIGHLIGHT", "ZMEMORY", "ZMOMENT"}, {}},
    };
    for (const auto& c : cases) {
        const CacheFolder cache;
        ProbeLibrary probe;
        probe.library.omitted = c.omitted;
        const auto keys = probe.write().eventProbe().keys();

        EXPECT_EQ(orderProblem(keys), "") << c.name;
        if (c.absent.empty()) {
            // Members 2 to 19 are all gone: "columns" follows "tables".
            ASSERT_GE(keys.size(), 2u) << c.name;
            EXPECT_EQ(keys[0], "tables") << c.name;
            EXPECT_EQ(keys[1], "columns") << c.name;
            EXPECT_EQ(keys.size(), allMembers.size() - 18) << c.name;
            continue;
        }
        for (const auto& member : c.absent)
            EXPECT_FALSE(has(keys, member)) << c.name << ": " << member;
        EXPECT_EQ(keys.size(), allMembers.size() - c.absent.size()) << c.name;
    }
}

TEST(LibraryProbeReport, CountsTheTablesWhoseNamesMatchTheGroupingWords)
{
    const CacheFolder cache;
    ProbeLibrary probe;
    const auto library = probe.write();
    PhotosLibraryFixture::change(probe.path, "CREATE TABLE ztrip_notes (a INTEGER); INSERT INTO ztrip_notes VALUES (1), (2);"
                                             "CREATE TABLE \"ZTRIP \"\"X\"\"\" (b INTEGER, c TEXT);");
    const JSON report = library.eventProbe();
    const JSON tables = at(report, {"tables"});

    const struct {
        const char* table;
        bool listed;
    } cases[] = {
        {"ZASSET", false},          {"Z_30ASSETS", false},      {"ZGENERICALBUM", false}, {"ZMEDIAANALYSISASSETATTRIBUTES", false},
        {"ZMEMORY", true},          {"ZMOMENT", true},          {"ZPHOTOSHIGHLIGHT", true}, {"ZADDITIONALASSETATTRIBUTES", true},
        {"Z_3MEMORIESBEINGCURATEDASSETS", true}, {"ztrip_notes", true}, {"ZTRIP \"X\"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tables[c.table].has_value(), c.listed) << c.table;
    // Listed by name as the database sorts them.
    const auto listed = tables.keys();
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));

    EXPECT_EQ(compact(at(tables, {"ztrip_notes"})), R"({"rows": 2,"columns": ["a"]})");
    // A name that is no plain identifier never enters a statement: its rows cannot be counted.
    EXPECT_EQ(compact(at(tables, {"ZTRIP \"X\""})), R"({"rows": -1,"columns": ["b","c"]})");
    // ZASSET is no grouping, but its columns are reported all the same.
    const auto columns = at(report, {"columns"}).keys();
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), "ZASSET");
    EXPECT_TRUE(has(columns, "ZMEDIAANALYSISASSETATTRIBUTES"));
    EXPECT_FALSE(has(columns, "ZGENERICALBUM"));
    EXPECT_EQ(at(report, {"columns", "ZPERSON"}),
              JSON::array({"Z_PK", "ZFULLNAME", "ZDISPLAYNAME", "ZPERSONUUID", "ZKEYFACE"}));
    EXPECT_EQ(compact(at(report, {"asset_links"})),
              R"(["ZHIGHLIGHTBEINGASSETS","ZDAYGROUPHIGHLIGHTBEINGASSETS"])");
    EXPECT_EQ(at(report, {"additional_attr_columns"}), JSON::array({"ZREVERSELOCATIONDATA"}));
}

TEST(LibraryProbeReport, WritesNumbersAsEachMemberReadsThem)
{
    const CacheFolder cache;
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    SearchIndexFixture index;
    for (int i = 0; i < 3; ++i) {
        const auto key = fixture.add(Asset{.width = 3, .created = 600000000.0 + i, .saliency = std::vector<std::uint8_t>{1, 2, 3}});
        fixture.add(Memory{.category = 2, .title = "Memory " + std::to_string(key)});
        index.add(Group{.content = "Beach", .assets = {PhotosLibraryFixture::assetUUID(key)}});
    }
    const auto path = fixture.write(folder.path());
    index.write(path);
    const JSON report = PhotosLibrary::open(path).eventProbe();

    const struct {
        const char* name;
        JSON value;
        const char* text;
    } cases[] = {
        // A generic row makes every integer a real.
        {"count in a generic row", at(report, {"asset_kind_subtypes", "0", "n"}), "3.0"},
        {"key in a generic row", at(report, {"asset_kind_subtypes", "0", "ZKINDSUBTYPE"}), "0.0"},
        // Sample rows keep integers.
        {"width of a saliency sample", at(report, {"saliency_samples", "0", "w"}), "3"},
        // Counts the report makes are whole numbers.
        {"rows of a table", at(report, {"tables", "ZMEMORY", "rows"}), "3"},
        {"rows of the index", at(report, {"search_index", "rows_assets"}), "3"},
        {"group category", at(report, {"search_index", "group_categories", "0", "category"}), "1500"},
        {"search count", at(report, {"search_timing", "1", "count"}), "3"},
        {"row id of a sample", at(report, {"search_uuid_samples", "2", "rowid"}), "3"},
        {"creation date without one", at(report, {"search_uuid_samples", "0", "created"}), "0.0"},
        {"date of a matching photo", at(report, {"search_uuid_samples", "0", "bigEndian", "date"}), "600000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.value), c.text) << c.name;
    EXPECT_EQ(at(report, {"saliency_samples", "0", "blob_b64"}), JSON("AQID"));
}

TEST(LibraryProbeReport, GenericRowsSortTheirColumnsAndLeaveOutNullsAndBlobs)
{
    const CacheFolder cache;
    ProbeLibrary probe;
    const auto library = probe.write();
    PhotosLibraryFixture::change(probe.path,
                                 "ALTER TABLE ZPHOTOSHIGHLIGHT ADD COLUMN ZCATEGORY INTEGER;"
                                 "ALTER TABLE ZPHOTOSHIGHLIGHT ADD COLUMN ZTYPE INTEGER;"
                                 "ALTER TABLE ZPHOTOSHIGHLIGHT ADD COLUMN ZASSETSCOUNT INTEGER;"
                                 "UPDATE ZPHOTOSHIGHLIGHT SET ZCATEGORY=4, ZTYPE=1, ZASSETSCOUNT=7;"
                                 "UPDATE ZMEMORY SET ZASSETLISTPREDICATE=x'0102';");
    const JSON report = library.eventProbe();

    const struct {
        const char* member;
        std::vector<std::string> keys;
    } cases[] = {
        // Upper-case column names before lower-case aliases.
        {"highlight_kinds", {"ZCATEGORY", "ZKIND", "ZTYPE", "assets", "n"}},
        // ZSUBTITLE and ZKEYASSET are NULL, ZASSETLISTPREDICATE a blob; "_" sorts after the letters.
        {"memories_by_score",
         {"ZCATEGORY", "ZENDDATE", "ZFAVORITE", "ZPENDINGSTATE", "ZSCORE", "ZSTARTDATE", "ZSUBCATEGORY", "ZTITLE",
          "ZUSERACTIONOPTIONS", "Z_PK"}},
        {"memory_category_examples",
         {"ZCATEGORY", "ZENDDATE", "ZFAVORITE", "ZSCORE", "ZSTARTDATE", "ZSUBCATEGORY", "ZTITLE", "ZUSERACTIONOPTIONS",
          "curated", "extended", "representative", "rn"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(report, {c.member, "0"}).keys(), c.keys) << c.member;
    EXPECT_EQ(compact(at(report, {"memory_category_examples", "0"})),
              R"({"ZCATEGORY": 1.0,"ZENDDATE": 0.0,"ZFAVORITE": 0.0,"ZSCORE": 0.9,"ZSTARTDATE": 0.0,)"
              R"("ZSUBCATEGORY": 0.0,"ZTITLE": "Summer","ZUSERACTIONOPTIONS": 0.0,"curated": 2.0,"extended": 0.0,)"
              R"("representative": 1.0,"rn": 1.0})");
    EXPECT_EQ(numberText(at(report, {"highlight_kinds", "0", "assets"})), "7.0");

    // Sample rows write NULL as null and add the blob as Base64.
    const std::string photo1 = ProbeLibrary::photo(1);
    const std::string photo3 = ProbeLibrary::photo(3);
    EXPECT_EQ(at(report, {"saliency_samples"}),
              JSON::array({JSON::object({{"uuid", photo1},
                                         {"w", 400},
                                         {"h", 300},
                                         {"o", 6},
                                         {"packed", 12345},
                                         {"faces", "0.5:0.3:0.25"},
                                         {"blob_b64", Base64::encoded(ProbeLibrary::saliency())}})}));
    EXPECT_EQ(at(report, {"saliency_with_face"}),
              JSON::array({JSON::object({{"uuid", photo1},
                                         {"w", 400},
                                         {"h", 300},
                                         {"cx", 0.5},
                                         {"cy", 0.3},
                                         {"size", 0.25},
                                         {"fw", 800},
                                         {"fh", 600},
                                         {"blob_b64", Base64::encoded(ProbeLibrary::saliency())}})}));
    EXPECT_EQ(compact(at(report, {"crop_samples_no_face"})),
              R"([{"h": 300.0,"o": 1.0,"packed": 999.0,"uuid": ")" + photo3 + R"(","w": 400.0}])");
}

TEST(LibraryProbeReport, SavesNullSampleValuesAsNull)
{
    const CacheFolder cache;
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    fixture.add(Asset{.saliency = std::vector<std::uint8_t>{0xFF}});
    const auto path = fixture.write(folder.path());
    const JSON report = PhotosLibrary::open(path).eventProbe();

    EXPECT_EQ(at(report, {"saliency_samples"}),
              JSON::array({JSON::object({{"uuid", PhotosLibraryFixture::assetUUID(1)},
                                         {"w", 400},
                                         {"h", 300},
                                         {"o", 1},
                                         {"packed", nullptr},
                                         {"faces", nullptr},
                                         {"blob_b64", "/w=="}})}));
    EXPECT_EQ(at(report, {"saliency_with_face"}), JSON::array());
}

TEST(LibraryProbeSearchIndex, KeepsTwelveExamplesPerCategoryInNumericOrder)
{
    const CacheFolder cache;
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    fixture.files = false;
    std::vector<std::string> photos;
    for (int i = 1; i <= 20; ++i)
        photos.push_back(PhotosLibraryFixture::assetUUID(fixture.add(Asset{})));
    SearchIndexFixture index;
    // Scene i holds photos 1 to i, so the largest scenes come last.
    for (int i = 1; i <= 20; ++i)
        index.add(Group{.category = 1500, .content = "Scene " + std::to_string(i),
                        .assets = std::vector<std::string>(photos.begin(), photos.begin() + i)});
    for (int i = 1; i <= 3; ++i)
        index.add(Group{.category = 1, .content = "Place " + std::to_string(i), .assets = {photos[0]}});
    index.add(Group{.category = 5, .content = "City", .assets = {photos[1], photos[2]}});
    index.add(Group{.category = 5, .content = "Town", .assets = {photos[3]}});
    index.add(Group{.category = 1400, .content = "Ann", .assets = {photos[4]}});
    const auto path = fixture.write(folder.path());
    index.write(path);
    const JSON report = PhotosLibrary::open(path).eventProbe();
    const JSON layout = at(report, {"search_index"});

    EXPECT_EQ(compact(at(layout, {"group_categories"})),
              R"([{"category": 1500,"n": 20},{"category": 1,"n": 3},{"category": 5,"n": 2},{"category": 1400,"n": 1}])");
    const JSON examples = at(layout, {"group_examples"});
    // By number, not by text: "5" before "1400".
    EXPECT_EQ(examples.keys(), (std::vector<std::string>{"1", "5", "1400", "1500"}));
    const JSON scenes = at(examples, {"1500"});
    ASSERT_EQ(scenes.asArray()->size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const std::string expected = R"({"s": "Scene )" + std::to_string(20 - i) + R"(","n": )" + std::to_string(20 - i) + "}";
        EXPECT_EQ(compact(at(scenes, {std::to_string(i)})), expected) << i;
    }
    EXPECT_EQ(compact(at(examples, {"5"})), R"([{"s": "City","n": 2},{"s": "Town","n": 1}])");

    // The layout of the tables Photos declares, and the index SQLite made itself for a unique constraint.
    EXPECT_EQ(compact(at(layout, {"tables"})), R"(["assets","collections","ga","groups"])");
    EXPECT_EQ(compact(at(layout, {"columns_ga"})), R"(["groupid","assetid"])");
    EXPECT_EQ(numberText(at(layout, {"rows_ga"})), "217");  // 1 + 2 + … + 20 scenes, 3 places, 2 + 1 cities, Ann
    EXPECT_EQ(numberText(at(layout, {"rows_collections"})), "0");
    const JSON indexes = at(report, {"psi_indexes"});
    EXPECT_NE(std::find(indexes.asArray()->begin(), indexes.asArray()->end(), JSON("ga: sqlite_autoindex_ga_1")),
              indexes.asArray()->end())
        << compact(indexes);
    const JSON tables = at(report, {"psi_tables_sql"});
    EXPECT_EQ(tables.asArray()->size(), 3u);
}

TEST(LibraryProbeSearchIndex, ReadsTheFirstPhotosOfTheIndexInEveryLayout)
{
    for (const char* encoding : {"bigEndian", "littleEndian", "swappedBigEndian", "swappedLittleEndian"}) {
        const CacheFolder cache;
        TemporaryFolder folder;
        PhotosLibraryFixture fixture;
        fixture.files = false;
        fixture.add(Asset{.created = 600000000.5});
        SearchIndexFixture index;
        index.encoding = encoding;
        // The index's first photo is none of the library's.
        index.addAsset("FFFFFFFF-0000-4000-8000-000000000001");
        index.add(Group{.content = "Beach", .assets = {PhotosLibraryFixture::assetUUID(1)}});
        const auto path = fixture.write(folder.path());
        index.write(path);
        const JSON report = PhotosLibrary::open(path).eventProbe();

        const JSON samples = at(report, {"search_uuid_samples"});
        ASSERT_EQ(samples.asArray()->size(), 2u) << encoding;
        const std::vector<std::string> layouts{"bigEndian", "littleEndian", "swappedBigEndian", "swappedLittleEndian"};
        std::vector<std::string> keys{"rowid", "uuid_0", "uuid_1", "created"};
        keys.insert(keys.end(), layouts.begin(), layouts.end());
        for (const auto& layout : layouts) {
            EXPECT_EQ(at(samples, {"0", layout}), JSON()) << encoding << " " << layout;
            const JSON expected = layout == encoding ? JSON::object({{"uuid", PhotosLibraryFixture::assetUUID(1)},
                                                                     {"date", 600000000.5}})
                                                     : JSON();
            EXPECT_EQ(at(samples, {"1", layout}), expected) << encoding << " " << layout;
        }
        EXPECT_EQ(at(samples, {"1"}).keys(), keys) << encoding;
        const auto [u0, u1] = SearchIndexFixture::halves(PhotosLibraryFixture::assetUUID(1), encoding);
        EXPECT_EQ(numberText(at(samples, {"1", "uuid_0"})), std::to_string(u0)) << encoding;
        EXPECT_EQ(numberText(at(samples, {"1", "uuid_1"})), std::to_string(u1)) << encoding;
        EXPECT_EQ(at(report, {"search_index_calibration"}), JSON(encoding));
    }
}

TEST(LibraryProbeSearchIndex, AMissingOrBrokenIndexLeavesItsMembersOut)
{
    const struct {
        const char* name;
        std::function<void(SearchIndexFixture&, const std::filesystem::path&)> make;
        bool layout;  // "search_index" is an object
        bool schema;  // "psi_indexes" and "psi_tables_sql" are there
    } cases[] = {
        {"no file", [](SearchIndexFixture&, const std::filesystem::path&) {}, false, false},
        // Refused before it is opened, as no file is.
        {"not a database",
         [](SearchIndexFixture&, const std::filesystem::path& library) {
             std::filesystem::create_directories(library / "database" / "search");
             std::ofstream(library / "database" / "search" / "psi.sqlite") << std::string(4096, 'x');
         },
         false, false},
        // Opens; then every question fails.
        {"an empty database",
         [](SearchIndexFixture&, const std::filesystem::path& library) {
             std::filesystem::create_directories(library / "database" / "search");
             (void)SQLiteDatabase::openWritable(library / "database" / "search" / "psi.sqlite", 20);
         },
         true, true},
        {"no assets table",
         [](SearchIndexFixture& index, const std::filesystem::path& library) {
             index.omitted = {"assets"};
             index.write(library);
         },
         true, true},
    };
    for (const auto& c : cases) {
        const CacheFolder cache;
        ProbeLibrary probe;
        probe.withIndex = false;
        const auto library = probe.write();
        c.make(probe.index, probe.path);
        const JSON report = library.eventProbe();
        const auto keys = report.keys();

        EXPECT_EQ(orderProblem(keys), "") << c.name;
        EXPECT_EQ(at(report, {"search_index"}).kind() == JSON::Kind::object, c.layout) << c.name;
        if (!c.layout)
            EXPECT_EQ(at(report, {"search_index"}), JSON("absent or unreadable")) << c.name;
        else
            EXPECT_EQ(compact(at(report, {"search_index", "rows_assets"})), "-1") << c.name;
        if (c.name == std::string_view("an empty database")) {
            EXPECT_EQ(compact(at(report, {"search_index"})),
                      R"({"tables": [],"columns_groups": [],"rows_groups": -1,"columns_assets": [],"rows_assets": -1,)"
                      R"("columns_ga": [],"rows_ga": -1,"columns_collections": [],"rows_collections": -1,)"
                      R"("group_examples": "query failed"})");
            EXPECT_EQ(at(report, {"psi_indexes"}), JSON::array());
        }
        EXPECT_FALSE(has(keys, "search_uuid_samples")) << c.name;
        EXPECT_FALSE(has(keys, "search_index_calibration")) << c.name;
        EXPECT_EQ(has(keys, "psi_indexes"), c.schema) << c.name;
        EXPECT_EQ(has(keys, "psi_tables_sql"), c.schema) << c.name;
        EXPECT_EQ(at(report, {"search_timing"}), JSON::array({JSON::object({{"step", "open failed"}})})) << c.name;
        EXPECT_EQ(keys.size(), allMembers.size() - (c.schema ? 2 : 4)) << c.name;
    }
}

TEST(LibraryProbeSearchIndex, TimesThreeSearchesWithTheStepsEachReported)
{
    const CacheFolder cache;
    ProbeLibrary probe;
    const JSON timing = at(probe.write().eventProbe(), {"search_timing"});

    ASSERT_EQ(timing.asArray()->size(), 4u);
    EXPECT_EQ(at(timing, {"0"}).keys(), (std::vector<std::string>{"step", "seconds"}));
    EXPECT_EQ(at(timing, {"0", "step"}), JSON("open+calibrate"));
    const struct {
        const char* query;
        std::int64_t count;
        std::vector<std::string> terms;
        std::vector<std::string> steps;
    } cases[] = {
        {"beach", 2, {"Beach (1500, 2)"}, {"groups for beach", "assets for beach", "uuids", "dates"}},
        // The photos are from 2020.
        {"beach 2019", 0, {"Beach (1500, 2)"}, {"groups for beach", "assets for beach", "uuids", "dates"}},
        {"paradiso", 0, {}, {"groups for paradiso"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const JSON search = at(timing, {std::to_string(i + 1)});
        EXPECT_EQ(search.keys(), (std::vector<std::string>{"query", "seconds", "count", "terms", "steps"})) << c.query;
        EXPECT_EQ(at(search, {"query"}), JSON(c.query));
        EXPECT_GE(at(search, {"seconds"}).asDouble().value_or(-1.0), 0.0) << c.query;
        EXPECT_EQ(numberText(at(search, {"count"})), std::to_string(c.count)) << c.query;
        EXPECT_EQ(at(search, {"terms"}), JSON::strings(c.terms)) << c.query;
        std::vector<std::string> steps;
        const JSON recorded = at(search, {"steps"});
        for (const JSON& step : *recorded.asArray()) {
            steps.push_back(step["step"]->asString().value_or(""));
            EXPECT_EQ(step.keys(), (std::vector<std::string>{"step", "seconds"})) << c.query;
        }
        EXPECT_EQ(steps, c.steps) << c.query;
    }
}

TEST(LibraryProbeFiles, ListsTheFilesOfTheTwoNewestLivePhotosInsideTheLibraryOnly)
{
    const CacheFolder cache;
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    // Photo 1 names a folder two levels above its originals folder: the folder that holds the library.
    fixture.add(Asset{.directory = "../..", .kindSubtype = 2});
    fixture.add(Asset{.kindSubtype = 2});
    fixture.add(Asset{.kind = 1, .kindSubtype = 2});  // a video, never listed
    fixture.add(Asset{});                            // no live photo
    const auto path = fixture.write(folder.path());
    const std::string photo1 = PhotosLibraryFixture::assetUUID(1);
    const std::string photo2 = PhotosLibraryFixture::assetUUID(2);
    std::ofstream(folder / (photo1 + ".jpeg")) << "outside the library";
    const JSON report = PhotosLibrary::open(path).eventProbe();

    const auto sized = [&](const std::string& name, const std::filesystem::path& file) {
        return name + " (" + std::to_string(std::filesystem::file_size(file)) + " bytes)";
    };
    const auto derivative = [&](const std::string& uuid) {
        return sized(uuid + "_1_105_c.jpeg", path / "resources" / "derivatives" / uuid.substr(0, 1) / (uuid + "_1_105_c.jpeg"));
    };
    const JSON expected = JSON::array({
        JSON::object({{"uuid", photo2},
                      {"file", photo2 + ".jpeg"},
                      {"originals", JSON::array({sized(photo2 + ".jpeg", path / "originals" / "A" / (photo2 + ".jpeg"))})},
                      {"derivatives", JSON::array({derivative(photo2)})}}),
        JSON::object({{"uuid", photo1},
                      {"file", photo1 + ".jpeg"},
                      {"originals", JSON::array()},
                      {"derivatives", JSON::array({derivative(photo1)})}}),
    });
    EXPECT_EQ(at(report, {"live_photo_files"}), expected) << compact(at(report, {"live_photo_files"}));
}

TEST(LibraryProbeCache, RebuildsAFreshCacheAllTheSame)
{
    const CacheFolder folder;
    ProbeLibrary probe;
    const auto library = probe.write();
    const auto cache = PhotoCache::shared(library);
    ASSERT_TRUE(cache);
    cache->rebuild(library);
    ASSERT_TRUE(cache->isFresh(library));
    const auto built = cache->builtAt();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const JSON timing = at(library.eventProbe(), {"cache_timing"});

    EXPECT_GT(cache->builtAt(), built);
    const std::vector<std::vector<std::string>> keys{
        {"step", "seconds", "usable", "files_unchanged"},
        {"step", "seconds", "fresh"},
        {"step", "seconds"},
        {"list", "live_seconds", "cached_seconds"},
        {"list", "live_seconds", "cached_seconds"},
        {"list", "live_seconds", "cached_seconds"},
        {"list", "live_seconds", "cached_seconds"},
        {"file_bytes"},
    };
    ASSERT_EQ(timing.asArray()->size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(at(timing, {std::to_string(i)}).keys(), keys[i]) << i;
    EXPECT_EQ(at(timing, {"0", "usable"}), JSON(true));
    EXPECT_EQ(at(timing, {"0", "files_unchanged"}), JSON(true));
    EXPECT_EQ(at(timing, {"1", "fresh"}), JSON(true));
    EXPECT_EQ(at(timing, {"2", "step"}), JSON("rebuild"));
    const char* lists[] = {"events", "albums", "people", "dates"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(at(timing, {std::to_string(i + 3), "list"}), JSON(lists[i]));
    EXPECT_EQ(numberText(at(timing, {"7", "file_bytes"})), std::to_string(std::filesystem::file_size(cache->url())));
}

TEST(LibraryProbeCache, AFailedRebuildIsRecordedAndTheComparisonsFollow)
{
    const CacheFolder folder;
    ProbeLibrary probe;
    const auto library = probe.write();
    // The album step of the rebuild needs the album link table.
    PhotosLibraryFixture::change(probe.path, "DROP TABLE Z_30ASSETS");

    const JSON timing = at(library.eventProbe(), {"cache_timing"});

    ASSERT_EQ(timing.asArray()->size(), 8u) << compact(timing);
    EXPECT_EQ(at(timing, {"0", "usable"}), JSON(false));
    EXPECT_EQ(at(timing, {"1", "fresh"}), JSON(false));
    EXPECT_EQ(at(timing, {"2"}),
              JSON::object({{"step", "rebuild failed"}, {"error", PhotosLibrary::schemaMessage()}}));
    const char* lists[] = {"events", "albums", "people", "dates"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(at(timing, {std::to_string(i + 3), "list"}), JSON(lists[i]));
    const auto bytes = at(timing, {"7", "file_bytes"}).asInt();
    EXPECT_GT(bytes.value_or(0), 0);

    // Without a folder for caches there is no cache to time.
    const CacheFolder other;
    PhotoCache::setDirectory(std::nullopt);
    EXPECT_EQ(at(library.eventProbe(), {"cache_timing"}), JSON::array());
}

TEST(LibraryProbeReport, NeverThrowsWhenTheLibraryLosesItsTables)
{
    const struct {
        const char* name;
        const char* script;
        std::vector<std::string> absent;
        std::vector<std::string> failed;  // "query failed"
    } cases[] = {
        {"no photos", "DROP TABLE ZASSET",
         {"live_photo_files", "saliency_samples", "saliency_with_face"},
         {"asset_scores", "crop_samples", "crop_samples_no_face", "asset_link_counts"}},
        {"no faces", "DROP TABLE ZDETECTEDFACE",
         {"saliency_samples", "saliency_with_face"},
         {"face_stats", "crop_samples", "crop_samples_no_face"}},
        {"no additional attributes", "DROP TABLE ZADDITIONALASSETATTRIBUTES",
         {"saliency_samples", "saliency_with_face", "additional_attr_columns"},
         {"additional_coverage", "crop_samples"}},
        {"no memory links", "DROP TABLE Z_3MEMORIESBEINGCURATEDASSETS",
         {},
         {"memory_category_examples", "memory_join_sample"}},
    };
    for (const auto& c : cases) {
        const CacheFolder cache;
        ProbeLibrary probe;
        const auto library = probe.write();
        PhotosLibraryFixture::change(probe.path, c.script);

        JSON report;
        EXPECT_NO_THROW(report = library.eventProbe()) << c.name;
        const auto keys = report.keys();
        EXPECT_EQ(orderProblem(keys), "") << c.name;
        EXPECT_EQ(keys.size(), allMembers.size() - c.absent.size()) << c.name;
        for (const auto& member : c.absent)
            EXPECT_FALSE(has(keys, member)) << c.name << ": " << member;
        for (const auto& member : c.failed)
            EXPECT_EQ(report[member], JSON("query failed")) << c.name << ": " << member;
    }
}

TEST(LibraryProbeReport, RunsToItsEndOnTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    const CacheFolder cache;
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(folder.path()));

    const JSON report = library.eventProbe();

    EXPECT_EQ(orderProblem(report.keys()), "");
    EXPECT_EQ(at(report, {"search_index"}).kind(), JSON::Kind::object);
    EXPECT_EQ(at(report, {"cache_timing", "2", "step"}), JSON("rebuild")) << compact(at(report, {"cache_timing"}));
    EXPECT_TRUE(std::filesystem::exists(PhotoCache::shared(library)->url()));
}

}  // namespace
}  // namespace rirazovar
