// The photo cache file of one library: its name and tables, the stamps that tell whether the library
// changed, the rebuild, and the reads that answer the subject choice's lists.
#include "engine/photos/photo_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "engine/core/engine_error.h"
#include "engine/core/file_stamp.h"
#include "engine/core/localization.h"
#include "engine/core/python_float.h"
#include "engine/core/sha256.h"
#include "engine/photos/sql_lists.h"

namespace rirazovar {

namespace {

constexpr double busyTimeout = 20.0;
// Rows between the progress reports of the photo scan and of the bulk inserts.
constexpr std::int64_t cadence = 5000;

constexpr const char* tableScript =
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);\n"
    "CREATE TABLE IF NOT EXISTS assets (uuid TEXT PRIMARY KEY, created REAL, favorite INTEGER, live INTEGER, "
    "directory TEXT, blur REAL, aesthetic REAL);\n"
    "CREATE TABLE IF NOT EXISTS highlights (uuid TEXT PRIMARY KEY, scope TEXT, title TEXT, place TEXT, count INTEGER, "
    "key_uuid TEXT, first_date TEXT, last_date TEXT, start REAL, end REAL, featured INTEGER);\n"
    "CREATE TABLE IF NOT EXISTS albums (uuid TEXT PRIMARY KEY, title TEXT, count INTEGER, key_uuid TEXT, "
    "first_date TEXT, last_date TEXT, position INTEGER);\n"
    "CREATE TABLE IF NOT EXISTS people (uuid TEXT PRIMARY KEY, name TEXT, photos INTEGER, pk INTEGER, "
    "key_face INTEGER, position INTEGER);\n";

std::optional<double> doubleOf(std::string_view text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Seconds with one decimal, in the C locale whatever the user's.
std::string oneDecimal(double seconds)
{
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
    return error == std::errc() ? std::string(text, end) : std::string("0.0");
}

double cacheSecondsBetween(PhotoCache::Clock::time_point from, PhotoCache::Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

std::string stampText(std::int64_t photos, double latest, std::int64_t largest, std::int64_t favourites)
{
    return "1:" + std::to_string(photos) + ":" + PythonFloat::repr(latest) + ":" + std::to_string(largest) + ":" +
           std::to_string(favourites);
}

// "<size>:<seconds since 1970>" of one file, "0:0.0" when its status cannot be read.
std::string filePart(const std::filesystem::path& file)
{
    const auto stamp = fileStamp(file);
    if (!stamp)
        return "0:0.0";
    const std::int64_t seconds = stamp->modified / 1'000'000'000;
    const std::int64_t nanoseconds = stamp->modified % 1'000'000'000;
    return std::to_string(stamp->size) + ":" +
           PythonFloat::repr(static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9);
}

void throwIfStopped(const std::atomic<bool>* stop, auto stopped)
{
    if (stop != nullptr && stop->load(std::memory_order_relaxed))
        throw stopped;
}

SQLiteValue textOrNull(const std::optional<std::string>& value)
{
    return value ? SQLiteValue::text(*value) : SQLiteValue::null();
}

SQLiteValue realOrNull(const std::optional<double>& value)
{
    return value ? SQLiteValue::real(*value) : SQLiteValue::null();
}

SQLiteValue integerOrNull(const std::optional<std::int64_t>& value)
{
    return value ? SQLiteValue::integer(*value) : SQLiteValue::null();
}

// Runs a statement without rows on the connection and throws SQLite's message when it fails.
void execute(sqlite3* handle, const char* sql)
{
    if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SQLiteError(sqlite3_errmsg(handle));
}

}  // namespace

// ---- progress -----------------------------------------------------------------------------------------

PhotoCache::Progress::Progress() : started(Clock::now()), stepStarted(started) {}

std::optional<PhotoCache::Progress::Step> PhotoCache::Progress::stepOf(std::int64_t raw)
{
    if (raw < 1 || raw > static_cast<std::int64_t>(allSteps.size()))
        return std::nullopt;
    return static_cast<Step>(raw);
}

double PhotoCache::Progress::fraction(Clock::time_point now) const
{
    std::array<double, 5> weights = defaultSeconds;
    for (const auto& [which, seconds] : expected)
        weights[indexOf(which)] = seconds;
    double total = 0.0;
    for (const double weight : weights)
        total += weight;
    const std::size_t index = indexOf(step);
    double done = 0.0;
    for (std::size_t i = 0; i < index; ++i)
        done += weights[i];
    const double current = weights[index];

    double result = 0.0;
    if (step == Step::saving && photos && *photos >= 1) {
        result = (done + current * std::min(static_cast<double>(saved) / static_cast<double>(*photos), 1.0)) / total;
    } else {
        // Approaches 95 % of the step's share and never reaches the next step on its own. A step expected
        // to be very short still grows on a time scale of half a second.
        const double elapsed = cacheSecondsBetween(stepStarted, now);
        const double tau = current > 0.5 ? current : 0.5;
        result = (done + current * (1.0 - std::exp(-elapsed / tau)) * 0.95) / total;
    }
    if (std::isnan(result))  // every step expected to take no time
        return 1.0;
    return std::min(result, 1.0);
}

// ---- the file -----------------------------------------------------------------------------------------

std::string PhotoCache::libraryPath(const std::filesystem::path& libraryURL)
{
    std::string text = libraryURL.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string PhotoCache::fileName(const std::filesystem::path& libraryURL)
{
    const std::string path = libraryPath(libraryURL);
    std::string name = std::filesystem::path(path).stem().string();
    std::replace(name.begin(), name.end(), ':', '-');
    return name + "-" + sha256Hex(path).substr(0, 12) + ".sqlite";
}

namespace {

std::filesystem::path cacheFile(const std::filesystem::path& libraryURL)
{
    const auto folder = PhotoCache::directory();
    if (!folder)
        throw EngineError(localized("The photo cache has no folder."));
    std::filesystem::create_directories(*folder);
    return *folder / PhotoCache::fileName(libraryURL);
}

}  // namespace

PhotoCache::PhotoCache(const std::filesystem::path& libraryURL)
    : url_(cacheFile(libraryURL)), libraryURL_(libraryURL), database_(SQLiteDatabase::openWritable(url_, busyTimeout))
{
    execute(database_.handle(), tableScript);
}

// ---- stamps and state ---------------------------------------------------------------------------------

std::optional<std::string> PhotoCache::stamp(const PhotosLibrary& library)
{
    const auto columns = library.columnNames("ZASSET");
    const std::string latest = SQLLists::hasName(columns, "ZMODIFICATIONDATE") ? "max(ZMODIFICATIONDATE)" : "0";
    try {
        const auto rows = library.database().query("SELECT count(*) n, " + latest + " m, max(Z_PK) k, sum(ZFAVORITE) f FROM ZASSET a WHERE " +
                                                   std::string(PhotosLibrary::visibilityFilter));
        if (rows.empty())
            return std::nullopt;
        const SQLiteRow& row = rows.front();
        return stampText(row.integer("n").value_or(0), row.real("m").value_or(0.0), row.integer("k").value_or(0),
                         row.integer("f").value_or(0));
    } catch (const SQLiteError&) {
        return std::nullopt;  // a library that cannot be counted is not fresh
    }
}

std::string PhotoCache::fileStamp(const std::filesystem::path& libraryURL)
{
    const auto database = libraryURL / "database";
    return filePart(database / "Photos.sqlite") + "|" + filePart(database / "Photos.sqlite-wal");
}

std::optional<std::string> PhotoCache::metaValue(std::string_view key) const
{
    std::lock_guard guard(lock_);
    try {
        const auto rows = database_.query("SELECT value FROM meta WHERE key=?", {SQLiteValue::text(std::string(key))});
        return rows.empty() ? std::nullopt : rows.front().string("value");
    } catch (const SQLiteError&) {
        return std::nullopt;  // an entry that cannot be read counts as missing
    }
}

bool PhotoCache::isUsable(const PhotosLibrary& library) const
{
    return metaValue("stamp") && metaValue("library") == libraryPath(library.url());
}

bool PhotoCache::isFresh(const PhotosLibrary& library) const
{
    const auto current = stamp(library);
    return current && metaValue("stamp") == current;
}

bool PhotoCache::isFileFresh(const PhotosLibrary& library) const
{
    return metaValue("file_stamp") == fileStamp(library.url());
}

void PhotoCache::recordFileStamp(const PhotosLibrary& library)
{
    const std::string current = fileStamp(library.url());
    std::lock_guard guard(lock_);
    try {
        (void)database_.query("INSERT OR REPLACE INTO meta VALUES (?,?)",
                              {SQLiteValue::text("file_stamp"), SQLiteValue::text(current)});
    } catch (const SQLiteError&) {
        // Only the next warm-up's shortcut is lost: it counts the library again.
    }
}

std::optional<PhotoCache::Clock::time_point> PhotoCache::builtAt() const
{
    const auto text = metaValue("built_at");
    const auto seconds = text ? doubleOf(*text) : std::nullopt;
    // A time the clock cannot hold (about 292 years either side of 1970) is no build time either.
    constexpr double limit = 9.2e9;
    if (!seconds || !(std::fabs(*seconds) < limit))
        return std::nullopt;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*seconds)));
}

