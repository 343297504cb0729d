#include "tests/support/photos_library_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <jpeglib.h>
#include <sqlite3.h>

#include <tbb/parallel_for.h>

#include "engine/core/sha256.h"
#include "engine/core/sqlite_database.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar::testing {

// ---- keyed archives ---------------------------------------------------------------------------------

KeyedArchiveBuilder::KeyedArchiveBuilder() : objects_(plist_new_array())
{
    plist_array_append_item(objects_, plist_new_string("$null"));
}

KeyedArchiveBuilder::~KeyedArchiveBuilder()
{
    plist_free(objects_);
}

std::uint64_t KeyedArchiveBuilder::add(plist_t entry)
{
    plist_array_append_item(objects_, entry);
    return plist_array_get_size(objects_) - 1;
}

std::uint64_t KeyedArchiveBuilder::text(const std::string& text)
{
    return add(plist_new_string(text.c_str()));
}

std::uint64_t KeyedArchiveBuilder::classEntry(const std::string& name)
{
    for (const auto& [known, index] : classes_) {
        if (known == name)
            return index;
    }
    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "$classname", plist_new_string(name.c_str()));
    plist_t chain = plist_new_array();
    plist_array_append_item(chain, plist_new_string(name.c_str()));
    if (name == "NSMutableArray")
        plist_array_append_item(chain, plist_new_string("NSArray"));
    plist_array_append_item(chain, plist_new_string("NSObject"));
    plist_dict_set_item(entry, "$classes", chain);
    const std::uint64_t index = add(entry);
    classes_.emplace_back(name, index);
    return index;
}

std::uint64_t KeyedArchiveBuilder::object(const std::string& className,
                                          std::vector<std::pair<std::string, plist_t>> members)
{
    const std::uint64_t classIndex = classEntry(className);
    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "$class", reference(classIndex));
    for (auto& [key, value] : members)
        plist_dict_set_item(entry, key.c_str(), value);
    return add(entry);
}

std::uint64_t KeyedArchiveBuilder::array(const std::vector<std::uint64_t>& elements, const std::string& className)
{
    plist_t list = plist_new_array();
    for (const auto element : elements)
        plist_array_append_item(list, reference(element));
    return object(className, {{"NS.objects", list}});
}

std::vector<std::uint8_t> KeyedArchiveBuilder::archive(plist_t root, bool xml)
{
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", root);
    plist_t whole = plist_new_dict();
    plist_dict_set_item(whole, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(whole, "$objects", plist_copy(objects_));
    plist_dict_set_item(whole, "$top", top);
    plist_dict_set_item(whole, "$version", plist_new_uint(100000));
    return propertyListBytes(whole, xml);
}

std::vector<std::uint8_t> propertyListBytes(plist_t node, bool xml)
{
    char* data = nullptr;
    std::uint32_t length = 0;
    if (xml)
        plist_to_xml(node, &data, &length);
    else
        plist_to_bin(node, &data, &length);
    plist_free(node);
    if (data == nullptr)
        throw std::runtime_error("libplist wrote nothing");
    std::vector<std::uint8_t> bytes(data, data + length);
    std::free(data);
    return bytes;
}

std::vector<std::uint8_t> PlaceArchive::bytes(bool xml) const
{
    KeyedArchiveBuilder builder;
    auto textOrNull = [&](const std::optional<std::string>& text) {
        return KeyedArchiveBuilder::reference(text ? builder.text(*text) : 0);
    };
    std::vector<std::pair<std::string, plist_t>> rootMembers;
    if (mapItem) {
        std::vector<std::uint64_t> infos;
        for (const auto& place : places) {
            std::vector<std::pair<std::string, plist_t>> members{{"dominantOrderType", plist_new_uint(0)}};
            if (place.type)
                members.emplace_back("placeType", plist_new_uint(static_cast<std::uint64_t>(*place.type)));
            if (place.name)
                members.emplace_back("name", textOrNull(place.name));
            if (place.area)
                members.emplace_back("area", plist_new_real(*place.area));
            infos.push_back(builder.object("PLRevGeoMapItemAdditionalPlaceInfo", std::move(members)));
        }
        const std::uint64_t list = builder.array(infos, "NSMutableArray");
        const std::uint64_t item =
            builder.object("PLRevGeoMapItem", {{"sortedPlaceInfos", KeyedArchiveBuilder::reference(list)}});
        rootMembers.emplace_back("mapItem", KeyedArchiveBuilder::reference(item));
    }
    if (postalAddress) {
        const std::uint64_t address = builder.object("CNPostalAddress", {{"_subLocality", textOrNull(subLocality)},
                                                                         {"_city", textOrNull(city)},
                                                                         {"_country", textOrNull(country)}});
        rootMembers.emplace_back("postalAddress", KeyedArchiveBuilder::reference(address));
    }
    rootMembers.emplace_back("countryCode", textOrNull(countryCode));
    rootMembers.emplace_back("isHome", plist_new_bool(0));
    const std::uint64_t root = builder.object("PLRevGeoLocationInfo", std::move(rootMembers));
    return builder.archive(root, xml);
}

std::vector<std::uint8_t> saliencyArchive(const std::vector<std::array<double, 4>>& rectangles)
{
    KeyedArchiveBuilder builder;
    std::vector<std::uint64_t> values;
    for (const auto& r : rectangles) {
        char text[200];
        std::snprintf(text, sizeof text, "{{%.17g, %.17g}, {%.17g, %.17g}}", r[0], r[1], r[2], r[3]);
        const std::uint64_t rect = builder.text(text);
        values.push_back(builder.object(
            "NSValue", {{"NS.rectval", KeyedArchiveBuilder::reference(rect)}, {"NS.special", plist_new_uint(3)}}));
    }
    return builder.archive(builder.array(values, "NSMutableArray"));
}

// ---- images -----------------------------------------------------------------------------------------

void writeJPEG(const std::filesystem::path& path, int width, int height, std::array<std::uint8_t, 3> colour)
{
    std::filesystem::create_directories(path.parent_path());
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, file.get());
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x)
        std::copy(colour.begin(), colour.end(), row.begin() + x * 3);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
}

