// The library diagnostics report: how a library's databases are laid out and filled, and how fast the
// system's own readers run on it. Every question stands on its own: what fails is recorded in the
// report (or leaves its member out) and the report goes on, so the report never throws.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/base64.h"
#include "engine/core/confined_path.h"
#include "engine/core/file_stamp.h"
#include "engine/core/unicode_text.h"
#include "engine/photos/photo_cache.h"
#include "engine/photos/photos_library.h"
#include "engine/photos/photos_search_index.h"

namespace rirazovar {

namespace {

using Steady = std::chrono::steady_clock;

constexpr std::string_view queryFailed = "query failed";

// Names of tables worth counting: the groupings Photos keeps (trips, days, moments, memories) and
// what it knows of places, scenes and keywords.
constexpr std::array<std::string_view, 11> tableWords{"MOMENT", "MEMOR",   "HIGHLIGHT", "TRIP",
                                                       "EVENT",  "SCENE",   "KEYWORD",   "LOCATION",
                                                       "ADDITIONAL", "CLUSTER", "DAYGROUP"};
// Columns of ZASSET that tie a photo to such a grouping.
constexpr std::array<std::string_view, 7> linkWords{"MOMENT",   "HIGHLIGHT", "MEMOR", "TRIP",
                                                    "DAYGROUP", "MONTH",     "YEAR"};
// Columns of the additional attributes that describe a photo in words.
constexpr std::array<std::string_view, 6> attributeWords{"SCENE", "TITLE", "LOCATION", "PLACE", "KEYWORD", "SEARCH"};

// The tables whose column lists the report shows, in its order.
constexpr std::array<std::string_view, 12> columnTables{
    "ZASSET", "ZADDITIONALASSETATTRIBUTES", "ZCOMPUTEDATTRIBUTES", "ZDETECTEDFACE", "ZPERSON",
    "ZSCENECLASSIFICATION", "ZKEYWORD", "ZMEDIAANALYSISASSETATTRIBUTES", "ZCHARACTERRECOGNITIONATTRIBUTES",
    "ZVISUALSEARCHATTRIBUTES", "ZEXTENDEDATTRIBUTES", "ZUNMANAGEDADJUSTMENT"};

// The columns each composed statement selects when the table has them, in this order. The two highlight
// lists differ on purpose: each names the columns of its own statements.
constexpr std::array<std::string_view, 18> highlightSizeColumns{
    "Z_PK", "ZKIND", "ZCATEGORY", "ZTYPE", "ZMOOD", "ZTITLE", "ZSUBTITLE", "ZSTARTDATE", "ZENDDATE", "ZASSETSCOUNT",
    "ZSUMMARYASSETSCOUNT", "ZEXTENDEDASSETSCOUNT", "ZVISIBILITYSTATE", "ZPARENTPHOTOSHIGHLIGHT", "ZISCURATED",
    "ZENRICHMENTSTATE", "ZPROMOTIONSCORE", "ZKEYASSET"};
constexpr std::array<std::string_view, 13> memoryColumns{
    "Z_PK", "ZCATEGORY", "ZSUBCATEGORY", "ZTITLE", "ZSUBTITLE", "ZSTARTDATE", "ZENDDATE", "ZASSETLISTPREDICATE",
    "ZSCORE", "ZUSERACTIONOPTIONS", "ZFAVORITE", "ZPENDINGSTATE", "ZKEYASSET"};
constexpr std::array<std::string_view, 11> momentColumns{
    "Z_PK", "ZTITLE", "ZSUBTITLE", "ZSTARTDATE", "ZENDDATE", "ZCACHEDCOUNT", "ZCACHEDPHOTOSCOUNT",
    "ZAPPROXIMATELATITUDE", "ZAPPROXIMATELONGITUDE", "ZHIGHLIGHT", "ZMEGAMOMENTLIST"};
constexpr std::array<std::string_view, 17> highlightKindColumns{
    "Z_PK", "ZKIND", "ZCATEGORY", "ZTYPE", "ZMOOD", "ZTITLE", "ZSUBTITLE", "ZSTARTDATE", "ZENDDATE", "ZASSETSCOUNT",
    "ZSUMMARYCOUNT", "ZEXTENDEDCOUNT", "ZVISIBILITYSTATE", "ZPARENTPHOTOSHIGHLIGHT", "ZPARENTDAYGROUPPHOTOSHIGHLIGHT",
    "ZPROMOTIONSCORE", "ZVERBOSESMARTDESCRIPTION"};

// The tables of the search index the report describes, in its order.
constexpr std::array<std::string_view, 4> searchIndexTables{"groups", "assets", "ga", "collections"};
// Three searches of growing kind: a scene, a scene in a year, a word that few libraries know.
constexpr std::array<std::string_view, 3> searchQueries{"beach", "beach 2019", "paradiso"};

// The tables of a database, by name.
constexpr std::string_view tableNames = "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name";

// Examples the report keeps of each category of the search index.
constexpr std::size_t examplesPerCategory = 12;

// Seconds from one reading of the monotonic clock to another.
JSON secondsBetween(Steady::time_point start, Steady::time_point end)
{
    return JSON(std::chrono::duration<double>(end - start).count());
}

JSON secondsSince(Steady::time_point start)
{
    return secondsBetween(start, Steady::now());
}

// Whether the upper-cased name contains one of the words.
bool matches(std::string_view name, std::span<const std::string_view> words)
{
    const std::string upper = UnicodeText::uppercased(name);
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return upper.find(word) != std::string::npos; });
}