// ---- the rebuild --------------------------------------------------------------------------------------

namespace {

// One photo as the rebuild read it.
struct Photo {
    std::int64_t pk = 0;
    std::string uuid;
    double created = 0.0;
    bool favorite = false;
    bool live = false;
    std::optional<std::string> directory;
    std::optional<double> aesthetic;
};

}  // namespace

struct PhotoCache::Build {
    Progress record;
    std::vector<Photo> photos;
    std::unordered_map<std::int64_t, double> blur;
    std::vector<PhotosLibrary::Event> events;
    std::vector<PhotosLibrary::Album> albums;
    std::vector<PhotosLibrary::Person> people;
    std::string stamp;
    std::vector<double> durations;  // seconds of each finished step
};

void PhotoCache::rebuild(const PhotosLibrary& library, const ProgressFunction& progress)
{
    rebuild(library, progress, nullptr);
}

void PhotoCache::rebuild(const PhotosLibrary& library, const ProgressFunction& progress, const std::atomic<bool>* stop)
{
    Build build;
    const auto report = [&] {
        if (progress)
            progress(build.record);
    };
    const auto finishStep = [&](Progress::Step next) {
        throwIfStopped(stop, Stopped{});
        const auto now = Clock::now();
        build.durations.push_back(cacheSecondsBetween(build.record.stepStarted, now));
        build.record.step = next;
        build.record.stepStarted = now;
        report();
    };

    // The previous build's step times give this one its time scale.
    if (const auto measured = metaValue("step_seconds")) {
        std::size_t index = 0;
        std::string_view rest = *measured;
        while (!rest.empty() && index < Progress::allSteps.size()) {
            const std::size_t comma = rest.find(',');
            const std::string_view piece = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            if (piece.empty())
                continue;
            if (const auto seconds = doubleOf(piece))
                build.record.expected[Progress::allSteps[index]] = *seconds;
            ++index;
        }
    }
    report();

    // Photos: one streamed scan of the visible photos, folded into the photo list and the highlight maps.
    const auto columns = library.columnNames("ZASSET");
    const bool modification = SQLLists::hasName(columns, "ZMODIFICATIONDATE");
    const bool highlights = library.supportsHighlights();
    const PhotosLibrary::Quality& quality = library.quality();
    std::string sql = "SELECT a.Z_PK pk, a.ZUUID uuid, a.ZDATECREATED created, a.ZFAVORITE favorite, a.ZDIRECTORY directory";
    if (modification)
        sql += ", a.ZMODIFICATIONDATE modified";
    if (quality.subtype)
        sql += ", a.ZKINDSUBTYPE kind_subtype";
    if (quality.aesthetic)
        sql += ", a.ZOVERALLAESTHETICSCORE aesthetic";
    if (highlights)
        sql += ", a.ZHIGHLIGHTBEINGASSETS day, a.ZDAYGROUPHIGHLIGHTBEINGASSETS trip";
    sql += " FROM ZASSET a WHERE " + std::string(PhotosLibrary::visibilityFilter);

    PhotosLibrary::KeyUUIDs known;
    PhotosLibrary::KeyCounts tripCounts;
    PhotosLibrary::KeyCounts dayCounts;
    PhotosLibrary::KeyUUIDs keyPhotos;
    std::unordered_map<std::int64_t, double> keyTimes;
    double latest = 0.0;
    std::int64_t largest = 0;
    std::int64_t favourites = 0;
    library.database().forEachRow(sql, {}, [&](const SQLiteRow& row) {
        throwIfStopped(stop, Stopped{});
        const auto key = row.integer("pk");
        auto uuid = row.string("uuid");
        if (!key || !uuid)
            return;
        Photo photo;
        photo.pk = *key;
        photo.created = row.real("created").value_or(0.0);
        photo.favorite = row.boolean("favorite");
        photo.live = row.integer("kind_subtype") == 2;
        if (auto directory = row.string("directory"))
            photo.directory = std::move(*directory);
        else if (const auto number = row.integer("directory"))
            photo.directory = std::to_string(*number);
        photo.aesthetic = row.real("aesthetic");
        known[*key] = *uuid;

        if (const auto modified = row.real("modified"))
            latest = std::max(latest, *modified);
        largest = std::max(largest, *key);
        if (photo.favorite)
            ++favourites;
        // The key photo of a highlight is its earliest photo; a day that is also counted as a trip keeps
        // the trip's.
        for (const bool trip : {true, false}) {
            const auto highlight = row.integer(trip ? "trip" : "day");
            if (!highlight)
                continue;
            ++(trip ? tripCounts : dayCounts)[*highlight];
            const auto held = keyTimes.find(*highlight);
            if (held != keyTimes.end() && !(photo.created < held->second))
                continue;
            if (!trip && tripCounts.contains(*highlight))
                continue;
            keyTimes[*highlight] = photo.created;
            keyPhotos[*highlight] = *uuid;
        }
        photo.uuid = std::move(*uuid);
        build.photos.push_back(std::move(photo));
        if (static_cast<std::int64_t>(build.photos.size()) % cadence == 0) {
            build.record.photos = static_cast<std::int64_t>(build.photos.size());
            report();
        }
    });
    const auto photoCount = static_cast<std::int64_t>(build.photos.size());
    build.record.photos = photoCount;
    build.stamp = stampText(photoCount, latest, largest, favourites);

    if (quality.media) {
        library.database().forEachRow(
            "SELECT ZASSET pk, ZBLURRINESSSCORE blur FROM ZMEDIAANALYSISASSETATTRIBUTES WHERE ZASSET IS NOT NULL", {},
            [&](const SQLiteRow& row) {
                throwIfStopped(stop, Stopped{});
                const auto key = row.integer("pk");
                const auto blur = row.real("blur");
                if (key && blur)
                    build.blur[*key] = *blur;
            });
    }

    // Trips and days, counted from the scan.
    finishStep(Progress::Step::events);
    if (highlights) {
        build.events = library.highlightEvents(std::move(tripCounts), std::move(dayCounts), std::move(keyPhotos),
                                               std::move(known));
    }
    const auto trips = std::count_if(build.events.begin(), build.events.end(),
                                     [](const PhotosLibrary::Event& event) { return event.scope == "trip"; });
    build.record.trips = static_cast<std::int64_t>(trips);
    build.record.days = static_cast<std::int64_t>(build.events.size()) - build.record.trips.value_or(0);

    // Albums and people, counted against the photos the scan read.
    finishStep(Progress::Step::albums);
    std::unordered_set<std::int64_t> photoKeys;
    {
        std::unordered_map<std::int64_t, PhotosLibrary::PhotoFacts> facts;
        facts.reserve(build.photos.size());
        photoKeys.reserve(build.photos.size());
        for (const Photo& photo : build.photos) {
            facts[photo.pk] = {photo.uuid, photo.created};
            photoKeys.insert(photo.pk);
        }
        build.albums = library.cacheAlbums(facts);
    }
    build.record.albums = static_cast<std::int64_t>(build.albums.size());

    finishStep(Progress::Step::people);
    build.people = library.cachePeople(photoKeys);
    build.record.people = static_cast<std::int64_t>(std::count_if(
        build.people.begin(), build.people.end(), [](const PhotosLibrary::Person& person) { return person.name.has_value(); }));

    finishStep(Progress::Step::saving);
    save(library, build, progress, stop);
}

