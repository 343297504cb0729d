#pragma once
// One Photos library folder of the user, opened for reading: the system learns everything about the
// user's photos from the library's own database/Photos.sqlite, read-only, and from the preview and
// original files in the library's folders. Copies share the one connection.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "engine/core/sqlite_database.h"
#include "engine/core/subject.h"
#include "engine/imaging/pillow_image.h"
#include "engine/photos/year_filter.h"

namespace rirazovar {

class PhotosLibrary {
public:
    // Which optional quality columns the database has; each switches on their selection.
    struct Quality {
        bool aesthetic = false;   // ZASSET.ZOVERALLAESTHETICSCORE
        bool screenshot = false;  // ZASSET.ZISDETECTEDSCREENSHOT
        bool burst = false;       // ZASSET.ZAVALANCHEPICKTYPE
        bool subtype = false;     // ZASSET.ZKINDSUBTYPE
        bool media = false;       // ZMEDIAANALYSISASSETATTRIBUTES.ZASSET, ZBLURRINESSSCORE and ZEXPOSURESCORE
        bool faceBlur = false;    // ZDETECTEDFACE.ZBLURSCORE
        bool eyes = false;        // ZDETECTEDFACE.ZISLEFTEYECLOSED and ZISRIGHTEYECLOSED
        bool yaw = false;         // ZDETECTEDFACE.ZPOSEYAW
        bool smile = false;       // ZDETECTEDFACE.ZHASSMILE
        bool saliency = false;    // ZADDITIONALASSETATTRIBUTES.ZOBJECTSALIENCYRECTSDATA

        [[nodiscard]] bool any() const;
        friend bool operator==(const Quality&, const Quality&) = default;
    };

    // The link table between albums and photos, found by the shape of its name and columns. The names
    // come from the database and are plain identifiers (SQLiteDatabase::isPlainIdentifier).
    struct AlbumJoin {
        std::string table;
        std::string albumColumn;  // holds an album's Z_PK
        std::string assetColumn;  // holds a photo's Z_PK
        friend bool operator==(const AlbumJoin&, const AlbumJoin&) = default;
    };

    // The photo records of a query and the name the caller gave them.
    struct Catalog {
        std::vector<JSON> records;
        std::string name;
    };

    // A trip (highlight kind 3) or a day (kind 0) as the subject choice lists it.
    struct Event {
        std::string uuid;   // ZPHOTOSHIGHLIGHT.ZUUID, also the identity
        std::string scope;  // "trip" or "day"
        std::string title;
        std::string place;       // the highlight's subtitle, stripped
        std::int64_t count = 0;  // visible photos
        std::optional<std::string> keyAssetUUID;
        std::optional<std::string> firstDate;  // the dates of start and end at offset 0
        std::optional<std::string> lastDate;
        std::optional<double> start;  // seconds since 2001-01-01 00:00:00 UTC
        std::optional<double> end;
        bool featured = false;  // a day the Photos application features

        [[nodiscard]] const std::string& id() const { return uuid; }
        friend bool operator==(const Event&, const Event&) = default;
    };

    // A person of the People album with the number of visible photos that show their face.
    struct Person {
        std::string uuid;
        std::optional<std::string> name;
        std::int64_t photos = 0;
        std::int64_t pk = 0;  // ZPERSON.Z_PK, which faces point to
        std::optional<std::int64_t> keyFace;

        // The keys are the database's, not the person's: they take no part in equality.
        friend bool operator==(const Person& a, const Person& b)
        {
            return a.uuid == b.uuid && a.name == b.name && a.photos == b.photos;
        }
    };

    // A user album with its visible photos.
    struct Album {
        std::string uuid;  // also the identity
        std::string title;
        std::int64_t count = 0;
        std::optional<std::string> keyAssetUUID;
        std::optional<std::string> firstDate;  // creation times at offset 0
        std::optional<std::string> lastDate;

        [[nodiscard]] const std::string& id() const { return uuid; }
        friend bool operator==(const Album&, const Album&) = default;
    };

    // Photos that show all of several people, and photos that show at least one of them.
    struct PeopleCount {
        std::int64_t together = 0;
        std::int64_t any = 0;
        friend bool operator==(const PeopleCount&, const PeopleCount&) = default;
    };

    // One good picture of a person's face: the photo, its local preview and the face's square.
    struct FaceCandidate {
        std::string asset;
        std::filesystem::path preview;
        std::vector<double> box;  // x0, y0, x1, y1, normalised, origin at the top left
        friend bool operator==(const FaceCandidate&, const FaceCandidate&) = default;
    };

    // A person's key and display name.
    struct PersonRow {
        std::int64_t pk = 0;
        std::string name;
        friend bool operator==(const PersonRow&, const PersonRow&) = default;
    };