bool contains(const std::vector<std::string>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The names that match the words, in their order.
JSON matching(std::vector<std::string> names, std::span<const std::string_view> words)
{
    std::erase_if(names, [&](const std::string& name) { return !matches(name, words); });
    return JSON::strings(names);
}

// One result row as an object: columns in code-point order of their names, integers as reals, texts as
// strings; blobs and NULLs left out.
JSON rowObject(const SQLiteRow& row)
{
    std::vector<const std::string*> names;
    names.reserve(row.values.size());
    for (const auto& [name, value] : row.values)
        names.push_back(&name);
    // Byte order of UTF-8 texts is the order of their code points.
    std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    JSON object = JSON::object();
    for (const std::string* name : names) {
        const SQLiteValue& value = row.values.find(*name)->second;
        if (const auto* integer = value.asInteger())
            object.set(*name, JSON(static_cast<double>(*integer)));
        else if (const auto* real = value.asReal())
            object.set(*name, JSON(*real));
        else if (const auto* text = value.asText())
            object.set(*name, JSON(*text));
    }
    return object;
}

// The rows of a statement as row objects, or "query failed" when it throws.
JSON rowsOf(const SQLiteDatabase& database, std::string_view sql)
{
    std::vector<SQLiteRow> rows;
    try {
        rows = database.query(sql);
    } catch (const std::exception&) {
        return JSON(queryFailed);  // the report keeps no error text
    }
    JSON::Array objects;
    objects.reserve(rows.size());
    for (const auto& row : rows)
        objects.push_back(rowObject(row));
    return JSON(std::move(objects));
}

std::vector<std::string> columnsOrNone(const SQLiteDatabase& database, std::string_view table)
{
    try {
        return database.columns(table);
    } catch (const std::exception&) {
        return {};
    }
}

// The columns of the list that the table has, in the list's order; none when its columns cannot be read.
std::vector<std::string> presentColumns(const SQLiteDatabase& database, std::string_view table,
                                        std::span<const std::string_view> list)
{
    const auto columns = columnsOrNone(database, table);
    std::vector<std::string> present;
    for (const auto column : list) {
        if (contains(columns, column))
            present.emplace_back(column);
    }
    return present;
}

// "SELECT <columns joined with commas><tail>" as rowsOf runs it. The columns come from the fixed lists,
// never from the database; without any the statement is invalid and the member says so.
JSON composedRows(const SQLiteDatabase& database, const std::vector<std::string>& columns, std::string_view tail)
{
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i == 0 ? "" : ",") + columns[i];
    sql += tail;
    return rowsOf(database, sql);
}

// The texts of one column of a statement's rows, rows without a text skipped; none when it throws.
std::vector<std::string> textsOf(const SQLiteDatabase& database, std::string_view sql, std::string_view column)
{
    std::vector<std::string> texts;
    try {
        for (const auto& row : database.query(sql)) {
            if (auto text = row.string(column))
                texts.push_back(std::move(*text));
        }
    } catch (const std::exception&) {
        return {};
    }
    return texts;
}

// Column "c" of the first row as a whole number; -1 when the statement throws, gives no row or no number.
std::int64_t countOf(const SQLiteDatabase& database, const std::string& sql)
{
    try {
        const auto rows = database.query(sql);
        if (rows.empty())
            return -1;
        return rows.front().integer("c").value_or(-1);
    } catch (const std::exception&) {
        return -1;
    }
}

// A file's size in bytes; 0 when it cannot be read.
std::int64_t sizeOf(const std::filesystem::path& path)
{
    const auto stamp = fileStamp(path);
    return stamp ? stamp->size : 0;
}

// "<name> (<size> bytes)" for each entry of the folder whose name begins with the prefix, in the order
// the folder lists them; empty when there is no folder or it cannot be listed.
JSON fileList(const std::optional<std::filesystem::path>& folder, std::string_view prefix)
{
    JSON::Array names;
    if (!folder)
        return JSON(std::move(names));
    std::error_code error;
    std::filesystem::directory_iterator entry(*folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with(prefix))
            names.emplace_back(name + " (" + std::to_string(sizeOf(entry->path())) + " bytes)");
    }
    if (error)
        return JSON(JSON::Array{});  // a listing that broke off counts as one that failed
    return JSON(std::move(names));
}

// ---- the library database ---------------------------------------------------------------------------

// Row count and columns of each table whose name matches the table words.
JSON tableSummaries(const SQLiteDatabase& database, const std::vector<std::string>& tables)
{
    JSON summaries = JSON::object();
    for (const auto& table : tables) {
        if (!matches(table, tableWords))
            continue;
        // A name read from the database enters SQL only quoted, and only as a plain identifier; another
        // name cannot be counted.
        const auto quoted = SQLiteDatabase::quotedIdentifier(table);
        const std::int64_t rows = quoted ? countOf(database, "SELECT count(*) c FROM " + *quoted) : -1;
        summaries.set(table, JSON::object({{"rows", JSON(rows)},
                                           {"columns", JSON::strings(columnsOrNone(database, table))}}));
    }
    return summaries;
}

