#include "engine/photos/photos_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "engine/core/localization.h"

namespace rirazovar {

namespace {

bool libraryContains(const std::vector<std::string>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool startsAndEnds(std::string_view name, std::string_view prefix, std::string_view suffix)
{
    return name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix);
}

}  // namespace

bool PhotosLibrary::Quality::any() const
{
    return aesthetic || screenshot || burst || subtype || media || faceBlur || eyes || yaw || smile || saliency;
}

std::string PhotosLibrary::accessError()
{
    // On Linux the one thing that keeps the system from a library it can see is the folder's own
    // permissions (a library copied or mounted from a Mac with another owner).
    return localized("The Photos library can’t be read: its folder’s permissions don’t allow this user to read "
                     "it. Allow reading the library folder and everything in it, then try again.");
}

std::string PhotosLibrary::busyMessage()
{
    return localized("Photos is using this library right now. Try again in a moment.");
}

std::string PhotosLibrary::readingMessage(const SQLiteError& error)
{
    if (error.isBusy())
        return busyMessage();
    return error.isDamage() ? damageMessage() : schemaMessage();
}

std::string PhotosLibrary::damageMessage()
{
    return localized("The database of this Photos library is damaged, or this folder is not a Photos library.");
}

std::string PhotosLibrary::schemaMessage()
{
    return localized("This Photos database schema is not supported. The importer needs an update for this macOS version.");
}

std::string PhotosLibrary::notFoundMessage(const std::filesystem::path& library)
{
    return localized("Photos library not found: ") + library.string();
}

PhotosLibrary PhotosLibrary::open(const std::filesystem::path& folder)
{
    // A project that records no library names the empty path, which no folder answers to.
    if (folder.empty())
        throw EngineError(notFoundMessage(folder));
    std::error_code error;
    std::filesystem::path library = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), error);
    if (error)
        library = std::filesystem::absolute(folder).lexically_normal();
    const auto databasePath = library / "database" / "Photos.sqlite";
    if (!std::filesystem::exists(databasePath, error))
        throw EngineError(notFoundMessage(library));

    // Tell refused access apart from a damaged database before SQLite turns both into one message.
    // Without O_NONBLOCK a FIFO in the database's place would hold the opening for ever.
    const int descriptor = ::open(databasePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
    } else if (errno == EPERM || errno == EACCES) {
        throw EngineError(accessError());
    }

    // Whatever SQLite cannot open as a database (no file of its own, no header, pages missing or
    // malformed) is damaged; so is a database without a single table, which is what an empty file
    // reads as. Every Photos database has tables: one of another schema opens, and is named for its
    // schema where a reading needs what it lacks.
    std::shared_ptr<const SQLiteDatabase> database;
    try {
        database = std::make_shared<const SQLiteDatabase>(SQLiteDatabase::openReadOnly(databasePath, busyTimeout));
        const auto tables = database->query("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table'");
        if (tables.empty() || tables.front().integer("n").value_or(0) == 0)
            throw EngineError(damageMessage());
    } catch (const SQLiteError& error) {
        throw EngineError(error.isBusy() ? busyMessage() : damageMessage());
    }

    PhotosLibrary opened(library, std::move(database), Quality{});
    const auto asset = opened.columnNames("ZASSET");
    const auto additional = opened.columnNames("ZADDITIONALASSETATTRIBUTES");
    const auto media = opened.columnNames("ZMEDIAANALYSISASSETATTRIBUTES");
    const auto face = opened.columnNames("ZDETECTEDFACE");
    Quality& quality = opened.quality_;
    quality.aesthetic = libraryContains(asset, "ZOVERALLAESTHETICSCORE");
    quality.screenshot = libraryContains(asset, "ZISDETECTEDSCREENSHOT");
    quality.burst = libraryContains(asset, "ZAVALANCHEPICKTYPE");
    quality.subtype = libraryContains(asset, "ZKINDSUBTYPE");
    quality.saliency = libraryContains(additional, "ZOBJECTSALIENCYRECTSDATA");
    quality.media = libraryContains(media, "ZASSET") && libraryContains(media, "ZBLURRINESSSCORE") && libraryContains(media, "ZEXPOSURESCORE");
    quality.faceBlur = libraryContains(face, "ZBLURSCORE");
    quality.eyes = libraryContains(face, "ZISLEFTEYECLOSED") && libraryContains(face, "ZISRIGHTEYECLOSED");
    quality.yaw = libraryContains(face, "ZPOSEYAW");
    quality.smile = libraryContains(face, "ZHASSMILE");
    // Without either edited column the photo queries name ZADJUSTMENTSSTATE and fail with the schema
    // message, as for any missing required column.
    if (!libraryContains(asset, "ZADJUSTMENTSSTATE") && libraryContains(asset, "ZHASADJUSTMENTS"))
        opened.editedColumn_ = "ZHASADJUSTMENTS";
    return opened;
}