    // The cache rebuild's facts of one photo.
    struct PhotoFacts {
        std::string uuid;
        double created = 0.0;
    };

    // Keys of the chosen people found on each photo, by photo UUID.
    using PersonKeys = std::unordered_map<std::string, std::unordered_set<std::int64_t>>;
    // Maps by primary key that feed the reading of trips and days.
    using KeyCounts = std::unordered_map<std::int64_t, std::int64_t>;
    using KeyUUIDs = std::unordered_map<std::int64_t, std::string>;

    // A photo is blurred when its blurriness score is strictly below this.
    static constexpr double blurFloor = 0.3;

    // The condition every query that counts or lists photos carries, with ZASSET as "a": not in the
    // trash, not hidden, and a photo (kind 0).
    static constexpr std::string_view visibilityFilter = "a.ZTRASHEDSTATE=0 AND a.ZHIDDEN=0 AND a.ZKIND=0";

    // How long a reader of the library's databases waits for a lock that another program holds before it
    // reports the library busy.
    static constexpr double busyTimeout = 3.0;

    // Opens the library folder read-only; no file of the library is created, changed or deleted, also
    // when the library is damaged. Throws EngineError with the not-found, access, busy or damage message:
    // a database that SQLite cannot read, or one without a single table, is damaged or no Photos
    // library. A database of another schema opens; its first reading that needs what it lacks fails
    // with the schema message.
    [[nodiscard]] static PhotosLibrary open(const std::filesystem::path& folder);

    // The library folder with symbolic links resolved.
    [[nodiscard]] const std::filesystem::path& url() const { return url_; }
    [[nodiscard]] const Quality& quality() const { return quality_; }
    // The ZASSET column of a photo's edited flag: ZADJUSTMENTSSTATE (macOS 15 and later) or, in a library
    // of macOS 14 that has no such column, ZHASADJUSTMENTS. Either is not zero for an edited photo.
    [[nodiscard]] const std::string& editedColumn() const { return editedColumn_; }
    // The read-only connection, for the engine's own reading code.
    [[nodiscard]] const SQLiteDatabase& database() const { return *database_; }

    // The messages of refused access, of a library that another program holds for now, of a database
    // that is damaged or no Photos database, and of a schema the reader cannot read, localised.
    [[nodiscard]] static std::string accessError();
    [[nodiscard]] static std::string busyMessage();
    [[nodiscard]] static std::string damageMessage();
    [[nodiscard]] static std::string schemaMessage();
    // The busy message for a busy database (SQLiteError::isBusy), the damage message for one that
    // cannot be read as a database (SQLiteError::isDamage), else the schema message.
    [[nodiscard]] static std::string readingMessage(const SQLiteError& error);

    // Runs a reading operation; an SQLiteError becomes the busy, the damage or the schema message,
    // every other error passes.
    template <typename Operation>
    static auto mappingSchemaErrors(Operation&& operation) -> decltype(operation())
    {
        try {
            return operation();
        } catch (const SQLiteError& error) {
            throw EngineError(readingMessage(error));
        }
    }

    // ---- schema ----

    // The table's column names in table order; empty when the table does not exist or cannot be read.
    // A database that another program holds is no missing table: it throws EngineError with the busy
    // message.
    [[nodiscard]] std::vector<std::string> columnNames(std::string_view table) const;
    // The columns the reader needs, by table (iterated in code-point order of the table names).
    [[nodiscard]] static const std::map<std::string, std::vector<std::string>>& requiredColumns();
    // True when the library keeps trips and days in the highlight form the readers use.
    [[nodiscard]] bool supportsHighlights() const;
    // Throws EngineError with the schema message when no table has the shape.
    [[nodiscard]] AlbumJoin albumJoinTable() const;
    // "TABLE.COLUMN" for every required column the database lacks.
    [[nodiscard]] std::vector<std::string> schemaProblems() const;
    // The stored CREATE statements of the required tables, each followed by ";\n". Throws SQLiteError.
    [[nodiscard]] std::string schemaSQL() const;

    // ---- photo records ----

    // The column list every photo query selects, with the optional columns of quality().
    [[nodiscard]] std::string assetColumns() const;
    // The photos of a trip (scope "trip") or another highlight scope; falls back to the date range
    // when the highlight cannot be read or has no visible photo and both dates are given.
    [[nodiscard]] Catalog eventCatalog(std::string_view uuid, std::string_view scope, std::string title,
                                       std::optional<double> start, std::optional<double> end) const;
    // The photos taken from start to end plus one day, both inclusive.
    [[nodiscard]] Catalog dateRangeCatalog(double start, double end, std::string title) const;
    // The visible photos among the UUIDs, asked 400 at a time, sorted by date.
    [[nodiscard]] Catalog catalog(const std::vector<std::string>& uuids, std::string title) const;
    // One record per photo, in order of first appearance; face rows of a photo add its faces.
    [[nodiscard]] std::vector<JSON> records(const std::vector<SQLiteRow>& rows) const;
    // The photo's local derivative JPEG, when one exists inside the library.
    [[nodiscard]] std::optional<std::filesystem::path> localPreview(std::string_view uuid) const;