// The statements of the highlight, memory and moment members, each run when its table exists.
void addGroupingMembers(JSON& report, const SQLiteDatabase& database, const std::vector<std::string>& tables)
{
    const bool highlights = contains(tables, "ZPHOTOSHIGHLIGHT");
    const bool memories = contains(tables, "ZMEMORY");
    const bool moments = contains(tables, "ZMOMENT");
    const auto add = [&](bool present, std::string_view key, const auto& value) {
        if (present)
            report.set(key, value());
    };

    add(highlights, "highlights_by_size", [&] {
        return composedRows(database, presentColumns(database, "ZPHOTOSHIGHLIGHT", highlightSizeColumns),
                            " FROM ZPHOTOSHIGHLIGHT WHERE ZTITLE IS NOT NULL ORDER BY ZASSETSCOUNT DESC LIMIT 40");
    });
    add(highlights, "highlight_kinds", [&] {
        return rowsOf(database, "SELECT ZKIND, ZCATEGORY, ZTYPE, count(*) n, sum(ZASSETSCOUNT) assets FROM "
                                "ZPHOTOSHIGHLIGHT GROUP BY 1,2,3 ORDER BY n DESC");
    });
    add(memories, "memories_by_score", [&] {
        return composedRows(database, presentColumns(database, "ZMEMORY", memoryColumns),
                            " FROM ZMEMORY ORDER BY ZSCORE DESC LIMIT 40");
    });
    add(memories, "memory_categories", [&] {
        return rowsOf(database, "SELECT ZCATEGORY, ZSUBCATEGORY, count(*) n FROM ZMEMORY GROUP BY 1,2 ORDER BY n DESC");
    });
    add(moments, "moments_by_size", [&] {
        return composedRows(database, presentColumns(database, "ZMOMENT", momentColumns),
                            " FROM ZMOMENT ORDER BY ZCACHEDCOUNT DESC LIMIT 25");
    });
    // The two statements of the highlight kinds share one reading of the columns.
    const auto kindColumns =
        highlights ? presentColumns(database, "ZPHOTOSHIGHLIGHT", highlightKindColumns) : std::vector<std::string>{};
    add(highlights, "parent_highlights", [&] {
        return composedRows(database, kindColumns,
                            " FROM ZPHOTOSHIGHLIGHT WHERE Z_PK IN (SELECT DISTINCT ZPARENTPHOTOSHIGHLIGHT FROM "
                            "ZPHOTOSHIGHLIGHT WHERE ZKIND=0) ORDER BY ZASSETSCOUNT DESC LIMIT 40");
    });
    add(highlights, "highlights_kind123", [&] {
        return composedRows(database, kindColumns,
                            " FROM ZPHOTOSHIGHLIGHT WHERE ZKIND IN (1,2,3) ORDER BY ZKIND, ZSTARTDATE DESC LIMIT 30");
    });
    add(highlights, "highlight_kind_type_vis", [&] {
        return rowsOf(database, "SELECT ZKIND, ZTYPE, ZVISIBILITYSTATE, count(*) n FROM ZPHOTOSHIGHLIGHT GROUP BY "
                                "1,2,3 ORDER BY 1,2,3");
    });
    add(highlights, "asset_link_counts", [&] {
        return rowsOf(database,
                      "SELECT (SELECT count(*) FROM ZASSET WHERE ZHIGHLIGHTBEINGASSETS IS NOT NULL) hl, (SELECT "
                      "count(*) FROM ZASSET WHERE ZDAYGROUPHIGHLIGHTBEINGASSETS IS NOT NULL) dg, (SELECT count(*) "
                      "FROM ZASSET WHERE ZMOMENT IS NOT NULL) mo, (SELECT count(*) FROM ZASSET WHERE "
                      "ZHIGHLIGHTBEINGSUMMARYASSETS IS NOT NULL) summ, (SELECT count(*) FROM ZASSET WHERE "
                      "ZHIGHLIGHTBEINGEXTENDEDASSETS IS NOT NULL) ext, (SELECT count(*) FROM ZASSET) total");
    });
    add(highlights, "parent_link_check", [&] {
        return rowsOf(database,
                      "SELECT h.Z_PK, h.ZTITLE, h.ZASSETSCOUNT, (SELECT count(*) FROM ZASSET a WHERE "
                      "a.ZHIGHLIGHTBEINGASSETS=h.Z_PK) via_assets, (SELECT count(*) FROM ZASSET a WHERE "
                      "a.ZDAYGROUPHIGHLIGHTBEINGASSETS=h.Z_PK) via_daygroup, (SELECT count(*) FROM ZPHOTOSHIGHLIGHT "
                      "c WHERE c.ZPARENTPHOTOSHIGHLIGHT=h.Z_PK) children, (SELECT sum(c.ZASSETSCOUNT) FROM "
                      "ZPHOTOSHIGHLIGHT c WHERE c.ZPARENTPHOTOSHIGHLIGHT=h.Z_PK) children_assets FROM "
                      "ZPHOTOSHIGHLIGHT h WHERE h.Z_PK IN (SELECT DISTINCT ZPARENTPHOTOSHIGHLIGHT FROM "
                      "ZPHOTOSHIGHLIGHT WHERE ZKIND=0) ORDER BY h.ZASSETSCOUNT DESC LIMIT 8");
    });
    // The three best-scored titled memories of each category.
    add(memories, "memory_category_examples", [&] {
        return rowsOf(database,
                      "SELECT * FROM (SELECT m.ZCATEGORY, m.ZSUBCATEGORY, m.ZTITLE, m.ZSUBTITLE, m.ZSTARTDATE, "
                      "m.ZENDDATE, m.ZSCORE, m.ZFAVORITE, m.ZUSERACTIONOPTIONS,\n"
                      "    (SELECT count(*) FROM Z_3MEMORIESBEINGCURATEDASSETS j WHERE "
                      "j.Z_55MEMORIESBEINGCURATEDASSETS=m.Z_PK) curated,\n"
                      "    (SELECT count(*) FROM Z_3MEMORIESBEINGEXTENDEDCURATEDASSETS j WHERE "
                      "j.Z_55MEMORIESBEINGEXTENDEDCURATEDASSETS=m.Z_PK) extended,\n"
                      "    (SELECT count(*) FROM Z_3MEMORIESBEINGREPRESENTATIVEASSETS j WHERE "
                      "j.Z_55MEMORIESBEINGREPRESENTATIVEASSETS=m.Z_PK) representative,\n"
                      "    row_number() OVER (PARTITION BY m.ZCATEGORY ORDER BY m.ZSCORE DESC, m.ZSTARTDATE DESC) rn\n"
                      "    FROM ZMEMORY m WHERE m.ZTITLE IS NOT NULL) WHERE rn<=3 ORDER BY ZCATEGORY, rn");
    });
    add(memories, "memory_join_tables", [&] {
        return rowsOf(database,
                      R"(SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'Z\_3MEMORIES%' ESCAPE '\')");
    });
    add(memories, "memory_join_sample",
        [&] { return rowsOf(database, "SELECT * FROM Z_3MEMORIESBEINGCURATEDASSETS LIMIT 1"); });
    add(moments, "moment_stats", [&] {
        return rowsOf(database, "SELECT count(*) n, sum(CASE WHEN ZTITLE IS NOT NULL THEN 1 ELSE 0 END) titled, "
                                "sum(ZCACHEDCOUNT) assets, avg(ZCACHEDCOUNT) avg_assets FROM ZMOMENT");
    });
    add(highlights, "daygroup_parents", [&] {
        return rowsOf(database,
                      "SELECT h.Z_PK, h.ZKIND, h.ZTYPE, h.ZVISIBILITYSTATE, h.ZTITLE, h.ZSUBTITLE, h.ZSTARTDATE, "
                      "h.ZENDDATE, h.ZDAYGROUPASSETSCOUNT, h.ZDAYGROUPSUMMARYASSETSCOUNT, h.ZPROMOTIONSCORE,\n"
                      "    (SELECT count(*) FROM ZPHOTOSHIGHLIGHT c WHERE c.ZPARENTDAYGROUPPHOTOSHIGHLIGHT=h.Z_PK) "
                      "days,\n"
                      "    (SELECT count(*) FROM ZASSET a WHERE a.ZDAYGROUPHIGHLIGHTBEINGASSETS=h.Z_PK) via_assets\n"
                      "FROM ZPHOTOSHIGHLIGHT h WHERE h.Z_PK IN (SELECT DISTINCT ZPARENTDAYGROUPPHOTOSHIGHLIGHT FROM "
                      "ZPHOTOSHIGHLIGHT WHERE ZPARENTDAYGROUPPHOTOSHIGHLIGHT IS NOT NULL)\n"
                      "ORDER BY h.ZDAYGROUPASSETSCOUNT DESC LIMIT 45");
    });
    // 978307200 seconds lie between 1970 and 2001, from which Photos counts its times.
    add(highlights, "daygroup_parent_kinds", [&] {
        return rowsOf(database,
                      "SELECT ZKIND, ZTYPE, count(*) n, sum(ZDAYGROUPASSETSCOUNT) dg_assets, sum(ZASSETSCOUNT) "
                      "assets, avg(julianday(ZENDDATE+978307200,'unixepoch')-julianday(ZSTARTDATE+978307200,"
                      "'unixepoch')) avg_days FROM ZPHOTOSHIGHLIGHT WHERE Z_PK IN (SELECT DISTINCT "
                      "ZPARENTDAYGROUPPHOTOSHIGHLIGHT FROM ZPHOTOSHIGHLIGHT WHERE ZPARENTDAYGROUPPHOTOSHIGHLIGHT IS "
                      "NOT NULL) GROUP BY 1,2");
    });
    add(highlights, "day_highlights_daygroup_coverage", [&] {
        return rowsOf(database, "SELECT ZKIND, ZTYPE, count(*) n, sum(CASE WHEN ZPARENTDAYGROUPPHOTOSHIGHLIGHT IS "
                                "NULL THEN 1 ELSE 0 END) without_daygroup FROM ZPHOTOSHIGHLIGHT WHERE ZKIND=0 GROUP "
                                "BY 1,2");
    });
    add(memories, "memory_join_sql", [&] {
        return rowsOf(database, "SELECT name, sql FROM sqlite_master WHERE name IN "
                                "('Z_3MEMORIESBEINGCURATEDASSETS','Z_3MEMORIESBEINGEXTENDEDCURATEDASSETS',"
                                "'Z_3MEMORIESBEINGREPRESENTATIVEASSETS')");
    });
}

