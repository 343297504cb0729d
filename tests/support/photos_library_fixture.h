#pragma once
// A synthetic Photos library folder for tests: a database/Photos.sqlite with the tables and columns the
// reader uses (any of them can be left out), derivative previews and originals in the library's folder
// layout, people, faces, albums, highlights, and place and saliency archives made with libplist.
// A test states only what differs from the defaults.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <plist/plist.h>

namespace rirazovar::testing {

// Keyed archives written the way Foundation's keyed archiver lays them out: an object table whose
// entry 0 is "$null", class entries, and references (UIDs) between entries.
class KeyedArchiveBuilder {
public:
    KeyedArchiveBuilder();
    ~KeyedArchiveBuilder();
    KeyedArchiveBuilder(const KeyedArchiveBuilder&) = delete;
    KeyedArchiveBuilder& operator=(const KeyedArchiveBuilder&) = delete;

    // Appends an entry (the builder takes ownership) and gives its index.
    std::uint64_t add(plist_t entry);
    std::uint64_t text(const std::string& text);
    // The class entry of a class name, added once.
    std::uint64_t classEntry(const std::string& name);
    // An archived object: "$class" plus the members (the builder takes ownership of the nodes).
    std::uint64_t object(const std::string& className, std::vector<std::pair<std::string, plist_t>> members);
    // An archived NSArray of the entries.
    std::uint64_t array(const std::vector<std::uint64_t>& elements, const std::string& className = "NSArray");
    [[nodiscard]] static plist_t reference(std::uint64_t index) { return plist_new_uid(index); }

    // The whole archive with "$top" → "root" set to the node (a reference in a normal archive).
    [[nodiscard]] std::vector<std::uint8_t> archive(plist_t root, bool xml = false);
    [[nodiscard]] std::vector<std::uint8_t> archive(std::uint64_t rootIndex, bool xml = false)
    {
        return archive(reference(rootIndex), xml);
    }
    // The object table as it stands, for hand-made broken archives.
    [[nodiscard]] plist_t objects() const { return objects_; }

private:
    plist_t objects_;
    std::vector<std::pair<std::string, std::uint64_t>> classes_;
};

// A property list written in binary (or XML) form; the node is freed.
[[nodiscard]] std::vector<std::uint8_t> propertyListBytes(plist_t node, bool xml = false);

// The reverse-geocoding archive of one place.
struct PlaceArchive {
    struct Place {
        std::optional<std::int64_t> type{};
        std::optional<std::string> name{};
        std::optional<double> area{};
    };
    bool mapItem = true;
    bool postalAddress = true;
    std::optional<std::string> subLocality{};
    std::optional<std::string> city{};
    std::optional<std::string> country{};
    std::optional<std::string> countryCode{};
    std::vector<Place> places{};