    // What the library folder holds of one photo at full size, for printing it.
    struct FullSizeFiles {
        bool still = true;    // a photo, not a video
        bool edited = false;  // the edited flag of editedColumn()
        // The full-size render of the edit, resources/renders/<first character>/<UUID>_1_201_a.<ext>.
        std::optional<std::filesystem::path> render;
        std::optional<std::filesystem::path> original;  // as originalFile finds it
        friend bool operator==(const FullSizeFiles&, const FullSizeFiles&) = default;
    };
    // The photo with this UUID, hidden photos and every photo of a burst included, trashed ones not;
    // none for an unknown UUID and for a text that is no UUID. Throws SQLiteError.
    [[nodiscard]] std::optional<FullSizeFiles> fullSizeFiles(std::string_view uuid) const;

    // "2001-01-01T00:00:00+00:00" of seconds since 2001-01-01 00:00:00 UTC at an offset east of UTC;
    // microseconds are truncated and written only when not zero.
    [[nodiscard]] static std::string isoDate(double seconds, std::int64_t offset);
    // "screenshot", "panorama", "burst" or "blurred"; never for a favourite.
    [[nodiscard]] static std::optional<std::string> leftOutReason(const SQLiteRow& row, bool favorite);
    // Salient regions [x0, y0, x1, y1] (top-left origin) of the saliency archive.
    [[nodiscard]] static std::optional<std::vector<std::array<double, 4>>> saliencyBoxes(
        std::span<const std::uint8_t> bytes);
    // The face's square [x0, y0, x1, y1] normalised to the image, origin at the top left.
    [[nodiscard]] static std::optional<JSON> faceBox(const SQLiteRow& row, std::optional<std::int64_t> width,
                                                     std::optional<std::int64_t> height);
    // The record with its score completed from the library's judgements.
    [[nodiscard]] static JSON judged(JSON record);
    [[nodiscard]] static JSON markTogether(JSON record, bool together, double bonus);

    // ---- trips and days ----

    // The trips and days a subject may be made of: trips first, each group largest first. The library's
    // photo cache answers while it is usable (PhotoCache), also for people() and albums().
    [[nodiscard]] std::vector<Event> events(std::int64_t minimum, std::int64_t dayMinimum) const;
    // Every trip and day with a visible photo, in database order. The maps are gathered from the
    // database when the caller has none.
    [[nodiscard]] std::vector<Event> highlightEvents(std::optional<KeyCounts> tripCounts = {},
                                                     std::optional<KeyCounts> dayCounts = {},
                                                     std::optional<KeyUUIDs> keyPhotos = {},
                                                     std::optional<KeyUUIDs> knownPhotos = {}) const;
    // The trips with at least minimum photos and the days with at least dayMinimum (a featured day
    // with at least minimum), in display order.
    [[nodiscard]] static std::vector<Event> selectEvents(std::vector<Event> events, std::int64_t minimum,
                                                         std::int64_t dayMinimum);

    // ---- people, albums and places ----

    [[nodiscard]] std::vector<Person> people(std::int64_t minimum) const;
    [[nodiscard]] std::vector<Person> peopleFromDatabase(std::int64_t minimum) const;
    [[nodiscard]] PeopleCount peopleCount(const std::vector<std::string>& uuids) const;
    [[nodiscard]] std::int64_t togetherCount(const std::string& first, const std::string& second) const;
    // At most 12, the key face first, then by face quality.
    [[nodiscard]] std::vector<FaceCandidate> faceCandidates(const Person& person) const;
    [[nodiscard]] static std::vector<std::string> favoriteIDs(std::span<const JSON> records);
    // Coordinates, local date and place names of the photos, hidden and trashed ones too.
    [[nodiscard]] std::vector<std::pair<std::string, JSON>> places(const std::vector<std::string>& uuids) const;
    [[nodiscard]] std::vector<Album> albums(std::int64_t minimum) const;
    [[nodiscard]] std::vector<Album> albumsFromDatabase(std::int64_t minimum) const;
    // The lists the photo cache stores, counted against the photos the rebuild read.
    [[nodiscard]] std::vector<Album> cacheAlbums(const std::unordered_map<std::int64_t, PhotoFacts>& photos) const;
    [[nodiscard]] std::vector<Person> cachePeople(const std::unordered_set<std::int64_t>& photoKeys) const;

    // ---- face thumbnails ----