// Statistics of photos, faces, people, scenes, keywords and analyses, whatever tables the library has.
constexpr std::pair<std::string_view, std::string_view> statistics[] = {
    {"asset_scores",
     "SELECT count(*) n, sum(ZOVERALLAESTHETICSCORE>0) aesthetic_scored, avg(ZOVERALLAESTHETICSCORE) aesthetic_avg, "
     "min(ZOVERALLAESTHETICSCORE) aesthetic_min, max(ZOVERALLAESTHETICSCORE) aesthetic_max, sum(ZCURATIONSCORE>0) "
     "curation_scored, avg(ZCURATIONSCORE) curation_avg, sum(ZFAVORITE) favorites, sum(ZHIDDEN) hidden, "
     "sum(ZTRASHEDSTATE) trashed FROM ZASSET WHERE ZKIND=0"},
    {"asset_kind_subtypes", "SELECT ZKINDSUBTYPE, count(*) n FROM ZASSET WHERE ZKIND=0 GROUP BY 1 ORDER BY 2 DESC"},
    {"asset_burst_pick", "SELECT ZAVALANCHEPICKTYPE, count(*) n FROM ZASSET WHERE ZKIND=0 GROUP BY 1 ORDER BY 2 DESC"},
    {"asset_duplicates", "SELECT ZDUPLICATEASSETVISIBILITYSTATE, count(*) n FROM ZASSET WHERE ZKIND=0 GROUP BY 1"},
    {"asset_depth", "SELECT ZDEPTHTYPE, count(*) n FROM ZASSET WHERE ZKIND=0 GROUP BY 1"},
    {"asset_saved_type", "SELECT ZSAVEDASSETTYPE, count(*) n FROM ZASSET WHERE ZKIND=0 GROUP BY 1 ORDER BY 2 DESC"},
    {"asset_capture_device", "SELECT ZDERIVEDCAMERACAPTUREDEVICE, count(*) n FROM ZASSET WHERE ZKIND=0 GROUP BY 1"},
    {"additional_coverage",
     "SELECT sum(ZOBJECTSALIENCYRECTSDATA IS NOT NULL) saliency, sum(ZASSETDESCRIPTION IS NOT NULL) described, "
     "sum(ZTITLE IS NOT NULL AND ZTITLE<>'') titled, sum(ZREVERSELOCATIONDATAISVALID) place_named, sum(ZSCENEPRINT "
     "IS NOT NULL) sceneprint, sum(ZSCENEANALYSISVERSION>0) scene_analysed, count(*) n FROM "
     "ZADDITIONALASSETATTRIBUTES"},
    {"computed_attribute_averages",
     "SELECT count(*) n, round(avg(ZFAILURESCORE),3) failure, round(avg(ZNOISESCORE),3) noise, "
     "round(avg(ZSHARPLYFOCUSEDSUBJECTSCORE),3) sharp_subject, round(avg(ZTASTEFULLYBLURREDSCORE),3) tasteful_blur, "
     "round(avg(ZLOWLIGHT),3) lowlight, round(avg(ZPLEASANTLIGHTINGSCORE),3) lighting, "
     "round(avg(ZWELLFRAMEDSUBJECTSCORE),3) framed, round(avg(ZINTERESTINGSUBJECTSCORE),3) interesting, "
     "round(avg(ZINTRUSIVEOBJECTPRESENCESCORE),3) intrusive, round(avg(ZWELLTIMEDSHOTSCORE),3) timed, "
     "round(avg(ZPLEASANTCOMPOSITIONSCORE),3) composition FROM ZCOMPUTEDATTRIBUTES"},
    {"aesthetic_histogram",
     "SELECT round(ZOVERALLAESTHETICSCORE,1) bucket, count(*) n FROM ZASSET WHERE ZKIND=0 AND "
     "ZOVERALLAESTHETICSCORE>0 GROUP BY 1 ORDER BY 1"},
    {"face_stats",
     "SELECT count(*) faces, sum(ZQUALITY>0) with_quality, round(avg(ZQUALITY),3) quality_avg, sum(ZBLURSCORE>0) "
     "with_blur, round(avg(ZBLURSCORE),3) blur_avg, sum(ZHASSMILE) smiling, sum(ZEYESSTATE=1) eyes_closed, "
     "sum(ZISLEFTEYECLOSED OR ZISRIGHTEYECLOSED) any_eye_closed, sum(ZHIDDEN) hidden, sum(ZFACEPRINT IS NOT NULL) "
     "printed, sum(ZPERSONFORFACE IS NOT NULL) assigned FROM ZDETECTEDFACE"},
    {"face_expressions",
     "SELECT ZFACEEXPRESSIONTYPE, count(*) n FROM ZDETECTEDFACE GROUP BY 1 ORDER BY 2 DESC LIMIT 10"},
    {"person_types",
     "SELECT ZTYPE, ZVERIFIEDTYPE, count(*) n, sum(ZFACECOUNT) faces FROM ZPERSON GROUP BY 1,2 ORDER BY 3 DESC "
     "LIMIT 10"},
    {"scene_top",
     "SELECT ZSCENEIDENTIFIER, count(*) n, round(avg(ZCONFIDENCE),3) conf FROM ZSCENECLASSIFICATION WHERE "
     "ZCONFIDENCE>0.5 GROUP BY 1 ORDER BY 2 DESC LIMIT 30"},
    {"scene_coverage",
     "SELECT (SELECT count(DISTINCT ZASSETATTRIBUTES) FROM ZSCENECLASSIFICATION) assets_with_scenes, (SELECT "
     "count(DISTINCT ZSCENEIDENTIFIER) FROM ZSCENECLASSIFICATION) distinct_scenes"},
    {"keywords",
     "SELECT k.ZTITLE, count(*) n FROM ZKEYWORD k JOIN Z_1KEYWORDS j ON j.Z_51KEYWORDS=k.Z_PK GROUP BY 1 ORDER BY 2 "
     "DESC LIMIT 10"},
    {"keyword_join_sql", "SELECT sql FROM sqlite_master WHERE name='Z_1KEYWORDS'"},
    {"media_analysis",
     "SELECT count(*) n, sum(ZBLURRINESSSCORE IS NOT NULL) blur_scored, round(avg(ZBLURRINESSSCORE),3) blur_avg, "
     "round(min(ZBLURRINESSSCORE),3) blur_min, round(max(ZBLURRINESSSCORE),3) blur_max, sum(ZEXPOSURESCORE IS NOT "
     "NULL) exposure_scored, round(avg(ZEXPOSURESCORE),3) exposure_avg, round(avg(ZWALLPAPERSCORE),3) "
     "wallpaper_avg, sum(ZCHARACTERRECOGNITIONATTRIBUTES IS NOT NULL) with_text_recognition, "
     "sum(ZIMAGECAPTIONVERSION>0) captioned FROM ZMEDIAANALYSISASSETATTRIBUTES"},
    {"blur_histogram",
     "SELECT round(ZBLURRINESSSCORE,1) bucket, count(*) n FROM ZMEDIAANALYSISASSETATTRIBUTES WHERE ZBLURRINESSSCORE "
     "IS NOT NULL GROUP BY 1 ORDER BY 1"},
    {"asset_extras",
     "SELECT sum(ZPACKEDPREFERREDCROPRECT IS NOT NULL AND ZPACKEDPREFERREDCROPRECT<>0) preferred_crop, "
     "sum(ZPACKEDACCEPTABLECROPRECT IS NOT NULL AND ZPACKEDACCEPTABLECROPRECT<>0) acceptable_crop, "
     "sum(ZFACEAREAPOINTS IS NOT NULL) face_area, sum(ZISDETECTEDSCREENSHOT) screenshots, sum(ZICONICSCORE>0) "
     "iconic, round(avg(ZICONICSCORE),3) iconic_avg, sum(ZHIGHLIGHTVISIBILITYSCORE>0) hl_vis, count(*) n FROM "
     "ZASSET WHERE ZKIND=0"},
    {"subtype_check",
     "SELECT ZKINDSUBTYPE, sum(ZISDETECTEDSCREENSHOT) screenshots, sum(ZPLAYBACKSTYLE=3) live, count(*) n FROM "
     "ZASSET WHERE ZKIND=0 GROUP BY 1"},
    {"camera_models",
     "SELECT ZCAMERAMODEL, count(*) n FROM ZEXTENDEDATTRIBUTES GROUP BY 1 ORDER BY 2 DESC LIMIT 8"},
    {"favorites_vs_scores",
     "SELECT a.ZOVERALLAESTHETICSCORE>=0.5 good_aesthetic, count(*) n, round(avg(m.ZBLURRINESSSCORE),3) blur_avg "
     "FROM ZASSET a JOIN ZMEDIAANALYSISASSETATTRIBUTES m ON m.ZASSET=a.Z_PK WHERE a.ZKIND=0 AND a.ZFAVORITE=1 GROUP "
     "BY 1"},
};