    [[nodiscard]] std::vector<std::uint8_t> bytes(bool xml = false) const;
};

// The salient-region archive: rectangles (x, y, width, height), origin at the bottom left.
[[nodiscard]] std::vector<std::uint8_t> saliencyArchive(const std::vector<std::array<double, 4>>& rectangles);

class PhotosLibraryFixture {
public:
    struct Asset {
        std::string uuid{};                      // made up when empty
        std::optional<std::string> directory{};  // the UUID's first character when absent
        std::optional<std::string> filename{};   // UUID + ".jpeg" when absent
        std::int64_t width = 400;
        std::int64_t height = 300;
        std::int64_t adjustments = 0;  // ZADJUSTMENTSSTATE: not 0 for an edited photo (macOS 14: ZHASADJUSTMENTS 1)
        double created = 600000000.0;  // seconds since 2001-01-01 00:00:00 UTC
        std::optional<double> modified{};  // ZMODIFICATIONDATE, the same unit
        bool favorite = false;
        bool trashed = false;
        bool hidden = false;
        std::int64_t kind = 0;  // 0 photo, 1 video
        std::optional<double> latitude{};
        std::optional<double> longitude{};
        std::optional<double> aesthetic{};
        std::int64_t screenshot = 0;
        std::int64_t burstPick = 0;
        std::int64_t kindSubtype = 0;
        std::optional<double> blur{};
        std::optional<double> exposure{};  // a media-analysis row when either is present
        std::optional<std::vector<std::uint8_t>> saliency{};
        std::optional<std::vector<std::uint8_t>> reverseLocation{};
        std::int64_t timeZoneOffset = 0;
        std::optional<std::int64_t> highlight{};
        std::optional<std::int64_t> dayGroupHighlight{};  // Z_PK of a highlight
        bool preview = true;         // resources/derivatives/<c>/<uuid>_1_105_c.jpeg
        bool masterPreview = false;  // resources/derivatives/masters/<c>/<uuid>_4_5005_c.jpeg
        bool original = true;        // originals/<directory>/<filename>; false for a photo kept only in iCloud
        bool render = false;         // resources/renders/<c>/<uuid>_1_201_a.jpeg, the edit at the original's size
        // The previews' size and look: a plain colour by default; a scene is a picture that no other
        // photo of the library repeats (sceneImage of the photo's key), with an original twice as large.
        std::int64_t previewWidth = 32;
        std::int64_t previewHeight = 24;
        bool scene = false;
        // The movie of a live photo (kindSubtype 2), written as originals/<directory>/<uuid>_3.mov.
        std::optional<std::vector<std::uint8_t>> liveMovie{};
        std::int64_t orientation = 1;                 // ZORIENTATION, as EXIF numbers it
        std::optional<std::int64_t> preferredCrop{};  // ZPACKEDPREFERREDCROPRECT: Photos' packed crop rectangle
        std::optional<std::int64_t> acceptableCrop{};  // ZPACKEDACCEPTABLECROPRECT
    };
    struct Person {
        std::string uuid{};
        std::optional<std::string> fullName{};
        std::optional<std::string> displayName{};
        std::optional<std::int64_t> keyFace{};  // Z_PK of a face
    };
    struct Face {
        std::int64_t asset = 0;                // Z_PK of the asset (1-based, in the order added)
        std::optional<std::int64_t> person{};    // Z_PK of the person
        double centerX = 0.5, centerY = 0.5;   // normalised, origin at the bottom left
        double size = 0.2;                     // side as a fraction of the longer image side
        double quality = 0.5;
        std::int64_t sourceWidth = 0, sourceHeight = 0;
        std::optional<double> blurScore{};
        std::optional<std::int64_t> leftEyeClosed{};
        std::optional<std::int64_t> rightEyeClosed{};
        std::optional<double> yaw{};
        std::optional<std::int64_t> smile{};
    };
    struct Album {
        std::string uuid{};
        std::string title{};
        std::int64_t kind = 2;
        std::int64_t trashed = 0;
        std::vector<std::int64_t> assets{};  // Z_PK of the assets
        std::optional<std::int64_t> keyAsset{};  // ZKEYASSET: Z_PK of the key photo
        std::optional<std::int64_t> customKeyAsset{};  // ZCUSTOMKEYASSET
    };
    struct Highlight {
        std::string uuid{};
        std::int64_t kind = 0;
        std::optional<std::string> title{};  // may hold U+F8FF separators, as Photos writes them
        std::optional<std::string> subtitle{};
        std::optional<double> start = 0.0, end = 0.0;
        std::int64_t visibility = 0;
        std::optional<std::int64_t> keyAsset{};
        std::optional<std::int64_t> dayGroupKeyAsset{};
    };
    // A memory with the photos of its three link tables (curated, extended curated, representative).
    struct Memory {
        std::int64_t category = 0;
        std::int64_t subcategory = 0;
        std::optional<std::string> title{};
        std::optional<std::string> subtitle{};
        double start = 0.0, end = 0.0;
        double score = 0.0;
        bool favorite = false;
        std::optional<std::int64_t> keyAsset{};
        std::vector<std::int64_t> curated{};  // Z_PK of the assets
        std::vector<std::int64_t> extended{};
        std::vector<std::int64_t> representative{};
    };
    // A moment: the photos of one place and time as Photos groups them.
    struct Moment {
        std::optional<std::string> title{};
        std::optional<std::string> subtitle{};
        double start = 0.0, end = 0.0;
        std::int64_t count = 0;  // ZCACHEDCOUNT
        std::optional<std::int64_t> highlight{};
    };
    struct AlbumLink {
        std::string table = "Z_30ASSETS";
        std::string albumColumn = "Z_30ALBUMS";
        std::string assetColumn = "Z_3ASSETS";
    };