    // A person of the people list with the square portrait file the subject choice shows, if any.
    struct PersonThumbnail {
        Person person;
        std::optional<std::filesystem::path> thumb;
        friend bool operator==(const PersonThumbnail&, const PersonThumbnail&) = default;
    };

    // The people of people(minimum), in its order, each with a 256 × 256 portrait kept in the thumbs
    // folder: made once from the first face candidate that yields one and named in the folder's
    // index.json, then reused while the file exists. Throws the file system's, the database's and the
    // image writer's errors.
    [[nodiscard]] std::vector<PersonThumbnail> peopleWithThumbnails(std::int64_t minimum,
                                                                    const std::filesystem::path& thumbs) const;
    // The size × size square around a face box (x0, y0, x1, y1 as fractions of the image): 2.2 times
    // the face's longer side, at most the image's shorter side, pushed back inside the image and
    // resampled bicubic. std::invalid_argument for a box of fewer than four numbers, one that covers
    // no whole pixel, or a size below 1.
    [[nodiscard]] static PillowImage portrait(const PillowImage& image, std::span<const double> box, std::int64_t size);

    // ---- catalogs of a subject ----

    [[nodiscard]] Catalog catalog(const Subject& subject) const;
    // One person by UUID, else every person whose full name is the given name.
    [[nodiscard]] Catalog personCatalog(const std::optional<std::string>& person,
                                        const std::optional<std::string>& personUUID) const;
    [[nodiscard]] PersonRow personRow(const std::string& uuid) const;
    [[nodiscard]] static std::vector<std::string> personsShown(const JSON& record, const PersonKeys& keys,
                                                               std::span<const std::string> uuids,
                                                               std::span<const std::int64_t> pks);
    [[nodiscard]] static JSON markPersons(JSON record, const PersonKeys& keys, std::span<const std::string> uuids,
                                          std::span<const std::int64_t> pks);

    // ---- years ----

    // The catalog of the subject (else of the person), narrowed to the photos taken in the year.
    [[nodiscard]] Catalog catalog(const std::optional<Subject>& subject, const std::optional<std::string>& personUUID,
                                  const std::optional<std::string>& person, std::optional<std::int64_t> year) const;
    // The calendar year of each photo's capture in its own time zone; unknown photos are absent.
    [[nodiscard]] std::unordered_map<std::string, std::int64_t> captureYears(const std::vector<std::string>& uuids) const;
    [[nodiscard]] YearFilter::Count yearCount(const Subject& subject, std::int64_t year) const;

    // ---- diagnostics ----

    // A report for a developer looking into a library that behaves oddly: how its databases and its
    // search index are laid out and filled, samples of their rows, and how fast the system's own readers
    // run on it. It holds the user's titles, names and photo identifiers: it stays a value in memory.
    // Rebuilds the library's photo cache, its one lasting effect; writes nothing else. What fails is
    // recorded in the report, which never throws. Runs on the calling thread and may take long.
    [[nodiscard]] JSON eventProbe() const;

private:
    PhotosLibrary(std::filesystem::path url, std::shared_ptr<const SQLiteDatabase> database, Quality quality)
        : url_(std::move(url)), database_(std::move(database)), quality_(quality)
    {
    }

    // The required columns that a library may hold under another name, by "TABLE.COLUMN".
    [[nodiscard]] static std::string_view alternativeColumn(std::string_view table, std::string_view column);

    [[nodiscard]] static std::string notFoundMessage(const std::filesystem::path& library);
    // The original file of a photo row, when it exists inside the library.
    [[nodiscard]] std::optional<std::filesystem::path> originalFile(const SQLiteRow& row) const;
    // By creation time, then photo, then face: the rows of one photo are adjacent, its faces in order.
    static constexpr std::string_view creationOrder = "\nORDER BY a.ZDATECREATED,a.Z_PK,f.Z_PK";

    [[nodiscard]] std::string assetSource() const;
    // The joins of the optional quality columns (media analysis "m", additional attributes "x").
    [[nodiscard]] std::string qualityJoins() const;
    // The identifiers of the photos with these keys, hidden and trashed ones too, asked in runs.
    void addAssetUUIDs(std::span<const std::int64_t> keys, KeyUUIDs& known) const;
    [[nodiscard]] Catalog peopleCatalog(const Subject::People& people) const;
    [[nodiscard]] Catalog albumCatalog(const Subject::Album& album) const;
    [[nodiscard]] std::vector<SQLiteRow> assetRows(const std::string& where, const SQLiteDatabase::Arguments& arguments) const;

    std::filesystem::path url_;
    std::shared_ptr<const SQLiteDatabase> database_;
    Quality quality_;
    std::string editedColumn_ = "ZADJUSTMENTSSTATE";
};

}  // namespace rirazovar