// Photos with a preferred crop and a named face: sizes, crops, the face and the head of the saliency data.
constexpr std::string_view cropSamples =
    "SELECT a.ZUUID uuid, a.ZWIDTH w, a.ZHEIGHT h, a.ZORIENTATION o, a.ZPACKEDPREFERREDCROPRECT packed, "
    "a.ZPACKEDACCEPTABLECROPRECT packed_ok,\n"
    "    f.ZCENTERX cx, f.ZCENTERY cy, f.ZSIZE size, length(x.ZOBJECTSALIENCYRECTSDATA) saliency_bytes, "
    "hex(substr(x.ZOBJECTSALIENCYRECTSDATA,1,24)) saliency_head\n"
    "FROM ZASSET a JOIN ZDETECTEDFACE f ON f.ZASSETFORFACE=a.Z_PK AND f.ZPERSONFORFACE IS NOT NULL\n"
    "JOIN ZADDITIONALASSETATTRIBUTES x ON x.ZASSET=a.Z_PK\n"
    "WHERE a.ZPACKEDPREFERREDCROPRECT IS NOT NULL AND a.ZPACKEDPREFERREDCROPRECT<>0 AND a.ZKIND=0 ORDER BY a.Z_PK "
    "LIMIT 6";
// The newest photos with saliency data, their faces as "x:y:size" texts.
constexpr std::string_view saliencySamples =
    "SELECT a.ZUUID uuid, a.ZWIDTH w, a.ZHEIGHT h, a.ZORIENTATION o, a.ZPACKEDPREFERREDCROPRECT packed, "
    "x.ZOBJECTSALIENCYRECTSDATA blob,\n"
    "    (SELECT group_concat(round(f.ZCENTERX,3)||':'||round(f.ZCENTERY,3)||':'||round(f.ZSIZE,3), ' ') FROM "
    "ZDETECTEDFACE f WHERE f.ZASSETFORFACE=a.Z_PK) faces\n"
    "FROM ZASSET a JOIN ZADDITIONALASSETATTRIBUTES x ON x.ZASSET=a.Z_PK\n"
    "WHERE x.ZOBJECTSALIENCYRECTSDATA IS NOT NULL AND a.ZKIND=0 AND a.ZISDETECTEDSCREENSHOT=0 ORDER BY a.Z_PK DESC "
    "LIMIT 4";