std::filesystem::path copyOfRealLibrary(const std::filesystem::path& folder)
{
    const auto source = sharedFixtures() / realLibrary;
    const auto copy = folder / source.filename();
    std::filesystem::copy(source, copy, std::filesystem::copy_options::recursive);
    // The fixtures are read-only; the copy must be removable by the test's own user.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    return copy;
}

std::vector<std::string> listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> fingerprint(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        switch (entry.symlink_status().type()) {
        case std::filesystem::file_type::regular: entries[name] = sha256OfFile(entry.path()).hex; break;
        case std::filesystem::file_type::directory: entries[name] = "folder"; break;
        case std::filesystem::file_type::symlink: entries[name] = "link to " + std::filesystem::read_symlink(entry.path()).string(); break;
        case std::filesystem::file_type::fifo: entries[name] = "FIFO"; break;
        default: entries[name] = "other"; break;
        }
    }
    return entries;
}

// ---- the library ------------------------------------------------------------------------------------

namespace {

using Row = std::vector<std::pair<std::string, SQLiteValue>>;

SQLiteValue optionalReal(const std::optional<double>& value)
{
    return value ? SQLiteValue::real(*value) : SQLiteValue::null();
}

SQLiteValue optionalInteger(const std::optional<std::int64_t>& value)
{
    return value ? SQLiteValue::integer(*value) : SQLiteValue::null();
}

SQLiteValue optionalText(const std::optional<std::string>& value)
{
    return value ? SQLiteValue::text(*value) : SQLiteValue::null();
}

SQLiteValue optionalBlob(const std::optional<std::vector<std::uint8_t>>& value)
{
    return value ? SQLiteValue::blob(*value) : SQLiteValue::null();
}

struct Table {
    std::string name;
    std::vector<std::pair<std::string, std::string>> columns;  // name, declared type
};

// The ZASSET column of the edited flag in a library of this shape.
std::string editedColumn(PhotosLibraryFixture::Shape shape)
{
    return shape == PhotosLibraryFixture::Shape::macOS14 ? "ZHASADJUSTMENTS" : "ZADJUSTMENTSSTATE";
}

// The tables as the Photos application declares them, trimmed to the columns the system reads.
std::vector<Table> tables(const PhotosLibraryFixture::AlbumLink& link, PhotosLibraryFixture::Shape shape)
{
    const std::string assetSuffix = link.assetColumn.substr(2);  // "3ASSETS" of "Z_3ASSETS"
    return {
        {"ZASSET",
         {{"Z_PK", "INTEGER PRIMARY KEY"}, {"Z_ENT", "INTEGER"}, {"ZUUID", "VARCHAR"}, {"ZDIRECTORY", "VARCHAR"},
          {"ZFILENAME", "VARCHAR"}, {"ZWIDTH", "INTEGER"}, {"ZHEIGHT", "INTEGER"}, {editedColumn(shape), "INTEGER"},
          {"ZDATECREATED", "TIMESTAMP"}, {"ZFAVORITE", "INTEGER"}, {"ZTRASHEDSTATE", "INTEGER"}, {"ZHIDDEN", "INTEGER"},
          {"ZKIND", "INTEGER"}, {"ZLATITUDE", "FLOAT"}, {"ZLONGITUDE", "FLOAT"}, {"ZOVERALLAESTHETICSCORE", "FLOAT"},
          {"ZISDETECTEDSCREENSHOT", "INTEGER"}, {"ZAVALANCHEPICKTYPE", "INTEGER"}, {"ZKINDSUBTYPE", "INTEGER"},
          {"ZHIGHLIGHTBEINGASSETS", "INTEGER"}, {"ZDAYGROUPHIGHLIGHTBEINGASSETS", "INTEGER"},
          {"ZMODIFICATIONDATE", "TIMESTAMP"}, {"ZORIENTATION", "INTEGER"}, {"ZPACKEDPREFERREDCROPRECT", "INTEGER"},
          {"ZPACKEDACCEPTABLECROPRECT", "INTEGER"}}},
        {"ZADDITIONALASSETATTRIBUTES",
         {{"Z_PK", "INTEGER PRIMARY KEY"}, {"ZASSET", "INTEGER"}, {"ZTIMEZONEOFFSET", "INTEGER"},
          {"ZREVERSELOCATIONDATA", "BLOB"}, {"ZOBJECTSALIENCYRECTSDATA", "BLOB"}}},
        {"ZMEDIAANALYSISASSETATTRIBUTES",
         {{"Z_PK", "INTEGER PRIMARY KEY"}, {"ZASSET", "INTEGER"}, {"ZBLURRINESSSCORE", "FLOAT"},
          {"ZEXPOSURESCORE", "FLOAT"}}},
        {"ZDETECTEDFACE",
         {{"Z_PK", "INTEGER PRIMARY KEY"}, {"ZASSETFORFACE", "INTEGER"}, {"ZPERSONFORFACE", "INTEGER"},
          {"ZCENTERX", "FLOAT"}, {"ZCENTERY", "FLOAT"}, {"ZSIZE", "FLOAT"}, {"ZQUALITY", "FLOAT"},
          {"ZSOURCEWIDTH", "INTEGER"}, {"ZSOURCEHEIGHT", "INTEGER"}, {"ZBLURSCORE", "FLOAT"},
          {"ZISLEFTEYECLOSED", "INTEGER"}, {"ZISRIGHTEYECLOSED", "INTEGER"}, {"ZPOSEYAW", "FLOAT"},
          {"ZHASSMILE", "INTEGER"}}},
        {"ZPERSON",
         {{"Z_PK", "INTEGER PRIMARY KEY"}, {"ZFULLNAME", "VARCHAR"}, {"ZDISPLAYNAME", "VARCHAR"},
          {"ZPERSONUUID", "VARCHAR"}, {"ZKEYFACE", "INTEGER"}}},
        {"ZGENERICALBUM",
         {{"Z_PK", "INTEGER PRIMARY KEY"}, {"ZUUID", "VARCHAR"}, {"ZTITLE", "VARCHAR"}, {"ZKIND", "INTEGER"},
          {"ZTRASHEDSTATE", "INTEGER"}, {"ZKEYASSET", "INTEGER"}, {"ZCUSTOMKEYASSET", "INTEGER"}}},
        {"ZPHOTOSHIGHLIGHT",
         {{"Z_PK", "INTEGER PRIMARY KEY"}, {"ZUUID", "VARCHAR"}, {"ZKIND", "INTEGER"}, {"ZTITLE", "VARCHAR"},
          {"ZSUBTITLE", "VARCHAR"}, {"ZSTARTDATE", "TIMESTAMP"}, {"ZENDDATE", "TIMESTAMP"},
          {"ZVISIBILITYSTATE", "INTEGER"}, {"ZKEYASSETPRIVATE", "INTEGER"}, {"ZDAYGROUPKEYASSETPRIVATE", "INTEGER"}}},
        {link.table,
         {{link.albumColumn, "INTEGER"}, {link.assetColumn, "INTEGER"}, {"Z_FOK_" + assetSuffix, "INTEGER"}}},
        {"ZMEMORY",
         {{"Z_PK", "INTEGER PRIMARY KEY"}, {"ZCATEGORY", "INTEGER"}, {"ZSUBCATEGORY", "INTEGER"}, {"ZTITLE", "VARCHAR"},
          {"ZSUBTITLE", "VARCHAR"}, {"ZSTARTDATE", "TIMESTAMP"}, {"ZENDDATE", "TIMESTAMP"},
          {"ZASSETLISTPREDICATE", "BLOB"}, {"ZSCORE", "FLOAT"}, {"ZUSERACTIONOPTIONS", "INTEGER"},
          {"ZFAVORITE", "INTEGER"}, {"ZPENDINGSTATE", "INTEGER"}, {"ZKEYASSET", "INTEGER"}}},
        {"ZMOMENT",
         {{"Z_PK", "INTEGER PRIMARY KEY"}, {"ZTITLE", "VARCHAR"}, {"ZSUBTITLE", "VARCHAR"}, {"ZSTARTDATE", "TIMESTAMP"},
          {"ZENDDATE", "TIMESTAMP"}, {"ZCACHEDCOUNT", "INTEGER"}, {"ZCACHEDPHOTOSCOUNT", "INTEGER"},
          {"ZAPPROXIMATELATITUDE", "FLOAT"}, {"ZAPPROXIMATELONGITUDE", "FLOAT"}, {"ZHIGHLIGHT", "INTEGER"}}},
        // The memories' link tables. Their column numbers are the entities' numbers of the model version,
        // which differ between versions of Photos.
        {"Z_3MEMORIESBEINGCURATEDASSETS", {{"Z_3CURATEDASSETS", "INTEGER"}, {"Z_55MEMORIESBEINGCURATEDASSETS", "INTEGER"}}},
        {"Z_3MEMORIESBEINGEXTENDEDCURATEDASSETS",
         {{"Z_3EXTENDEDCURATEDASSETS", "INTEGER"}, {"Z_55MEMORIESBEINGEXTENDEDCURATEDASSETS", "INTEGER"}}},
        {"Z_3MEMORIESBEINGREPRESENTATIVEASSETS",
         {{"Z_3REPRESENTATIVEASSETS", "INTEGER"}, {"Z_55MEMORIESBEINGREPRESENTATIVEASSETS", "INTEGER"}}},
    };
}

class Writer {
public:
    Writer(const SQLiteDatabase& database, const std::set<std::string>& omitted, const std::vector<Table>& schema)
        : database_(database), omitted_(omitted)
    {
        for (const auto& table : schema) {
            if (omitted_.contains(table.name))
                continue;
            std::string sql = "CREATE TABLE " + table.name + " (";
            bool first = true;
            for (const auto& [column, type] : table.columns) {
                if (omitted_.contains(table.name + "." + column))
                    continue;
                sql += (first ? " " : ", ") + column + " " + type;
                first = false;
            }
            (void)database_.query(sql + " )");
        }
    }