    // Each gives the Z_PK of the row it adds (1, 2, … per table).
    std::int64_t add(Asset asset);
    std::int64_t add(Person person);
    std::int64_t add(Face face);
    std::int64_t add(Album album);
    std::int64_t add(Highlight highlight);
    std::int64_t add(Memory memory);
    std::int64_t add(Moment moment);

    [[nodiscard]] const std::vector<Asset>& assets() const { return assets_; }

    // The database as the Photos application of a macOS version lays it out. macOS 14 keeps the edited
    // flag of a photo in ZASSET.ZHASADJUSTMENTS (0 or 1); macOS 15 renamed it ZADJUSTMENTSSTATE.
    enum class Shape { macOS15, macOS14 };
    Shape shape = Shape::macOS15;
    // Columns ("ZASSET.ZLATITUDE") and whole tables ("ZMEDIAANALYSISASSETATTRIBUTES") left out.
    std::set<std::string> omitted;
    AlbumLink albumLink;
    bool writeAheadLog = false;
    // False: the database alone, no previews or originals, for large libraries whose tests read no image.
    bool files = true;

    // Writes <folder>/<name> as a library folder and gives its path.
    std::filesystem::path write(const std::filesystem::path& folder, const std::string& name = "Test.photoslibrary") const;

    // Changes to a library already written, as the Photos application makes them while the system keeps
    // a cache of it. Each opens the database, changes it and closes it; the journal mode stays as it was.
    static void trash(const std::filesystem::path& library, std::int64_t asset, bool trashed = true);
    static void hide(const std::filesystem::path& library, std::int64_t asset, bool hidden = true);
    static void setFavorite(const std::filesystem::path& library, std::int64_t asset, bool favorite);
    // Appends the photo's ZASSET row (no attributes, no files) and gives its Z_PK.
    static std::int64_t addPhoto(const std::filesystem::path& library, Asset asset);
    // Any other change, as an SQL script.
    static void change(const std::filesystem::path& library, const std::string& script);

    // A made-up UUID, different for every n.
    [[nodiscard]] static std::string uuid(std::int64_t n, char prefix = 'A');
    // The UUIDs made up for rows added without one, by Z_PK.
    [[nodiscard]] static std::string assetUUID(std::int64_t key) { return uuid(key, 'A'); }
    [[nodiscard]] static std::string personUUID(std::int64_t key) { return uuid(key, 'B'); }
    [[nodiscard]] static std::string albumUUID(std::int64_t key) { return uuid(key, 'C'); }
    [[nodiscard]] static std::string highlightUUID(std::int64_t key) { return uuid(key, 'D'); }
    // The asset UUIDs of the rows first to last, in that order.
    [[nodiscard]] static std::vector<std::string> assetUUIDs(std::int64_t first, std::int64_t last);

    // Seconds since 2001-01-01 00:00:00 UTC (the library's own clock) of a UTC time of day.
    [[nodiscard]] static double libraryTime(int year, int month, int day, int hour = 12, int minute = 0,
                                            double second = 0.0);

private:
    std::vector<Asset> assets_;
    std::vector<Person> people_;
    std::vector<Face> faces_;
    std::vector<Album> albums_;
    std::vector<Highlight> highlights_;
    std::vector<Memory> memories_;
    std::vector<Moment> moments_;
};

// The real Photos library of the shared fixtures (made by Photos on macOS 15.4.1, its newest rows only in
// the -wal file), relative to the shared fixtures folder.
inline const std::string realLibrary = "photos-libraries/Test-15.4.1.photoslibrary";
// A writable copy of the real library inside the folder; gives the copy's path. A test that calls it
// starts with NEEDS_SHARED_FIXTURE(testing::realLibrary).
std::filesystem::path copyOfRealLibrary(const std::filesystem::path& folder);

// The names of the files and folders under a folder, recursively, relative to it, sorted.
[[nodiscard]] std::vector<std::string> listing(const std::filesystem::path& folder);

// What lies under a folder, by name relative to it: a regular file as the digest of its bytes, a link
// as its target, anything else as its kind; links are not followed and a FIFO is never opened. Equal
// fingerprints taken before and after something ran show that it created, changed and deleted nothing.
[[nodiscard]] std::map<std::string, std::string> fingerprint(const std::filesystem::path& folder);

// A small baseline JPEG of one colour.
void writeJPEG(const std::filesystem::path& path, int width, int height, std::array<std::uint8_t, 3> colour);

}  // namespace rirazovar::testing
