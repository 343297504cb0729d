// Photo records: one JSON object per photo of the library, folded from the rows of the photo queries
// (one row per photo and face assigned to a person).
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/core/confined_path.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"
#include "engine/core/rounding.h"
#include "engine/photos/keyed_archive.h"
#include "engine/photos/photos_library.h"
#include "engine/photos/sql_lists.h"

namespace rirazovar {

namespace {

// The fixed columns, around the library's own name of the edited flag.
constexpr std::string_view fixedColumnsBeforeEdited =
    "a.ZUUID uuid,a.ZDIRECTORY directory,a.ZFILENAME filename,\n"
    "a.ZWIDTH width,a.ZHEIGHT height,a.";
constexpr std::string_view fixedColumnsAfterEdited =
    " edited,\n"
    "a.ZDATECREATED created,a.ZFAVORITE favorite,\n"
    "f.ZCENTERX cx,f.ZCENTERY cy,f.ZSIZE face_size,f.ZQUALITY face_quality,\n"
    "f.ZSOURCEWIDTH face_width,f.ZSOURCEHEIGHT face_height";

// Only faces assigned to a person are joined.
constexpr std::string_view source =
    " FROM ZASSET a\nLEFT JOIN ZDETECTEDFACE f ON f.ZASSETFORFACE=a.Z_PK AND f.ZPERSONFORFACE IS NOT NULL";

constexpr double frontalYaw = 0.45;

bool isFile(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// root / relative when that file exists and the path stays inside root. The existence test comes
// first: it is one system call, while confinement resolves every component, and most lookups miss.
std::optional<std::filesystem::path> existingInside(const std::filesystem::path& root, const std::string& relative)
{
    if (!isFile(root / relative))
        return std::nullopt;
    return confinedRelativePath(root, relative);
}

bool isTrue(const JSON* value)
{
    return value != nullptr && value->asBool() == true;
}

double realMember(const JSON& record, std::string_view key)
{
    const JSON* value = record.find(key);
    return value != nullptr ? value->asDouble().value_or(0.0) : 0.0;
}

// Days since 1970-01-01 to a proleptic Gregorian date.
void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// "x,y" of two numbers.
std::optional<std::array<double, 2>> parsePair(std::string_view text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto first = readNumberText(text.substr(0, comma));
    const auto second = readNumberText(text.substr(comma + 1));
    if (!first || !second)
        return std::nullopt;
    return std::array<double, 2>{*first, *second};
}

// "{{x, y}, {width, height}}" as the archiver writes a rectangle.
std::optional<std::array<double, 4>> parseRectangle(std::string_view text)
{
    std::string compact;
    for (const char c : text) {
        if (c != ' ')
            compact += c;
    }
    const std::string_view view(compact);
    if (view.size() < 4 || !view.starts_with("{{") || !view.ends_with("}}"))
        return std::nullopt;
    const std::string_view inner = view.substr(2, view.size() - 4);
    const std::size_t middle = inner.find("},{");
    if (middle == std::string_view::npos)
        return std::nullopt;
    const auto origin = parsePair(inner.substr(0, middle));
    const auto size = parsePair(inner.substr(middle + 3));
    if (!origin || !size)
        return std::nullopt;
    return std::array<double, 4>{(*origin)[0], (*origin)[1], (*size)[0], (*size)[1]};
}

}  // namespace

std::string PhotosLibrary::assetColumns() const
{
    std::string columns = std::string(fixedColumnsBeforeEdited) + editedColumn_ + std::string(fixedColumnsAfterEdited);
    if (quality_.aesthetic)
        columns += ",a.ZOVERALLAESTHETICSCORE aesthetic";
    if (quality_.screenshot)
        columns += ",a.ZISDETECTEDSCREENSHOT screenshot";
    if (quality_.burst)
        columns += ",a.ZAVALANCHEPICKTYPE burst_pick";
    if (quality_.subtype)
        columns += ",a.ZKINDSUBTYPE kind_subtype";
    if (quality_.media)
        columns += ",m.ZBLURRINESSSCORE blur,m.ZEXPOSURESCORE exposure_apple";
    if (quality_.faceBlur)
        columns += ",f.ZBLURSCORE face_blur";
    if (quality_.eyes)
        columns += ",f.ZISLEFTEYECLOSED left_closed,f.ZISRIGHTEYECLOSED right_closed";
    if (quality_.yaw)
        columns += ",f.ZPOSEYAW yaw";
    if (quality_.smile)
        columns += ",f.ZHASSMILE smile";
    if (quality_.saliency)
        columns += ",x.ZOBJECTSALIENCYRECTSDATA saliency";
    return columns;
}

std::string PhotosLibrary::assetSource() const
{
    return std::string(source) + qualityJoins();
}

std::string PhotosLibrary::qualityJoins() const
{
    std::string text;
    if (quality_.media)
        text += " LEFT JOIN ZMEDIAANALYSISASSETATTRIBUTES m ON m.ZASSET=a.Z_PK";
    if (quality_.saliency)
        text += " LEFT JOIN ZADDITIONALASSETATTRIBUTES x ON x.ZASSET=a.Z_PK";
    return text;
}

std::vector<SQLiteRow> PhotosLibrary::assetRows(const std::string& where, const SQLiteDatabase::Arguments& arguments) const
{
    const std::string sql = "SELECT " + assetColumns() + assetSource() + "\nWHERE " + where + " AND " +
                            std::string(visibilityFilter) + std::string(creationOrder);
    return mappingSchemaErrors([&] { return database_->query(sql, arguments); });
}

PhotosLibrary::Catalog PhotosLibrary::eventCatalog(std::string_view uuid, std::string_view scope, std::string title,
                                                   std::optional<double> start, std::optional<double> end) const
{
    if (!supportsHighlights()) {
        if (start && end)
            return dateRangeCatalog(*start, *end, std::move(title));
        throw EngineError(localized("This version of Photos keeps no trips or days the app can read."));
    }
    const std::string column = scope == "trip" ? "ZDAYGROUPHIGHLIGHTBEINGASSETS" : "ZHIGHLIGHTBEINGASSETS";
    const auto rows = assetRows("a." + column + "=(SELECT h.Z_PK FROM ZPHOTOSHIGHLIGHT h WHERE h.ZUUID=?)",
                                {SQLiteValue::text(std::string(uuid))});
    if (!rows.empty())
        return {records(rows), std::move(title)};
    if (start && end)
        return dateRangeCatalog(*start, *end, std::move(title));
    throw EngineError(localized("This event is no longer in Photos."));
}

PhotosLibrary::Catalog PhotosLibrary::dateRangeCatalog(double start, double end, std::string title) const
{
    // The end day is taken whole: the range is widened by one day.
    const auto rows = assetRows("a.ZDATECREATED BETWEEN ? AND ?", {SQLiteValue::real(start), SQLiteValue::real(end + 86400.0)});
    return {records(rows), std::move(title)};
}

PhotosLibrary::Catalog PhotosLibrary::catalog(const std::vector<std::string>& uuids, std::string title) const
{
    std::vector<SQLiteRow> rows;
    SQLLists::forEachRun<std::string>(uuids, [&](const std::string& placeholders, const SQLiteDatabase::Arguments& arguments) {
        auto chunk = assetRows("a.ZUUID IN (" + placeholders + ")", arguments);
        rows.insert(rows.end(), std::make_move_iterator(chunk.begin()), std::make_move_iterator(chunk.end()));
    });
    auto made = records(rows);
    std::stable_sort(made.begin(), made.end(), [](const JSON& a, const JSON& b) {
        const JSON* da = a.find("date");
        const JSON* db = b.find("date");
        return (da != nullptr ? da->asString().value_or("") : "") < (db != nullptr ? db->asString().value_or("") : "");
    });
    return {std::move(made), std::move(title)};
}

std::optional<std::filesystem::path> PhotosLibrary::localPreview(std::string_view uuid) const
{
    if (!looksLikeUUID(uuid))
        return std::nullopt;
    const std::string id(uuid);
    const std::string c = id.substr(0, 1);
    for (const std::string& relative : {"resources/derivatives/" + c + "/" + id + "_1_105_c.jpeg",
                                        "resources/derivatives/masters/" + c + "/" + id + "_4_5005_c.jpeg"}) {
        if (auto candidate = existingInside(url_, relative))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> PhotosLibrary::originalFile(const SQLiteRow& row) const
{
    std::string directory;
    if (const auto text = row.string("directory"))
        directory = *text;
    else if (const auto number = row.integer("directory"))
        directory = std::to_string(*number);
    else
        directory = "None";
    const std::string filename = row.string("filename").value_or("");
    // The directory is a relative path of plain components and the file name one component; anything
    // else would name a file outside the library's originals, which counts as no file.
    if (!isSafeComponent(filename))
        return std::nullopt;
    return existingInside(url_, "originals/" + directory + "/" + filename);
}

std::optional<PhotosLibrary::FullSizeFiles> PhotosLibrary::fullSizeFiles(std::string_view uuid) const
{
    if (!looksLikeUUID(uuid))
        return std::nullopt;
    const std::string id(uuid);
    // No visibility filter: a hidden photo or one of a burst that the poster holds is printed as well.
    const auto rows = database_->query("SELECT a.ZKIND kind,a.ZDIRECTORY directory,a.ZFILENAME filename,a." +
                                           editedColumn_ +
                                           " edited FROM ZASSET a WHERE a.ZUUID=? AND a.ZTRASHEDSTATE=0 "
                                           "ORDER BY a.Z_PK LIMIT 1",
                                       {SQLiteValue::text(id)});
    if (rows.empty())
        return std::nullopt;
    const SQLiteRow& row = rows.front();
    FullSizeFiles files;
    files.still = row.integer("kind") == 0;
    files.edited = row.boolean("edited");
    // Photos writes the render in the format of the edit: JPEG or HEIC, rarely another.
    const std::string prefix = "resources/renders/" + id.substr(0, 1) + "/" + id + "_1_201_a.";
    for (const char* extension : {"jpeg", "heic", "jpg", "heif", "png", "tiff"}) {
        if ((files.render = existingInside(url_, prefix + extension)))
            break;
    }
    files.original = originalFile(row);
    return files;
}

std::vector<JSON> PhotosLibrary::records(const std::vector<SQLiteRow>& rows) const
{
    std::unordered_map<std::string, std::size_t> indexes;
    std::vector<JSON> made;
    for (const auto& row : rows) {
        const auto uuid = row.string("uuid");
        if (!uuid)
            continue;
        auto [position, isNew] = indexes.try_emplace(*uuid, made.size());
        if (isNew) {
            const auto preview = localPreview(*uuid);
            const bool edited = row.boolean("edited");
            std::optional<std::filesystem::path> sourceFile = preview;
            if (!sourceFile && !edited)
                sourceFile = originalFile(row);
            const bool favorite = row.boolean("favorite");
            const double score = (favorite ? 4.0 : 0.0) + row.real("face_quality").value_or(0.0);

            JSON record = JSON::object({
                {"id", JSON(*uuid)},
                {"date", JSON(isoDate(row.real("created").value_or(0.0), 0))},
                {"favorite", JSON(favorite)},
                {"filename", row.json("filename")},
                {"source_path", sourceFile ? JSON(sourceFile->string()) : JSON()},
                {"source_kind", JSON(preview ? "preview" : "local-original")},
                {"source_width", row.json("width")},
                {"source_height", row.json("height")},
                {"edited", JSON(edited)},
                {"faces", JSON::array()},
                {"score", JSON(score)},
            });
            for (const char* key : {"blur", "exposure_apple", "aesthetic"}) {
                if (const auto value = row.real(key))
                    record.set(key, JSON(*value));
            }
            if (auto reason = leftOutReason(row, favorite))
                record.set("left_out", JSON(std::move(*reason)));
            if (const SQLiteValue* saliency = row.find("saliency"); saliency != nullptr && saliency->asBlob() != nullptr) {
                if (const auto boxes = saliencyBoxes(*saliency->asBlob()); boxes && !boxes->empty()) {
                    JSON::Array list;
                    for (const auto& box : *boxes)
                        list.push_back(JSON::array({JSON(box[0]), JSON(box[1]), JSON(box[2]), JSON(box[3])}));
                    record.set("saliency", JSON(std::move(list)));
                }
            }
            if (row.integer("kind_subtype") == 2) {
                record.set("live", JSON(true));
                record.set("directory", row.json("directory"));
            }
            made.push_back(std::move(record));
        }

        JSON& record = made[position->second];
        const auto width = row.integer("width");
        const auto height = row.integer("height");
        auto box = faceBox(row, width, height);
        if (!box)
            continue;
        JSON::Array faces;
        if (const JSON* existing = record.find("faces"); existing != nullptr) {
            if (const auto elements = existing->asArray())
                faces.assign(elements->begin(), elements->end());
        }
        faces.push_back(std::move(*box));
        record.set("faces", JSON(std::move(faces)));

        // faceBox has made sure both sides are present and not zero.
        const auto faceWidth = row.integer("face_width");
        const auto faceHeight = row.integer("face_height");
        const std::int64_t fw = faceWidth && *faceWidth != 0 ? *faceWidth : width.value_or(1);
        const std::int64_t fh = faceHeight && *faceHeight != 0 ? *faceHeight : height.value_or(1);
        record.set("face_aspect", JSON(static_cast<double>(fw) / static_cast<double>(fh)));

        if (const auto blur = row.real("face_blur")) {
            const double earlier = realMember(record, "face_blur");
            record.set("face_blur", JSON(earlier < *blur ? *blur : earlier));
        }
        if (!row.isNull("left_closed") || !row.isNull("right_closed")) {
            const bool open = (!row.boolean("left_closed") && !row.boolean("right_closed")) || isTrue(record.find("eyes_open"));
            record.set("eyes_open", JSON(open));
        }
        if (const auto yaw = row.real("yaw")) {
            const bool frontal = isTrue(record.find("frontal")) || std::fabs(*yaw) <= frontalYaw;
            record.set("frontal", JSON(frontal));
        }
        if (!row.isNull("smile")) {
            const bool smile = isTrue(record.find("smile")) || row.boolean("smile");
            record.set("smile", JSON(smile));
        }
    }
    for (auto& record : made)
        record = judged(std::move(record));
    return made;
}

std::string PhotosLibrary::isoDate(double seconds, std::int64_t offset)
{
    // Photos never stores such times; keep the arithmetic defined for them (about ±3 billion years).
    if (std::isnan(seconds))
        seconds = 0.0;
    seconds = std::clamp(seconds, -1e17, 1e17);
    offset = std::clamp<std::int64_t>(offset, -1000000000, 1000000000);

    const double whole = std::trunc(seconds);
    // The fraction is truncated to microseconds, never rounded; it has the sign of the time.
    const auto fraction = static_cast<std::int64_t>(std::trunc((seconds - whole) * 1000000.0));
    std::int64_t localSeconds = static_cast<std::int64_t>(whole) + offset;
    std::int64_t microseconds = fraction;
    if (microseconds < 0) {
        microseconds += 1000000;
        localSeconds -= 1;
    }

    // 2001-01-01 is 11323 days after 1970-01-01.
    constexpr std::int64_t secondsPerDay = 86400;
    std::int64_t days = localSeconds / secondsPerDay;
    std::int64_t secondOfDay = localSeconds % secondsPerDay;
    if (secondOfDay < 0) {
        secondOfDay += secondsPerDay;
        days -= 1;
    }
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days + 11323, year, month, day);

    char text[96];
    int length = std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(year), month,
                               day, static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay % 3600 / 60),
                               static_cast<int>(secondOfDay % 60));
    std::string result(text, static_cast<std::size_t>(length));
    if (microseconds >= 1) {
        length = std::snprintf(text, sizeof text, ".%06d", static_cast<int>(microseconds));
        result.append(text, static_cast<std::size_t>(length));
    }
    if (offset == 0) {
        result += "+00:00";
    } else {
        const std::int64_t magnitude = offset < 0 ? -offset : offset;
        length = std::snprintf(text, sizeof text, "%s%02lld:%02lld", offset > 0 ? "+" : "-",
                               static_cast<long long>(magnitude / 3600), static_cast<long long>(magnitude % 3600 / 60));
        result.append(text, static_cast<std::size_t>(length));
    }
    return result;
}

std::optional<std::string> PhotosLibrary::leftOutReason(const SQLiteRow& row, bool favorite)
{
    if (favorite)
        return std::nullopt;
    if (row.boolean("screenshot"))
        return "screenshot";
    if (row.integer("kind_subtype") == 1)
        return "panorama";
    if (row.integer("burst_pick") == 2)
        return "burst";
    if (const auto blur = row.real("blur"); blur && *blur < blurFloor)
        return "blurred";
    return std::nullopt;
}

std::optional<std::vector<std::array<double, 4>>> PhotosLibrary::saliencyBoxes(std::span<const std::uint8_t> bytes)
{
    KeyedArchive::Value root;
    try {
        root = KeyedArchive::decode(bytes);
    } catch (const KeyedArchive::DecodeError&) {
        return std::nullopt;  // unreadable regions only leave the record without them
    } catch (const KeyedArchive::PropertyListError&) {
        return std::nullopt;
    }
    // Only arrays of values are accepted, as a secure unarchiver limited to those two classes would.
    if (root.kind() != KeyedArchive::Value::Kind::array ||
        (root.className() != "NSArray" && root.className() != "NSMutableArray"))
        return std::nullopt;
    for (const auto& element : root.elements()) {
        if (element.kind() != KeyedArchive::Value::Kind::object || element.className() != "NSValue")
            return std::nullopt;
    }

    // NSValue's archived kind of a rectangle.
    constexpr std::int64_t rectangleKind = 3;
    std::vector<std::array<double, 4>> boxes;
    for (const auto& element : root.elements()) {
        const std::string* text = element.member("NS.rectval").text();
        if (element.member("NS.special").integer() != rectangleKind || text == nullptr)
            continue;  // a value of another kind holds no rectangle
        const auto rectangle = parseRectangle(*text);
        if (!rectangle)
            continue;
        const auto [x, y, width, height] = *rectangle;
        if (!(width > 0.0 && width <= 1.0 && height > 0.0 && height <= 1.0) || !std::isfinite(x) || !std::isfinite(y))
            continue;
        // Stored with the origin at the bottom left; boxes have it at the top left.
        const double x0 = std::max(x, 0.0);
        const double x1 = std::min(x + width, 1.0);
        const double y0 = std::max(1.0 - (y + height), 0.0);
        const double y1 = std::min(1.0 - y, 1.0);
        if (x1 <= x0 || y1 <= y0)
            continue;
        boxes.push_back({x0, y0, x1, y1});
    }
    return boxes;
}

std::optional<JSON> PhotosLibrary::faceBox(const SQLiteRow& row, std::optional<std::int64_t> width,
                                           std::optional<std::int64_t> height)
{
    const auto faceWidth = row.integer("face_width");
    const auto faceHeight = row.integer("face_height");
    const auto w = faceWidth && *faceWidth != 0 ? faceWidth : width;
    const auto h = faceHeight && *faceHeight != 0 ? faceHeight : height;
    if (!w || !h || *w == 0 || *h == 0)
        return std::nullopt;
    const auto size = row.real("face_size");
    const auto cx = row.real("cx");
    const auto cy = row.real("cy");
    if (!size || *size == 0.0 || !cx || !cy)
        return std::nullopt;

    const double r = *size * static_cast<double>(std::max(*w, *h)) * 0.5;  // half the face's side in pixels
    const double rx = r / static_cast<double>(*w);
    const double ry = r / static_cast<double>(*h);
    const double flippedY = 1.0 - *cy;  // the centre's y is stored with the origin at the bottom
    const double x0 = *cx - rx;
    const double y0 = flippedY - ry;
    const double x1 = *cx + rx;
    const double y1 = flippedY + ry;
    // Coordinates at an edge are written as the whole numbers 0 and 1.
    auto low = [](double v) { return v <= 0.0 ? JSON(0) : JSON(v); };
    auto high = [](double v) { return v >= 1.0 ? JSON(1) : JSON(v); };
    return JSON::array({low(x0), low(y0), high(x1), high(y1)});
}

JSON PhotosLibrary::judged(JSON record)
{
    double score = realMember(record, "score");
    bool judgedHere = false;
    for (const char* key : {"blur", "aesthetic", "face_blur"}) {
        if (const JSON* value = record.find(key); value != nullptr) {
            if (const auto number = value->asDouble()) {
                score += *number;
                judgedHere = true;
            }
        }
    }
    if (const JSON* eyes = record.find("eyes_open"); eyes != nullptr) {
        if (const auto open = eyes->asBool()) {
            score += *open ? 0.5 : -1.0;
            judgedHere = true;
        }
    }
    const bool frontal = isTrue(record.find("frontal"));
    if (frontal)
        score += 0.3;
    if (judgedHere || frontal) {
        record.set("score", JSON(PhotoMath::rounded(score, 3)));
        record.set("judged", JSON(true));
    }
    return record;
}

JSON PhotosLibrary::markTogether(JSON record, bool together, double bonus)
{
    record.set("together", JSON(together));
    if (bonus != 0.0)
        record.set("score", JSON(realMember(record, "score") + bonus));
    return record;
}

}  // namespace rirazovar