std::vector<std::string> PhotosLibrary::columnNames(std::string_view table) const
{
    try {
        return database_->columns(table);
    } catch (const SQLiteError& error) {
        if (error.isBusy())
            throw EngineError(busyMessage());
        return {};  // a table that cannot be probed counts as having no columns
    }
}

const std::map<std::string, std::vector<std::string>>& PhotosLibrary::requiredColumns()
{
    static const std::map<std::string, std::vector<std::string>> columns{
        {"ZPERSON", {"Z_PK", "ZFULLNAME", "ZDISPLAYNAME", "ZPERSONUUID", "ZKEYFACE"}},
        {"ZASSET",
         {"Z_PK", "ZUUID", "ZDIRECTORY", "ZFILENAME", "ZWIDTH", "ZHEIGHT", "ZADJUSTMENTSSTATE", "ZDATECREATED",
          "ZFAVORITE", "ZTRASHEDSTATE", "ZHIDDEN", "ZKIND", "ZLATITUDE", "ZLONGITUDE"}},
        {"ZDETECTEDFACE",
         {"Z_PK", "ZASSETFORFACE", "ZPERSONFORFACE", "ZCENTERX", "ZCENTERY", "ZSIZE", "ZQUALITY", "ZSOURCEWIDTH",
          "ZSOURCEHEIGHT"}},
        {"ZADDITIONALASSETATTRIBUTES", {"ZASSET", "ZREVERSELOCATIONDATA", "ZTIMEZONEOFFSET"}},
    };
    return columns;
}

std::string_view PhotosLibrary::alternativeColumn(std::string_view table, std::string_view column)
{
    // macOS 14 names the edited flag ZHASADJUSTMENTS; macOS 15 renamed it.
    if (table == "ZASSET" && column == "ZADJUSTMENTSSTATE")
        return "ZHASADJUSTMENTS";
    return {};
}

bool PhotosLibrary::supportsHighlights() const
{
    const auto highlight = columnNames("ZPHOTOSHIGHLIGHT");
    for (const char* column :
         {"Z_PK", "ZUUID", "ZKIND", "ZTITLE", "ZSUBTITLE", "ZSTARTDATE", "ZENDDATE", "ZVISIBILITYSTATE"}) {
        if (!libraryContains(highlight, column))
            return false;
    }
    const auto asset = columnNames("ZASSET");
    return libraryContains(asset, "ZHIGHLIGHTBEINGASSETS") && libraryContains(asset, "ZDAYGROUPHIGHLIGHTBEINGASSETS");
}

PhotosLibrary::AlbumJoin PhotosLibrary::albumJoinTable() const
{
    return mappingSchemaErrors([&] {
        const auto tables = database_->query(
            "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'Z\\_%ASSETS' ESCAPE '\\' ORDER BY name");
        for (const auto& row : tables) {
            const auto table = row.string("name");
            // Names read from the database enter SQL later, quoted; anything but a plain identifier is
            // no link table of the Photos application.
            if (!table || !SQLiteDatabase::isPlainIdentifier(*table))
                continue;
            std::optional<std::string> album;
            std::optional<std::string> asset;
            for (const auto& column : database_->columns(*table)) {
                if (!SQLiteDatabase::isPlainIdentifier(column))
                    continue;
                if (!album && startsAndEnds(column, "Z_", "ALBUMS"))
                    album = column;
            }
            if (!album)
                continue;
            for (const auto& column : database_->columns(*table)) {
                if (SQLiteDatabase::isPlainIdentifier(column) && column != *album &&
                    startsAndEnds(column, "Z_", "ASSETS")) {
                    asset = column;
                    break;
                }
            }
            if (asset)
                return AlbumJoin{*table, *album, *asset};
        }
        throw EngineError(schemaMessage());
    });
}

std::vector<std::string> PhotosLibrary::schemaProblems() const
{
    std::vector<std::string> problems;
    for (const auto& [table, columns] : requiredColumns()) {  // std::map walks the names in code-point order
        const auto present = columnNames(table);
        for (const auto& column : columns) {
            const auto alternative = alternativeColumn(table, column);
            if (!libraryContains(present, column) && (alternative.empty() || !libraryContains(present, alternative)))
                problems.push_back(table + "." + column);
        }
    }
    return problems;
}

std::string PhotosLibrary::schemaSQL() const
{
    std::string placeholders;
    SQLiteDatabase::Arguments arguments;
    for (const auto& [table, columns] : requiredColumns()) {
        placeholders += placeholders.empty() ? "?" : ",?";
        arguments.push_back(SQLiteValue::text(table));
    }
    auto rows = database_->query(
        "SELECT name, sql FROM sqlite_master WHERE type='table' AND name IN (" + placeholders + ")", arguments);
    std::stable_sort(rows.begin(), rows.end(), [](const SQLiteRow& a, const SQLiteRow& b) {
        return a.string("name").value_or("") < b.string("name").value_or("");
    });
    std::string text;
    bool first = true;
    for (const auto& row : rows) {
        if (const auto sql = row.string("sql")) {
            text += (first ? "" : ";\n") + *sql;
            first = false;
        }
    }
    return text + ";\n";
}

}  // namespace rirazovar
