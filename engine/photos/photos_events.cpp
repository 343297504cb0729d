// Trips and days: the highlights of the Photos database that the subject choice offers.
#include <algorithm>

#include "engine/core/localization.h"
#include "engine/core/text_trimming.h"
#include "engine/photos/photo_cache.h"
#include "engine/photos/photos_library.h"
#include "engine/photos/sql_lists.h"

namespace rirazovar {

namespace {

// The Photos application's highlight kinds and visibility state the reader uses.
constexpr std::int64_t tripKind = 3;
constexpr std::int64_t dayKind = 0;
constexpr std::int64_t featuredVisibility = 3;

// Photo counts and earliest photos of the highlights one ZASSET column groups photos into.
std::string countQuery(std::string_view column)
{
    return "SELECT " + std::string(column) + " hl, count(*) n, a.ZUUID first, min(a.ZDATECREATED) d FROM ZASSET a WHERE " +
           std::string(PhotosLibrary::visibilityFilter) + " AND hl IS NOT NULL GROUP BY 1";
}

// Photos writes a private-use separator (U+F8FF) into some titles; what precedes it is the title.
std::string eventTitle(const SQLiteRow& row, std::optional<double> start)
{
    const std::string title = row.string("title").value_or("");
    static const std::string separator = "\xEF\xA3\xBF";  // U+F8FF in UTF-8
    std::size_t begin = 0;
    while (title.compare(begin, separator.size(), separator) == 0)
        begin += separator.size();
    std::string piece = title;
    if (begin < title.size()) {
        const std::size_t next = title.find(separator, begin);
        piece = title.substr(begin, next == std::string::npos ? std::string::npos : next - begin);
    }
    std::string result = stripped(piece);
    if (!result.empty())
        return result;
    return start ? PhotosLibrary::isoDate(*start, 0).substr(0, 10) : std::string();
}

}  // namespace

std::vector<PhotosLibrary::Event> PhotosLibrary::events(std::int64_t minimum, std::int64_t dayMinimum) const
{
    // A usable cache answers even when the library changed since its build: the warm-up keeps it fresh.
    if (const auto cache = PhotoCache::shared(*this); cache && cache->isUsable(*this)) {
        try {
            return cache->events(minimum, dayMinimum);
        } catch (const SQLiteError&) {
            // A cache that cannot be read leaves the answer to the library, without a message.
        }
    }
    return selectEvents(highlightEvents(), minimum, dayMinimum);
}

std::vector<PhotosLibrary::Event> PhotosLibrary::highlightEvents(std::optional<KeyCounts> tripCounts,
                                                                 std::optional<KeyCounts> dayCounts,
                                                                 std::optional<KeyUUIDs> keyPhotos,
                                                                 std::optional<KeyUUIDs> knownPhotos) const
{
    if (!supportsHighlights())
        throw EngineError(localized("This version of Photos keeps no trips or days the app can read."));
    // The rebuild of the photo cache passes the maps it gathered; every other caller passes none.
    const bool given = tripCounts || dayCounts || keyPhotos || knownPhotos;
    return mappingSchemaErrors([&] {
        KeyCounts trips = std::move(tripCounts).value_or(KeyCounts{});
        KeyCounts days = std::move(dayCounts).value_or(KeyCounts{});
        KeyUUIDs keys = std::move(keyPhotos).value_or(KeyUUIDs{});
        KeyUUIDs known = std::move(knownPhotos).value_or(KeyUUIDs{});
        if (!given) {
            // The bare a.ZUUID beside min() comes from the row holding the minimum: the earliest photo.
            for (const auto& row : database_->query(countQuery("ZDAYGROUPHIGHLIGHTBEINGASSETS"))) {
                const auto highlight = row.integer("hl");
                if (!highlight)
                    continue;
                trips[*highlight] = row.integer("n").value_or(0);
                if (auto first = row.string("first"))
                    keys[*highlight] = std::move(*first);
                else
                    keys.erase(*highlight);
            }
            for (const auto& row : database_->query(countQuery("ZHIGHLIGHTBEINGASSETS"))) {
                const auto highlight = row.integer("hl");
                if (!highlight)
                    continue;
                days[*highlight] = row.integer("n").value_or(0);
                if (auto first = row.string("first"))
                    keys.try_emplace(*highlight, std::move(*first));
            }
        }

        const auto columns = columnNames("ZPHOTOSHIGHLIGHT");
        const std::string tripKey = SQLLists::hasName(columns, "ZDAYGROUPKEYASSETPRIVATE") ? "h.ZDAYGROUPKEYASSETPRIVATE" : "NULL";
        const std::string dayKey = SQLLists::hasName(columns, "ZKEYASSETPRIVATE") ? "h.ZKEYASSETPRIVATE" : "NULL";
        const auto rows = database_->query(
            "SELECT h.Z_PK pk, h.ZUUID uuid, h.ZKIND kind, h.ZTITLE title, h.ZSUBTITLE place, h.ZSTARTDATE start, "
            "h.ZENDDATE end,\n    h.ZVISIBILITYSTATE visibility, " +
            tripKey + " trip_key_pk, " + dayKey + " day_key_pk\nFROM ZPHOTOSHIGHLIGHT h WHERE h.ZKIND IN (0, 3)");

        // The chosen key photos, looked up without the visibility filter: a hidden key photo still
        // stands for its highlight.
        std::vector<std::int64_t> missing;
        std::unordered_set<std::int64_t> asked;
        for (const auto& row : rows) {
            for (const char* column : {"trip_key_pk", "day_key_pk"}) {
                const auto key = row.integer(column);
                if (key && !known.contains(*key) && asked.insert(*key).second)
                    missing.push_back(*key);
            }
        }
        addAssetUUIDs(missing, known);

        std::vector<Event> made;
        for (const auto& row : rows) {
            const auto pk = row.integer("pk");
            auto uuid = row.string("uuid");
            if (!pk || !uuid)
                continue;
            const std::int64_t kind = row.integer("kind").value_or(-1);
            const bool trip = kind == tripKind;
            const KeyCounts& counts = trip ? trips : days;
            const auto count = counts.find(*pk);
            if (count == counts.end() || count->second < 1)
                continue;

            Event event;
            event.uuid = std::move(*uuid);
            event.scope = trip ? "trip" : "day";
            event.count = count->second;
            event.start = row.real("start");
            event.end = row.real("end");
            event.title = eventTitle(row, event.start);
            event.place = stripped(row.string("place").value_or(""));
            if (const auto key = row.integer(trip ? "trip_key_pk" : "day_key_pk"); key && known.contains(*key))
                event.keyAssetUUID = known.at(*key);
            else if (const auto fallback = keys.find(*pk); fallback != keys.end())
                event.keyAssetUUID = fallback->second;
            if (event.start)
                event.firstDate = isoDate(*event.start, 0);
            if (event.end)
                event.lastDate = isoDate(*event.end, 0);
            event.featured = kind == dayKind && row.integer("visibility") == featuredVisibility;
            made.push_back(std::move(event));
        }
        return made;
    });
}

void PhotosLibrary::addAssetUUIDs(std::span<const std::int64_t> keys, KeyUUIDs& known) const
{
    SQLLists::forEachRun<std::int64_t>(keys, [&](const std::string& placeholders,
                                                 const SQLiteDatabase::Arguments& arguments) {
        for (const auto& row : database_->query(
                 "SELECT Z_PK pk, ZUUID uuid FROM ZASSET WHERE Z_PK IN (" + placeholders + ")", arguments)) {
            const auto pk = row.integer("pk");
            auto uuid = row.string("uuid");
            if (pk && uuid)
                known[*pk] = std::move(*uuid);
        }
    });
}

std::vector<PhotosLibrary::Event> PhotosLibrary::selectEvents(std::vector<Event> events, std::int64_t minimum,
                                                              std::int64_t dayMinimum)
{
    std::vector<Event> trips;
    std::vector<Event> rest;
    for (auto& event : events) {
        if (event.scope == "trip") {
            if (event.count >= minimum)
                trips.push_back(std::move(event));
        } else if (event.count >= dayMinimum || (event.featured && event.count >= minimum)) {
            rest.push_back(std::move(event));
        }
    }
    const auto before = [](const Event& a, const Event& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.start.value_or(0.0) > b.start.value_or(0.0);
    };
    std::stable_sort(trips.begin(), trips.end(), before);
    std::stable_sort(rest.begin(), rest.end(), before);
    trips.insert(trips.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return trips;
}

}  // namespace rirazovar