constexpr std::string_view saliencyColumns[] = {"uuid", "w", "h", "o", "packed", "faces"};
// The newest photos with a crop and no face at all.
constexpr std::string_view cropSamplesWithoutFaces =
    "SELECT a.ZUUID uuid, a.ZWIDTH w, a.ZHEIGHT h, a.ZORIENTATION o, a.ZPACKEDPREFERREDCROPRECT packed, "
    "a.ZPACKEDACCEPTABLECROPRECT packed_ok FROM ZASSET a WHERE a.ZPACKEDPREFERREDCROPRECT<>0 AND a.ZKIND=0 AND "
    "a.ZISDETECTEDSCREENSHOT=0 AND NOT EXISTS (SELECT 1 FROM ZDETECTEDFACE f WHERE f.ZASSETFORFACE=a.Z_PK) ORDER BY "
    "a.Z_PK DESC LIMIT 5";
// The newest photos with saliency data and one large face in their upper third.
constexpr std::string_view saliencyWithFace =
    "SELECT a.ZUUID uuid, a.ZWIDTH w, a.ZHEIGHT h, x.ZOBJECTSALIENCYRECTSDATA blob, round(f.ZCENTERX,3) cx, "
    "round(f.ZCENTERY,3) cy, round(f.ZSIZE,3) size, f.ZSOURCEWIDTH fw, f.ZSOURCEHEIGHT fh\n"
    "FROM ZASSET a JOIN ZADDITIONALASSETATTRIBUTES x ON x.ZASSET=a.Z_PK JOIN ZDETECTEDFACE f ON "
    "f.ZASSETFORFACE=a.Z_PK\n"
    "WHERE x.ZOBJECTSALIENCYRECTSDATA IS NOT NULL AND a.ZKIND=0 AND f.ZSIZE>0.2 AND f.ZCENTERY<0.35\n"
    "  AND (SELECT count(*) FROM ZDETECTEDFACE g WHERE g.ZASSETFORFACE=a.Z_PK)=1 ORDER BY a.Z_PK DESC LIMIT 4";
constexpr std::string_view faceColumns[] = {"uuid", "w", "h", "cx", "cy", "size", "fw", "fh"};