void PhotoCache::save(const PhotosLibrary& library, Build& build, const ProgressFunction& progress,
                      const std::atomic<bool>* stop)
{
    sqlite3* handle = database_.handle();
    std::lock_guard guard(lock_);
    execute(handle, "BEGIN");
    try {
        for (const char* table : {"assets", "highlights", "albums", "people"})
            (void)database_.query(std::string("DELETE FROM ") + table);

        database_.executeMany(
            "INSERT INTO assets VALUES (?,?,?,?,?,?,?)", static_cast<std::int64_t>(build.photos.size()),
            [&](std::int64_t index) {
                throwIfStopped(stop, Stopped{});
                const Photo& photo = build.photos[static_cast<std::size_t>(index)];
                const auto blur = build.blur.find(photo.pk);
                return SQLiteDatabase::Arguments{
                    SQLiteValue::text(photo.uuid),
                    SQLiteValue::real(photo.created),
                    SQLiteValue::integer(photo.favorite ? 1 : 0),
                    SQLiteValue::integer(photo.live ? 1 : 0),
                    textOrNull(photo.directory),
                    blur != build.blur.end() ? SQLiteValue::real(blur->second) : SQLiteValue::null(),
                    realOrNull(photo.aesthetic),
                };
            },
            cadence,
            [&](std::int64_t done) {
                build.record.saved = done;
                if (progress)
                    progress(build.record);
            });

        std::vector<SQLiteDatabase::Arguments> rows;
        for (const auto& event : build.events) {
            rows.push_back({SQLiteValue::text(event.uuid), SQLiteValue::text(event.scope), SQLiteValue::text(event.title),
                            SQLiteValue::text(event.place), SQLiteValue::integer(event.count),
                            textOrNull(event.keyAssetUUID), textOrNull(event.firstDate), textOrNull(event.lastDate),
                            realOrNull(event.start), realOrNull(event.end), SQLiteValue::integer(event.featured ? 1 : 0)});
        }
        database_.executeMany("INSERT INTO highlights VALUES (?,?,?,?,?,?,?,?,?,?,?)", rows, cadence);

        rows.clear();
        for (std::size_t position = 0; position < build.albums.size(); ++position) {
            const auto& album = build.albums[position];
            rows.push_back({SQLiteValue::text(album.uuid), SQLiteValue::text(album.title), SQLiteValue::integer(album.count),
                            textOrNull(album.keyAssetUUID), textOrNull(album.firstDate), textOrNull(album.lastDate),
                            SQLiteValue::integer(static_cast<std::int64_t>(position))});
        }
        database_.executeMany("INSERT INTO albums VALUES (?,?,?,?,?,?,?)", rows, cadence);

        rows.clear();
        for (std::size_t position = 0; position < build.people.size(); ++position) {
            const auto& person = build.people[position];
            rows.push_back({SQLiteValue::text(person.uuid), textOrNull(person.name), SQLiteValue::integer(person.photos),
                            SQLiteValue::integer(person.pk), integerOrNull(person.keyFace),
                            SQLiteValue::integer(static_cast<std::int64_t>(position))});
        }
        database_.executeMany("INSERT INTO people VALUES (?,?,?,?,?,?)", rows, cadence);

        const auto now = Clock::now();
        std::string stepSeconds;
        for (const double seconds : build.durations)
            stepSeconds += oneDecimal(seconds) + ",";
        stepSeconds += oneDecimal(cacheSecondsBetween(build.record.stepStarted, now));
        const std::pair<const char*, std::string> meta[] = {
            {"stamp", build.stamp},
            {"built_at", PythonFloat::repr(std::chrono::duration<double>(now.time_since_epoch()).count())},
            {"library", libraryPath(library.url())},
            {"version", "1"},
            {"file_stamp", fileStamp(library.url())},
            {"step_seconds", stepSeconds},
        };
        rows.clear();
        for (const auto& [key, value] : meta)
            rows.push_back({SQLiteValue::text(key), SQLiteValue::text(value)});
        database_.executeMany("INSERT OR REPLACE INTO meta VALUES (?,?)", rows, cadence);

        execute(handle, "COMMIT");
    } catch (...) {
        // Whatever failed, the previous build stays as it was; a failing rollback changes nothing more.
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// ---- reads --------------------------------------------------------------------------------------------

std::unordered_map<std::string, double> PhotoCache::dates() const
{
    std::unordered_map<std::string, double> made;
    std::lock_guard guard(lock_);
    database_.forEachRow("SELECT uuid, created FROM assets", {}, [&](const SQLiteRow& row) {
        if (auto uuid = row.string("uuid"))
            made.insert_or_assign(std::move(*uuid), row.real("created").value_or(0.0));
    });
    return made;
}

std::vector<PhotosLibrary::Event> PhotoCache::events(std::int64_t minimum, std::int64_t dayMinimum) const
{
    std::vector<SQLiteRow> rows;
    {
        std::lock_guard guard(lock_);
        rows = database_.query("SELECT * FROM highlights ORDER BY count DESC, start DESC");
    }
    std::vector<PhotosLibrary::Event> made;
    made.reserve(rows.size());
    for (const auto& row : rows) {
        PhotosLibrary::Event event;
        event.uuid = row.string("uuid").value_or("");
        event.scope = row.string("scope").value_or("day");
        event.title = row.string("title").value_or("");
        event.place = row.string("place").value_or("");
        event.count = row.integer("count").value_or(0);
        event.keyAssetUUID = row.string("key_uuid");
        event.firstDate = row.string("first_date");
        event.lastDate = row.string("last_date");
        event.start = row.real("start");
        event.end = row.real("end");
        event.featured = row.boolean("featured");
        made.push_back(std::move(event));
    }
    return PhotosLibrary::selectEvents(std::move(made), minimum, dayMinimum);
}

std::vector<PhotosLibrary::Album> PhotoCache::albums(std::int64_t minimum) const
{
    std::vector<SQLiteRow> rows;
    {
        std::lock_guard guard(lock_);
        rows = database_.query("SELECT * FROM albums WHERE count>=? ORDER BY position", {SQLiteValue::integer(minimum)});
    }
    std::vector<PhotosLibrary::Album> made;
    made.reserve(rows.size());
    for (const auto& row : rows) {
        PhotosLibrary::Album album;
        album.uuid = row.string("uuid").value_or("");
        album.title = row.string("title").value_or("");
        album.count = row.integer("count").value_or(0);
        album.keyAssetUUID = row.string("key_uuid");
        album.firstDate = row.string("first_date");
        album.lastDate = row.string("last_date");
        made.push_back(std::move(album));
    }
    return made;
}

std::vector<PhotosLibrary::Person> PhotoCache::people(std::int64_t minimum) const
{
    std::vector<SQLiteRow> rows;
    {
        std::lock_guard guard(lock_);
        rows = database_.query("SELECT * FROM people WHERE photos>=? ORDER BY position", {SQLiteValue::integer(minimum)});
    }
    std::vector<PhotosLibrary::Person> made;
    made.reserve(rows.size());
    for (const auto& row : rows) {
        PhotosLibrary::Person person;
        person.uuid = row.string("uuid").value_or("");
        person.name = row.string("name");
        person.photos = row.integer("photos").value_or(0);
        person.pk = row.integer("pk").value_or(0);
        person.keyFace = row.integer("key_face");
        made.push_back(std::move(person));
    }
    return made;
}

}  // namespace rirazovar