    void insert(const std::string& table, const Row& row) const
    {
        if (omitted_.contains(table))
            return;
        std::string names;
        std::string marks;
        SQLiteDatabase::Arguments arguments;
        for (const auto& [column, value] : row) {
            if (omitted_.contains(table + "." + column))
                continue;
            names += (names.empty() ? "" : ",") + column;
            marks += marks.empty() ? "?" : ",?";
            arguments.push_back(value);
        }
        (void)database_.query("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", arguments);
    }

private:
    const SQLiteDatabase& database_;
    const std::set<std::string>& omitted_;
};

// The ZASSET row of a photo in a library of this shape.
Row assetRow(const PhotosLibraryFixture::Asset& a, std::int64_t key, PhotosLibraryFixture::Shape shape)
{
    const bool macOS14 = shape == PhotosLibraryFixture::Shape::macOS14;
    const std::int64_t edited = macOS14 ? (a.adjustments != 0 ? 1 : 0) : a.adjustments;
    return {{"Z_PK", SQLiteValue::integer(key)},
            {"Z_ENT", SQLiteValue::integer(3)},
            {"ZUUID", SQLiteValue::text(a.uuid)},
            {"ZDIRECTORY", SQLiteValue::text(a.directory.value_or(a.uuid.substr(0, 1)))},
            {"ZFILENAME", SQLiteValue::text(a.filename.value_or(a.uuid + ".jpeg"))},
            {"ZWIDTH", SQLiteValue::integer(a.width)},
            {"ZHEIGHT", SQLiteValue::integer(a.height)},
            {editedColumn(shape), SQLiteValue::integer(edited)},
            {"ZDATECREATED", SQLiteValue::real(a.created)},
            {"ZFAVORITE", SQLiteValue::integer(a.favorite ? 1 : 0)},
            {"ZTRASHEDSTATE", SQLiteValue::integer(a.trashed ? 1 : 0)},
            {"ZHIDDEN", SQLiteValue::integer(a.hidden ? 1 : 0)},
            {"ZKIND", SQLiteValue::integer(a.kind)},
            {"ZLATITUDE", optionalReal(a.latitude)},
            {"ZLONGITUDE", optionalReal(a.longitude)},
            {"ZOVERALLAESTHETICSCORE", optionalReal(a.aesthetic)},
            {"ZISDETECTEDSCREENSHOT", SQLiteValue::integer(a.screenshot)},
            {"ZAVALANCHEPICKTYPE", SQLiteValue::integer(a.burstPick)},
            {"ZKINDSUBTYPE", SQLiteValue::integer(a.kindSubtype)},
            {"ZHIGHLIGHTBEINGASSETS", optionalInteger(a.highlight)},
            {"ZDAYGROUPHIGHLIGHTBEINGASSETS", optionalInteger(a.dayGroupHighlight)},
            {"ZMODIFICATIONDATE", optionalReal(a.modified)},
            {"ZORIENTATION", SQLiteValue::integer(a.orientation)},
            {"ZPACKEDPREFERREDCROPRECT", optionalInteger(a.preferredCrop)},
            {"ZPACKEDACCEPTABLECROPRECT", optionalInteger(a.acceptableCrop)}};
}

// A connection to a written library's database that leaves its journal mode alone (the engine's
// writable connection would switch it to a write-ahead log).
class LibraryConnection {
public:
    explicit LibraryConnection(const std::filesystem::path& library)
    {
        const auto path = library / "database" / "Photos.sqlite";
        if (sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(handle_);
            throw std::runtime_error("cannot open " + path.string());
        }
        sqlite3_busy_timeout(handle_, 20000);
    }
    ~LibraryConnection() { sqlite3_close(handle_); }
    LibraryConnection(const LibraryConnection&) = delete;
    LibraryConnection& operator=(const LibraryConnection&) = delete;