// Rows of a sample statement with the named columns as the row gives them (integers as integers, reals,
// texts, anything else null), then the "blob" column's bytes as Base64 when it holds any; none when the
// statement throws.
std::optional<JSON> sampleRows(const SQLiteDatabase& database, std::string_view sql,
                               std::span<const std::string_view> columns)
{
    std::vector<SQLiteRow> rows;
    try {
        rows = database.query(sql);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    JSON::Array samples;
    for (const auto& row : rows) {
        JSON sample = JSON::object();
        for (const auto column : columns)
            sample.set(column, row.json(column));
        if (const SQLiteValue* blob = row.find("blob"); blob != nullptr && blob->asBlob() != nullptr)
            sample.set("blob_b64", Base64::encoded(*blob->asBlob()));
        samples.push_back(std::move(sample));
    }
    return JSON(std::move(samples));
}

// The files the library keeps of its two newest live photos, by name and size; none when the statement
// throws.
std::optional<JSON> livePhotoFiles(const SQLiteDatabase& database, const std::filesystem::path& library)
{
    std::vector<SQLiteRow> rows;
    try {
        rows = database.query("SELECT ZUUID uuid, ZDIRECTORY dir, ZFILENAME file FROM ZASSET WHERE ZKINDSUBTYPE=2 "
                              "AND ZKIND=0 ORDER BY Z_PK DESC LIMIT 2");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    JSON::Array photos;
    for (const auto& row : rows) {
        const std::string uuid = row.string("uuid").value_or("");
        std::string directory = row.string("dir").value_or("");
        if (!row.string("dir")) {
            if (const auto number = row.integer("dir"))
                directory = std::to_string(*number);
        }
        // The folders are named by the database: both go through the confinement helper, so that a
        // directory such as "../.." lists nothing instead of a folder outside the library.
        const auto originals =
            confinedRelativePath(library, directory.empty() ? "originals" : "originals/" + directory);
        const std::string first(UnicodeText::leadingCharacters(uuid, 1));
        const auto derivatives =
            confinedRelativePath(library, first.empty() ? "resources/derivatives" : "resources/derivatives/" + first);
        photos.push_back(JSON::object({{"uuid", JSON(uuid)},
                                       {"file", row.json("file")},
                                       {"originals", fileList(originals, uuid)},
                                       {"derivatives", fileList(derivatives, uuid)}}));
    }
    return JSON(std::move(photos));
}

// ---- the search index -------------------------------------------------------------------------------

bool probeFileExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::optional<SQLiteDatabase> openedIndex(const std::filesystem::path& path)
{
    try {
        return SQLiteDatabase::openReadOnly(path, PhotosLibrary::busyTimeout);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The index's tables, their columns and sizes, its categories and examples of each.
JSON searchIndexLayout(const SQLiteDatabase& index)
{
    JSON layout = JSON::object();
    layout.set("tables", JSON::strings(textsOf(index, tableNames, "name")));
    for (const auto table : searchIndexTables) {
        layout.set("columns_" + std::string(table), JSON::strings(columnsOrNone(index, table)));
        layout.set("rows_" + std::string(table), JSON(countOf(index, "SELECT count(*) c FROM " + std::string(table))));
    }

    try {
        JSON::Array categories;
        for (const auto& row :
             index.query("SELECT category, count(*) n FROM groups GROUP BY 1 ORDER BY 2 DESC LIMIT 40")) {
            categories.push_back(JSON::object(
                {{"category", JSON(row.integer("category").value_or(-1))}, {"n", JSON(row.integer("n").value_or(0))}}));
        }
        layout.set("group_categories", JSON(std::move(categories)));
    } catch (const std::exception&) {
        // Without categories the pair is left out.
    }

    std::vector<SQLiteRow> rows;
    try {
        rows = index.query("SELECT g.category, g.content_string, count(ga.assetId) assets FROM groups g JOIN ga ON "
                           "ga.groupid=g.rowid WHERE g.category IN (SELECT category FROM groups GROUP BY category "
                           "ORDER BY count(*) DESC LIMIT 12) GROUP BY g.rowid ORDER BY g.category, assets DESC");
    } catch (const std::exception&) {
        layout.set("group_examples", JSON(queryFailed));
        return layout;
    }
    std::map<std::int64_t, JSON::Array> examples;  // categories in ascending numeric order
    for (const auto& row : rows) {
        auto& kept = examples[row.integer("category").value_or(-1)];
        if (kept.size() >= examplesPerCategory)
            continue;
        kept.push_back(JSON::object({{"s", JSON(row.string("content_string").value_or("?"))},
                                     {"n", JSON(row.integer("assets").value_or(0))}}));
    }
    JSON byCategory = JSON::object();
    for (auto& [category, kept] : examples)
        byCategory.set(std::to_string(category), JSON(std::move(kept)));
    layout.set("group_examples", std::move(byCategory));
    return layout;
}

// The first photos of the index read in each UUID layout, with the capture date of the library's photo
// of that UUID where there is one.
JSON searchUUIDSamples(const std::vector<SQLiteRow>& rows, const SQLiteDatabase& database)
{
    JSON::Array samples;
    for (const auto& row : rows) {
        const std::int64_t u0 = row.integer("uuid_0").value_or(0);
        const std::int64_t u1 = row.integer("uuid_1").value_or(0);
        JSON sample = JSON::object({{"rowid", JSON(row.integer("rowid").value_or(0))},
                                    {"uuid_0", JSON(u0)},
                                    {"uuid_1", JSON(u1)},
                                    {"created", JSON(row.real("creationDate").value_or(0.0))}});
        for (const auto& [encoding, uuid] : PhotosSearchIndex::uuidCandidates(u0, u1)) {
            JSON match;
            try {
                const auto photos =
                    database.query("SELECT ZDATECREATED d FROM ZASSET WHERE ZUUID=?", {SQLiteValue::text(uuid)});
                if (!photos.empty()) {
                    match = JSON::object(
                        {{"uuid", JSON(uuid)}, {"date", JSON(photos.front().real("d").value_or(0.0))}});
                }
            } catch (const std::exception&) {
                // No photo to show: the pair stays null.
            }
            sample.set(encoding, std::move(match));
        }
        samples.push_back(std::move(sample));
    }
    return JSON(std::move(samples));
}

// The first photos of the index in every layout, and the layout the index detects; nothing when the
// index's photos cannot be read.
void addSearchIndexCalibration(JSON& report, const PhotosLibrary& library, const std::filesystem::path& path)
{
    const auto index = probeFileExists(path) ? openedIndex(path) : std::nullopt;
    if (!index)
        return;
    std::vector<SQLiteRow> sample;
    try {
        sample = index->query("SELECT rowid, uuid_0, uuid_1, creationDate FROM assets ORDER BY rowid LIMIT 3");
    } catch (const std::exception&) {
        return;
    }
    report.set("search_uuid_samples", searchUUIDSamples(sample, library.database()));
    std::optional<PhotosSearchIndex> detected;
    try {
        detected = PhotosSearchIndex::open(library);
    } catch (const std::exception&) {
        detected.reset();
    }
    report.set("search_index_calibration",
               detected ? JSON(PhotosSearchIndex::rawValue(detected->encoding())) : JSON("failed"));
}

// Every index of the search index database as "<table>: <statement>" (its name when SQLite made it), and
// the statements of its main tables.
void addSearchIndexSchema(JSON& report, const SQLiteDatabase& index)
{
    JSON::Array indexes;
    try {
        for (const auto& row : index.query("SELECT name, tbl_name, sql FROM sqlite_master WHERE type='index'")) {
            const std::string statement = row.string("sql").value_or(row.string("name").value_or(""));
            indexes.emplace_back(row.string("tbl_name").value_or("") + ": " + statement);
        }
    } catch (const std::exception&) {
        indexes.clear();
    }
    report.set("psi_indexes", JSON(std::move(indexes)));
    report.set("psi_tables_sql", JSON::strings(textsOf(index,
                                                       "SELECT sql FROM sqlite_master WHERE type='table' AND name IN "
                                                       "('ga','groups','assets')",
                                                       "sql")));
}

// The opening of the library's index and three searches, each with the steps the search reported.
JSON searchTiming(const PhotosLibrary& library)
{
    const auto opening = Steady::now();
    std::optional<PhotosSearchIndex> index;
    try {
        index = PhotosSearchIndex::open(library);
    } catch (const std::exception&) {
        index.reset();
    }
    if (!index)
        return JSON::array({JSON::object({{"step", JSON("open failed")}})});
    JSON::Array timing{JSON::object({{"step", JSON("open+calibrate")}, {"seconds", secondsSince(opening)}})};

    auto steps = std::make_shared<JSON::Array>();
    index->setTrace([steps](const std::string& label, double seconds) {
        steps->push_back(JSON::object({{"step", JSON(label)}, {"seconds", JSON(seconds)}}));
    });
    for (const auto query : searchQueries) {
        const auto start = Steady::now();
        steps->clear();
        std::optional<PhotosSearchIndex::Result> result;
        try {
            result = index->search(query);
        } catch (const std::exception&) {
            result.reset();
        }
        const JSON seconds = secondsSince(start);
        JSON::Array terms;
        if (result) {
            for (const auto& term : result->terms)
                terms.emplace_back(term.text + " (" + std::to_string(term.category) + ", " +
                                   std::to_string(term.assets) + ")");
        }
        timing.push_back(JSON::object({{"query", JSON(query)},
                                       {"seconds", seconds},
                                       {"count", JSON(result ? result->count : std::int64_t{-1})},
                                       {"terms", JSON(std::move(terms))},
                                       {"steps", JSON(*steps)}}));
    }
    return JSON(std::move(timing));
}

// ---- the photo cache --------------------------------------------------------------------------------

// The times of a live and a cached read of one list; their results and errors do not matter here.
template <typename Live, typename Cached>
JSON comparison(std::string_view list, const Live& live, const Cached& cached)
{
    const auto discarding = [](const auto& read) {
        try {
            (void)read();
        } catch (const std::exception&) {
            // Only the time counts.
        }
    };
    const auto start = Steady::now();
    discarding(live);
    const auto middle = Steady::now();
    discarding(cached);
    const auto end = Steady::now();
    return JSON::object({{"list", JSON(list)},
                         {"live_seconds", secondsBetween(start, middle)},
                         {"cached_seconds", secondsBetween(middle, end)}});
}

// The cache's checks, a full rebuild whatever they found, and each list read from the cache against
// the same list read from the library.
JSON cacheTiming(const PhotosLibrary& library)
{
    const auto cache = PhotoCache::shared(library);
    if (!cache)
        return JSON::array();
    JSON::Array timing;

    auto start = Steady::now();
    const bool usable = cache->isUsable(library);
    const bool filesUnchanged = cache->isFileFresh(library);
    timing.push_back(JSON::object({{"step", JSON("usable+files check")},
                                   {"seconds", secondsSince(start)},
                                   {"usable", JSON(usable)},
                                   {"files_unchanged", JSON(filesUnchanged)}}));

    start = Steady::now();
    const bool fresh = cache->isFresh(library);
    timing.push_back(
        JSON::object({{"step", JSON("content check")}, {"seconds", secondsSince(start)}, {"fresh", JSON(fresh)}}));

    start = Steady::now();
    try {
        cache->rebuild(library);
        timing.push_back(JSON::object({{"step", JSON("rebuild")}, {"seconds", secondsSince(start)}}));
    } catch (const std::exception& error) {
        timing.push_back(JSON::object({{"step", JSON("rebuild failed")}, {"error", JSON(error.what())}}));
    }

    timing.push_back(comparison("events", [&] { return library.highlightEvents(); },
                                [&] { return cache->events(30, 150); }));
    timing.push_back(comparison("albums", [&] { return library.albumsFromDatabase(30); },
                                [&] { return cache->albums(30); }));
    timing.push_back(comparison("people", [&] { return library.peopleFromDatabase(20); },
                                [&] { return cache->people(20); }));
    timing.push_back(comparison(
        "dates",
        [&] {
            return library.database().query("SELECT a.ZUUID, a.ZDATECREATED FROM ZASSET a WHERE " +
                                            std::string(PhotosLibrary::visibilityFilter));
        },
        [&] { return cache->dates(); }));

    timing.push_back(JSON::object({{"file_bytes", JSON(sizeOf(cache->url()))}}));
    return JSON(std::move(timing));
}

}  // namespace

JSON PhotosLibrary::eventProbe() const
{
    const SQLiteDatabase& database = *database_;
    JSON report = JSON::object();

    const auto tables = textsOf(database, tableNames, "name");
    report.set("tables", tableSummaries(database, tables));
    addGroupingMembers(report, database, tables);

    JSON columns = JSON::object();
    for (const auto table : columnTables) {
        if (contains(tables, table))
            columns.set(table, JSON::strings(columnsOrNone(database, table)));
    }
    report.set("columns", std::move(columns));

    for (const auto& [key, sql] : statistics)
        report.set(key, rowsOf(database, sql));

    // The search index: its layout, then the readings of its first photos and the layout the index
    // detects, each on a connection of its own.
    const auto indexPath = PhotosSearchIndex::url(*this);
    {
        const auto index = probeFileExists(indexPath) ? openedIndex(indexPath) : std::nullopt;
        report.set("search_index", index ? searchIndexLayout(*index) : JSON("absent or unreadable"));
    }
    addSearchIndexCalibration(report, *this, indexPath);

    report.set("crop_samples", rowsOf(database, cropSamples));
    if (auto files = livePhotoFiles(database, url_))
        report.set("live_photo_files", std::move(*files));
    if (auto samples = sampleRows(database, saliencySamples, saliencyColumns))
        report.set("saliency_samples", std::move(*samples));
    report.set("crop_samples_no_face", rowsOf(database, cropSamplesWithoutFaces));
    // Opened without looking for the file first: a missing file fails to open all the same.
    if (const auto index = openedIndex(indexPath))
        addSearchIndexSchema(report, *index);

    // The searches run before the next sample statement; their member follows it.
    JSON searches = searchTiming(*this);
    if (auto samples = sampleRows(database, saliencyWithFace, faceColumns))
        report.set("saliency_with_face", std::move(*samples));
    report.set("search_timing", std::move(searches));
    report.set("cache_timing", cacheTiming(*this));

    report.set("asset_links", matching(columnsOrNone(database, "ZASSET"), linkWords));
    if (contains(tables, "ZADDITIONALASSETATTRIBUTES")) {
        report.set("additional_attr_columns",
                   matching(columnsOrNone(database, "ZADDITIONALASSETATTRIBUTES"), attributeWords));
    }
    return report;
}

}  // namespace rirazovar