    void execute(const std::string& script) const
    {
        char* error = nullptr;
        if (sqlite3_exec(handle_, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("cannot change the library: " + message);
        }
    }

    // The first column of the first row of a query, as an integer (0 for none).
    [[nodiscard]] std::int64_t integer(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        std::int64_t value = 0;
        if (sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    [[nodiscard]] sqlite3* handle() const { return handle_; }

private:
    sqlite3* handle_ = nullptr;
};

// Original files are written only where the directory stays inside the library, so a test of a
// hostile directory cannot make the builder write elsewhere.
bool isPlainRelative(const std::string& directory)
{
    if (directory.empty() || directory.front() == '/')
        return false;
    for (const auto& part : std::filesystem::path(directory)) {
        if (part == "..")
            return false;
    }
    return true;
}

}  // namespace

std::string PhotosLibraryFixture::uuid(std::int64_t n, char prefix)
{
    char text[40];
    std::snprintf(text, sizeof text, "%c%07llX-1B2C-4D3E-8F40-%012llX", prefix, static_cast<unsigned long long>(n),
                  static_cast<unsigned long long>(n * 7919));
    return text;
}

std::vector<std::string> PhotosLibraryFixture::assetUUIDs(std::int64_t first, std::int64_t last)
{
    std::vector<std::string> made;
    for (std::int64_t key = first; key <= last; ++key)
        made.push_back(assetUUID(key));
    return made;
}

double PhotosLibraryFixture::libraryTime(int year, int month, int day, int hour, int minute, double second)
{
    std::tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    return static_cast<double>(::timegm(&moment)) - 978307200.0 + second;
}

namespace {

// Appends a row that carries a UUID, making one up when it has none; gives its Z_PK.
template <typename Row>
std::int64_t appendWithUUID(std::vector<Row>& rows, Row row, char prefix)
{
    const auto key = static_cast<std::int64_t>(rows.size()) + 1;
    if (row.uuid.empty())
        row.uuid = PhotosLibraryFixture::uuid(key, prefix);
    rows.push_back(std::move(row));
    return key;
}

}  // namespace

std::int64_t PhotosLibraryFixture::add(Asset asset)
{
    return appendWithUUID(assets_, std::move(asset), 'A');
}

std::int64_t PhotosLibraryFixture::add(Person person)
{
    return appendWithUUID(people_, std::move(person), 'B');
}

std::int64_t PhotosLibraryFixture::add(Face face)
{
    faces_.push_back(face);
    return static_cast<std::int64_t>(faces_.size());
}

std::int64_t PhotosLibraryFixture::add(Album album)
{
    return appendWithUUID(albums_, std::move(album), 'C');
}

std::int64_t PhotosLibraryFixture::add(Highlight highlight)
{
    return appendWithUUID(highlights_, std::move(highlight), 'D');
}

std::int64_t PhotosLibraryFixture::add(Memory memory)
{
    memories_.push_back(std::move(memory));
    return static_cast<std::int64_t>(memories_.size());
}

std::int64_t PhotosLibraryFixture::add(Moment moment)
{
    moments_.push_back(std::move(moment));
    return static_cast<std::int64_t>(moments_.size());
}

std::filesystem::path PhotosLibraryFixture::write(const std::filesystem::path& folder, const std::string& name) const
{
    const auto library = folder / name;
    std::filesystem::create_directories(library / "database");
    const auto schema = tables(albumLink, shape);
    {
        const auto database = SQLiteDatabase::openWritable(library / "database" / "Photos.sqlite", 20);
        if (!writeAheadLog)
            (void)database.query("PRAGMA journal_mode=DELETE");
        (void)database.query("BEGIN");
        const Writer writer(database, omitted, schema);

        for (std::size_t i = 0; i < assets_.size(); ++i) {
            const Asset& a = assets_[i];
            const auto key = static_cast<std::int64_t>(i) + 1;
            writer.insert("ZASSET", assetRow(a, key, shape));
            writer.insert("ZADDITIONALASSETATTRIBUTES", {{"Z_PK", SQLiteValue::integer(key)},
                                                         {"ZASSET", SQLiteValue::integer(key)},
                                                         {"ZTIMEZONEOFFSET", SQLiteValue::integer(a.timeZoneOffset)},
                                                         {"ZREVERSELOCATIONDATA", optionalBlob(a.reverseLocation)},
                                                         {"ZOBJECTSALIENCYRECTSDATA", optionalBlob(a.saliency)}});
            if (a.blur || a.exposure) {
                writer.insert("ZMEDIAANALYSISASSETATTRIBUTES", {{"Z_PK", SQLiteValue::integer(key)},
                                                                {"ZASSET", SQLiteValue::integer(key)},
                                                                {"ZBLURRINESSSCORE", optionalReal(a.blur)},
                                                                {"ZEXPOSURESCORE", optionalReal(a.exposure)}});
            }

        }
        for (std::size_t i = 0; i < people_.size(); ++i) {
            const Person& p = people_[i];
            writer.insert("ZPERSON", {{"Z_PK", SQLiteValue::integer(static_cast<std::int64_t>(i) + 1)},
                                      {"ZFULLNAME", optionalText(p.fullName)},
                                      {"ZDISPLAYNAME", optionalText(p.displayName)},
                                      {"ZPERSONUUID", SQLiteValue::text(p.uuid)},
                                      {"ZKEYFACE", optionalInteger(p.keyFace)}});
        }
        for (std::size_t i = 0; i < faces_.size(); ++i) {
            const Face& f = faces_[i];
            writer.insert("ZDETECTEDFACE", {{"Z_PK", SQLiteValue::integer(static_cast<std::int64_t>(i) + 1)},
                                            {"ZASSETFORFACE", SQLiteValue::integer(f.asset)},
                                            {"ZPERSONFORFACE", optionalInteger(f.person)},
                                            {"ZCENTERX", SQLiteValue::real(f.centerX)},
                                            {"ZCENTERY", SQLiteValue::real(f.centerY)},
                                            {"ZSIZE", SQLiteValue::real(f.size)},
                                            {"ZQUALITY", SQLiteValue::real(f.quality)},
                                            {"ZSOURCEWIDTH", SQLiteValue::integer(f.sourceWidth)},
                                            {"ZSOURCEHEIGHT", SQLiteValue::integer(f.sourceHeight)},
                                            {"ZBLURSCORE", optionalReal(f.blurScore)},
                                            {"ZISLEFTEYECLOSED", optionalInteger(f.leftEyeClosed)},
                                            {"ZISRIGHTEYECLOSED", optionalInteger(f.rightEyeClosed)},
                                            {"ZPOSEYAW", optionalReal(f.yaw)},
                                            {"ZHASSMILE", optionalInteger(f.smile)}});
        }
        for (std::size_t i = 0; i < albums_.size(); ++i) {
            const Album& g = albums_[i];
            const auto key = static_cast<std::int64_t>(i) + 1;
            writer.insert("ZGENERICALBUM", {{"Z_PK", SQLiteValue::integer(key)},
                                            {"ZUUID", SQLiteValue::text(g.uuid)},
                                            {"ZTITLE", SQLiteValue::text(g.title)},
                                            {"ZKIND", SQLiteValue::integer(g.kind)},
                                            {"ZTRASHEDSTATE", SQLiteValue::integer(g.trashed)},
                                            {"ZKEYASSET", optionalInteger(g.keyAsset)},
                                            {"ZCUSTOMKEYASSET", optionalInteger(g.customKeyAsset)}});
            std::int64_t order = 0;
            for (const auto asset : g.assets) {
                writer.insert(albumLink.table, {{albumLink.albumColumn, SQLiteValue::integer(key)},
                                                {albumLink.assetColumn, SQLiteValue::integer(asset)},
                                                {"Z_FOK_" + albumLink.assetColumn.substr(2),
                                                 SQLiteValue::integer(++order * 1024)}});
            }
        }
        for (std::size_t i = 0; i < highlights_.size(); ++i) {
            const Highlight& h = highlights_[i];
            writer.insert("ZPHOTOSHIGHLIGHT", {{"Z_PK", SQLiteValue::integer(static_cast<std::int64_t>(i) + 1)},
                                               {"ZUUID", SQLiteValue::text(h.uuid)},
                                               {"ZKIND", SQLiteValue::integer(h.kind)},
                                               {"ZTITLE", optionalText(h.title)},
                                               {"ZSUBTITLE", optionalText(h.subtitle)},
                                               {"ZSTARTDATE", optionalReal(h.start)},
                                               {"ZENDDATE", optionalReal(h.end)},
                                               {"ZVISIBILITYSTATE", SQLiteValue::integer(h.visibility)},
                                               {"ZKEYASSETPRIVATE", optionalInteger(h.keyAsset)},
                                               {"ZDAYGROUPKEYASSETPRIVATE", optionalInteger(h.dayGroupKeyAsset)}});
        }
        for (std::size_t i = 0; i < memories_.size(); ++i) {
            const Memory& m = memories_[i];
            const auto key = static_cast<std::int64_t>(i) + 1;
            writer.insert("ZMEMORY", {{"Z_PK", SQLiteValue::integer(key)},
                                      {"ZCATEGORY", SQLiteValue::integer(m.category)},
                                      {"ZSUBCATEGORY", SQLiteValue::integer(m.subcategory)},
                                      {"ZTITLE", optionalText(m.title)},
                                      {"ZSUBTITLE", optionalText(m.subtitle)},
                                      {"ZSTARTDATE", SQLiteValue::real(m.start)},
                                      {"ZENDDATE", SQLiteValue::real(m.end)},
                                      {"ZSCORE", SQLiteValue::real(m.score)},
                                      {"ZUSERACTIONOPTIONS", SQLiteValue::integer(0)},
                                      {"ZFAVORITE", SQLiteValue::integer(m.favorite ? 1 : 0)},
                                      {"ZPENDINGSTATE", SQLiteValue::integer(0)},
                                      {"ZKEYASSET", optionalInteger(m.keyAsset)}});
            const std::pair<const char*, const std::vector<std::int64_t>*> links[] = {
                {"CURATEDASSETS", &m.curated},
                {"EXTENDEDCURATEDASSETS", &m.extended},
                {"REPRESENTATIVEASSETS", &m.representative}};
            for (const auto& [what, assets] : links) {
                for (const auto asset : *assets) {
                    writer.insert(std::string("Z_3MEMORIESBEING") + what,
                                  {{std::string("Z_3") + what, SQLiteValue::integer(asset)},
                                   {std::string("Z_55MEMORIESBEING") + what, SQLiteValue::integer(key)}});
                }
            }
        }
        for (std::size_t i = 0; i < moments_.size(); ++i) {
            const Moment& m = moments_[i];
            writer.insert("ZMOMENT", {{"Z_PK", SQLiteValue::integer(static_cast<std::int64_t>(i) + 1)},
                                      {"ZTITLE", optionalText(m.title)},
                                      {"ZSUBTITLE", optionalText(m.subtitle)},
                                      {"ZSTARTDATE", SQLiteValue::real(m.start)},
                                      {"ZENDDATE", SQLiteValue::real(m.end)},
                                      {"ZCACHEDCOUNT", SQLiteValue::integer(m.count)},
                                      {"ZCACHEDPHOTOSCOUNT", SQLiteValue::integer(m.count)},
                                      {"ZHIGHLIGHT", optionalInteger(m.highlight)}});
        }
        // Photos looks photos up by identifier through an index; so do the readers.
        if (!omitted.contains("ZASSET") && !omitted.contains("ZASSET.ZUUID"))
            (void)database.query("CREATE INDEX Z_Asset_byUuidIndex ON ZASSET (ZUUID)");
        (void)database.query("COMMIT");
    }
    if (!files)
        return library;
    // The images, on all cores: a library of many large scenes is written in a moment.
    tbb::parallel_for(std::size_t{0}, assets_.size(), [&](std::size_t i) {
        const Asset& a = assets_[i];
        const auto key = static_cast<std::int64_t>(i) + 1;
        const std::string c = a.uuid.substr(0, 1);
        const std::string directory = a.directory.value_or(c);
        const std::string filename = a.filename.value_or(a.uuid + ".jpeg");
        const auto preview = library / "resources" / "derivatives" / c / (a.uuid + "_1_105_c.jpeg");
        const auto master = library / "resources" / "derivatives" / "masters" / c / (a.uuid + "_4_5005_c.jpeg");
        const auto original = library / "originals" / directory / filename;
        const auto render = library / "resources" / "renders" / c / (a.uuid + "_1_201_a.jpeg");
        const bool writesOriginal =
            a.original && isPlainRelative(directory) && !filename.empty() && filename.find('/') == std::string::npos;
        if (a.liveMovie && isPlainRelative(directory)) {
            const auto movie = library / "originals" / directory / (a.uuid + "_3.mov");
            std::filesystem::create_directories(movie.parent_path());
            std::ofstream(movie, std::ios::binary)
                .write(reinterpret_cast<const char*>(a.liveMovie->data()), static_cast<std::streamsize>(a.liveMovie->size()));
        }
        if (a.scene) {
            const auto writeScene = [](const std::filesystem::path& path, const PillowImage& picture) {
                std::filesystem::create_directories(path.parent_path());
                JpegOptions options;
                options.quality = 90;
                writeJpeg(path, picture, options);
            };
            const auto picture = sceneImage(key, a.previewWidth, a.previewHeight);
            if (a.preview)
                writeScene(preview, picture);
            if (a.masterPreview)
                writeScene(master, picture);
            if (writesOriginal)
                writeScene(original, sceneImage(key, a.previewWidth * 2, a.previewHeight * 2));
            if (a.render)
                writeScene(render, sceneImage(key + 1000000, a.previewWidth * 2, a.previewHeight * 2));
            return;
        }
        const std::array<std::uint8_t, 3> colour{static_cast<std::uint8_t>(40 * key % 256), 120, 200};
        const auto width = static_cast<int>(a.previewWidth), height = static_cast<int>(a.previewHeight);
        if (a.preview)
            writeJPEG(preview, width, height, colour);
        if (a.masterPreview)
            writeJPEG(master, width, height, colour);
        if (writesOriginal)
            writeJPEG(original, width * 2, height * 2, colour);
        if (a.render)  // the edit shows in another colour
            writeJPEG(render, width * 2, height * 2, {colour[0], 200, 120});
    });
    return library;
}

// ---- changing a written library ---------------------------------------------------------------------

void PhotosLibraryFixture::trash(const std::filesystem::path& library, std::int64_t asset, bool trashed)
{
    change(library, "UPDATE ZASSET SET ZTRASHEDSTATE=" + std::to_string(trashed ? 1 : 0) +
                        " WHERE Z_PK=" + std::to_string(asset));
}

void PhotosLibraryFixture::hide(const std::filesystem::path& library, std::int64_t asset, bool hidden)
{
    change(library, "UPDATE ZASSET SET ZHIDDEN=" + std::to_string(hidden ? 1 : 0) + " WHERE Z_PK=" + std::to_string(asset));
}

void PhotosLibraryFixture::setFavorite(const std::filesystem::path& library, std::int64_t asset, bool favorite)
{
    change(library, "UPDATE ZASSET SET ZFAVORITE=" + std::to_string(favorite ? 1 : 0) +
                        " WHERE Z_PK=" + std::to_string(asset));
}

std::int64_t PhotosLibraryFixture::addPhoto(const std::filesystem::path& library, Asset asset)
{
    const LibraryConnection connection(library);
    const std::int64_t key = connection.integer("SELECT coalesce(max(Z_PK), 0) + 1 FROM ZASSET");
    if (asset.uuid.empty())
        asset.uuid = assetUUID(key);
    // Only the columns this library's ZASSET has.
    std::set<std::string> present;
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection.handle(), "SELECT name FROM pragma_table_info('ZASSET')", -1, &statement,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                present.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    std::string names;
    std::string marks;
    Row values;
    const auto shape = present.contains("ZADJUSTMENTSSTATE") ? Shape::macOS15 : Shape::macOS14;
    for (auto& [column, value] : assetRow(asset, key, shape)) {
        if (!present.contains(column))
            continue;
        names += (names.empty() ? "" : ",") + column;
        marks += marks.empty() ? "?" : ",?";
        values.emplace_back(column, std::move(value));
    }
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "INSERT INTO ZASSET (" + names + ") VALUES (" + marks + ")";
    if (sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot add a photo: " + std::string(sqlite3_errmsg(connection.handle())));
    int index = 1;
    for (const auto& [column, value] : values) {
        if (const auto* integer = value.asInteger())
            sqlite3_bind_int64(statement, index, *integer);
        else if (const auto* real = value.asReal())
            sqlite3_bind_double(statement, index, *real);
        else if (const auto* text = value.asText())
            sqlite3_bind_text(statement, index, text->c_str(), -1, SQLITE_TRANSIENT);
        ++index;
    }
    const int status = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (status != SQLITE_DONE)
        throw std::runtime_error("cannot add a photo: " + std::string(sqlite3_errmsg(connection.handle())));
    return key;
}

void PhotosLibraryFixture::change(const std::filesystem::path& library, const std::string& script)
{
    LibraryConnection(library).execute(script);
}

}  // namespace rirazovar::testing
