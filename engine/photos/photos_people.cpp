// People, faces, albums and places of the library: the lists the subject choice offers, the face
// pictures of the people list, and the place labels of a show.
#include <algorithm>
#include <cmath>

#include "engine/core/localization.h"
#include "engine/core/text_trimming.h"
#include "engine/photos/photo_cache.h"
#include "engine/photos/photos_library.h"
#include "engine/photos/placemark.h"
#include "engine/photos/sql_lists.h"

namespace rirazovar {

namespace {

// The full name when it is set, else the display name (even empty), stripped.
std::string personName(const SQLiteRow& row, std::string_view fullName, std::string_view displayName)
{
    auto name = row.string(fullName);
    if (!name || name->empty())
        name = row.string(displayName);
    return stripped(name.value_or(""));
}

PhotosLibrary::Person person(const SQLiteRow& row, std::int64_t photos)
{
    PhotosLibrary::Person made;
    made.uuid = row.string("uuid").value_or("");
    if (auto name = personName(row, "full_name", "display_name"); !name.empty())
        made.name = std::move(name);
    made.photos = photos;
    made.pk = row.integer("pk").value_or(0);
    made.keyFace = row.integer("key_face");
    return made;
}

// The column of ZGENERICALBUM that holds the key photo's Z_PK, when the database has one.
std::optional<std::string> albumKeyColumn(const PhotosLibrary& library)
{
    const auto columns = library.columnNames("ZGENERICALBUM");
    for (const char* column : {"ZKEYASSET", "ZCUSTOMKEYASSET"}) {
        if (SQLLists::hasName(columns, column))
            return column;
    }
    return std::nullopt;
}

std::optional<std::string> dateText(const SQLiteRow& row, std::string_view column)
{
    const auto seconds = row.real(column);
    return seconds ? std::optional(PhotosLibrary::isoDate(*seconds, 0)) : std::nullopt;
}

bool usableCoordinates(const SQLiteRow& row)
{
    const SQLiteValue* latitudeValue = row.find("ZLATITUDE");
    const SQLiteValue* longitudeValue = row.find("ZLONGITUDE");
    const auto isNumber = [](const SQLiteValue* value) {
        return value != nullptr && (value->kind() == SQLiteValue::Kind::integer || value->kind() == SQLiteValue::Kind::real);
    };
    if (!isNumber(latitudeValue) || !isNumber(longitudeValue))
        return false;
    const double latitude = *row.real("ZLATITUDE");
    const double longitude = *row.real("ZLONGITUDE");
    // Photos writes (0, 0) for a photo without a location.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0 && !(latitude == 0.0 && longitude == 0.0);
}


}  // namespace

std::vector<PhotosLibrary::Person> PhotosLibrary::people(std::int64_t minimum) const
{
    // A usable cache answers even when the library changed since its build: the warm-up keeps it fresh.
    if (const auto cache = PhotoCache::shared(*this); cache && cache->isUsable(*this)) {
        try {
            return cache->people(minimum);
        } catch (const SQLiteError&) {
            // A cache that cannot be read leaves the answer to the library, without a message.
        }
    }
    return peopleFromDatabase(minimum);
}

std::vector<PhotosLibrary::Person> PhotosLibrary::peopleFromDatabase(std::int64_t minimum) const
{
    const auto rows = mappingSchemaErrors([&] {
        return database_->query(
            "SELECT p.Z_PK pk,p.ZPERSONUUID uuid,p.ZFULLNAME full_name,p.ZDISPLAYNAME display_name,\n"
            "    p.ZKEYFACE key_face,count(DISTINCT f.ZASSETFORFACE) photos\n"
            "FROM ZPERSON p JOIN ZDETECTEDFACE f ON f.ZPERSONFORFACE=p.Z_PK JOIN ZASSET a ON a.Z_PK=f.ZASSETFORFACE\n"
            "WHERE " + std::string(visibilityFilter) + " AND p.ZPERSONUUID IS NOT NULL\n"
            "GROUP BY p.Z_PK HAVING photos>=? ORDER BY photos DESC",
            {SQLiteValue::integer(minimum)});
    });
    std::vector<Person> made;
    made.reserve(rows.size());
    for (const auto& row : rows)
        made.push_back(person(row, row.integer("photos").value_or(0)));
    return made;
}

PhotosLibrary::PersonRow PhotosLibrary::personRow(const std::string& uuid) const
{
    // In key order, so that a UUID given to two rows always names the same person.
    const auto rows = mappingSchemaErrors([&] {
        return database_->query("SELECT Z_PK,ZFULLNAME,ZDISPLAYNAME FROM ZPERSON WHERE ZPERSONUUID=? ORDER BY Z_PK",
                                {SQLiteValue::text(uuid)});
    });
    const auto pk = rows.empty() ? std::nullopt : rows.front().integer("Z_PK");
    if (!pk)
        throw EngineError(localized("This person is no longer in the Photos People album."));
    return {*pk, personName(rows.front(), "ZFULLNAME", "ZDISPLAYNAME")};
}

PhotosLibrary::PeopleCount PhotosLibrary::peopleCount(const std::vector<std::string>& uuids) const
{
    if (uuids.empty())
        return {};
    std::vector<std::int64_t> keys;
    for (const auto& uuid : uuids)
        keys.push_back(personRow(uuid).pk);
    const std::unordered_set<std::int64_t> distinct(keys.begin(), keys.end());
    SQLiteDatabase::Arguments arguments{SQLiteValue::integer(static_cast<std::int64_t>(distinct.size()))};
    for (const auto key : keys)
        arguments.push_back(SQLiteValue::integer(key));
    const auto rows = mappingSchemaErrors([&] {
        return database_->query(
            "SELECT sum(CASE WHEN n=? THEN 1 ELSE 0 END) together, count(*) any_of FROM (\n"
            "    SELECT a.Z_PK, count(DISTINCT f.ZPERSONFORFACE) n FROM ZDETECTEDFACE f JOIN ZASSET a ON "
            "a.Z_PK=f.ZASSETFORFACE\n    WHERE f.ZPERSONFORFACE IN (" +
                SQLLists::placeholders(keys.size()) + ") AND " + std::string(visibilityFilter) + " GROUP BY a.Z_PK)",
            arguments);
    });
    if (rows.empty())
        return {};
    return {rows.front().integer("together").value_or(0), rows.front().integer("any_of").value_or(0)};
}

std::int64_t PhotosLibrary::togetherCount(const std::string& first, const std::string& second) const
{
    return peopleCount({first, second}).together;
}

std::vector<PhotosLibrary::FaceCandidate> PhotosLibrary::faceCandidates(const Person& person) const
{
    const auto rows = mappingSchemaErrors([&] {
        return database_->query(
            "SELECT a.ZUUID asset,a.ZWIDTH width,a.ZHEIGHT height,f.ZCENTERX cx,f.ZCENTERY cy,\n"
            "    f.ZSIZE face_size,f.ZSOURCEWIDTH face_width,f.ZSOURCEHEIGHT face_height\n"
            "FROM ZDETECTEDFACE f JOIN ZASSET a ON a.Z_PK=f.ZASSETFORFACE\n"
            "WHERE f.ZPERSONFORFACE=? AND " + std::string(visibilityFilter) + "\n"
            "ORDER BY f.Z_PK=? DESC,f.ZQUALITY DESC LIMIT 12",
            {SQLiteValue::integer(person.pk), SQLiteValue::integer(person.keyFace.value_or(-1))});
    });
    std::vector<FaceCandidate> candidates;
    for (const auto& row : rows) {
        auto asset = row.string("asset");
        if (!asset)
            continue;
        auto preview = localPreview(*asset);
        const auto box = faceBox(row, row.integer("width"), row.integer("height"));
        if (!preview || !box)
            continue;
        FaceCandidate candidate{std::move(*asset), std::move(*preview), {}};
        for (const auto& element : box->asArray().value_or(std::span<const JSON>{})) {
            if (const auto number = element.asDouble())
                candidate.box.push_back(*number);
        }
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::vector<std::string> PhotosLibrary::favoriteIDs(std::span<const JSON> records)
{
    std::vector<std::string> ids;
    for (const auto& record : records) {
        const JSON* favorite = record.find("favorite");
        if (favorite == nullptr || favorite->asBool() != true)
            continue;
        if (const JSON* id = record.find("id"); id != nullptr) {
            if (auto text = id->asString())
                ids.push_back(std::move(*text));
        }
    }
    return ids;
}

std::vector<std::pair<std::string, JSON>> PhotosLibrary::places(const std::vector<std::string>& uuids) const
{
    std::vector<std::pair<std::string, JSON>> entries;
    SQLLists::forEachRun<std::string>(uuids, [&](const std::string& placeholders,
                                                  const SQLiteDatabase::Arguments& arguments) {
        const auto rows = mappingSchemaErrors([&] {
            return database_->query(
                "SELECT a.ZUUID,a.ZLATITUDE,a.ZLONGITUDE,a.ZDATECREATED,x.ZREVERSELOCATIONDATA,x.ZTIMEZONEOFFSET\n"
                "FROM ZASSET a LEFT JOIN ZADDITIONALASSETATTRIBUTES x ON x.ZASSET=a.Z_PK\n"
                "WHERE a.ZUUID IN (" + placeholders + ")",
                arguments);
        });
        for (const auto& row : rows) {
            auto uuid = row.string("ZUUID");
            if (!uuid)
                continue;
            JSON entry = JSON::object();
            if (usableCoordinates(row)) {
                entry.set("latitude", row.json("ZLATITUDE"));
                entry.set("longitude", row.json("ZLONGITUDE"));
            }
            if (const auto created = row.real("ZDATECREATED"))
                entry.set("date", JSON(isoDate(*created, row.integer("ZTIMEZONEOFFSET").value_or(0))));
            const SQLiteValue* archive = row.find("ZREVERSELOCATIONDATA");
            if (archive != nullptr && archive->asBlob() != nullptr && !archive->asBlob()->empty()) {
                if (const auto placemark = Placemark::fromArchive(*archive->asBlob())) {
                    entry.set("neighbourhood", JSON::orNull(placemark->neighbourhood));
                    entry.set("city", JSON::orNull(placemark->city));
                    entry.set("country", JSON::orNull(placemark->country));
                    entry.set("country_code", JSON::orNull(placemark->countryCode));
                }
            }
            entries.emplace_back(std::move(*uuid), std::move(entry));
        }
    });
    return entries;
}

std::vector<PhotosLibrary::Album> PhotosLibrary::albums(std::int64_t minimum) const
{
    if (const auto cache = PhotoCache::shared(*this); cache && cache->isUsable(*this)) {
        try {
            return cache->albums(minimum);
        } catch (const SQLiteError&) {
            // As for people: the library answers instead.
        }
    }
    return albumsFromDatabase(minimum);
}

std::vector<PhotosLibrary::Album> PhotosLibrary::albumsFromDatabase(std::int64_t minimum) const
{
    const AlbumJoin join = albumJoinTable();
    const auto keyColumn = albumKeyColumn(*this);
    // The key photo is read without the visibility filter: a hidden key photo still names the album.
    const std::string key = keyColumn ? "(SELECT k.ZUUID FROM ZASSET k WHERE k.Z_PK=g." + *keyColumn + ")" : "NULL";
    const auto rows = mappingSchemaErrors([&] {
        return database_->query(
            "SELECT g.ZUUID uuid,g.ZTITLE title,count(DISTINCT a.Z_PK) photos,\n"
            "    min(a.ZDATECREATED) first_date,max(a.ZDATECREATED) last_date,\n    " +
                key + " key_uuid,min(a.ZUUID) any_uuid\nFROM ZGENERICALBUM g JOIN " + SQLLists::quoted(join.table) + " j ON j." +
                SQLLists::quoted(join.albumColumn) + "=g.Z_PK\nJOIN ZASSET a ON a.Z_PK=j." + SQLLists::quoted(join.assetColumn) +
                "\nWHERE g.ZKIND=2 AND g.ZTRASHEDSTATE=0 AND " + std::string(visibilityFilter) +
                "\nGROUP BY g.Z_PK HAVING photos>=? ORDER BY photos DESC",
            {SQLiteValue::integer(minimum)});
    });
    std::vector<Album> made;
    for (const auto& row : rows) {
        auto uuid = row.string("uuid");
        if (!uuid)
            continue;
        Album album;
        album.uuid = std::move(*uuid);
        album.title = stripped(row.string("title").value_or(""));
        album.count = row.integer("photos").value_or(0);
        album.keyAssetUUID = row.string("key_uuid");
        if (!album.keyAssetUUID)
            album.keyAssetUUID = row.string("any_uuid");
        album.firstDate = dateText(row, "first_date");
        album.lastDate = dateText(row, "last_date");
        made.push_back(std::move(album));
    }
    return made;
}

std::vector<PhotosLibrary::Album> PhotosLibrary::cacheAlbums(
    const std::unordered_map<std::int64_t, PhotoFacts>& photos) const
{
    const AlbumJoin join = albumJoinTable();
    const auto keyColumn = albumKeyColumn(*this);
    return mappingSchemaErrors([&] {
        std::unordered_map<std::int64_t, std::unordered_set<std::int64_t>> members;
        database_->forEachRow("SELECT " + SQLLists::quoted(join.albumColumn) + " album, " + SQLLists::quoted(join.assetColumn) +
                                  " asset FROM " + SQLLists::quoted(join.table),
                              {}, [&](const SQLiteRow& row) {
                                  const auto album = row.integer("album");
                                  const auto asset = row.integer("asset");
                                  if (album && asset && photos.contains(*asset))
                                      members[*album].insert(*asset);
                              });
        const auto rows = database_->query("SELECT Z_PK pk, ZUUID uuid, ZTITLE title" +
                                           (keyColumn ? ", " + *keyColumn + " key_pk" : std::string()) +
                                           " FROM ZGENERICALBUM WHERE ZKIND=2 AND ZTRASHEDSTATE=0");

        std::vector<std::int64_t> missing;
        std::unordered_set<std::int64_t> asked;
        for (const auto& row : rows) {
            const auto key = row.integer("key_pk");
            if (key && !photos.contains(*key) && asked.insert(*key).second)
                missing.push_back(*key);
        }
        KeyUUIDs found;
        addAssetUUIDs(missing, found);

        std::vector<Album> made;
        for (const auto& row : rows) {
            const auto pk = row.integer("pk");
            auto uuid = row.string("uuid");
            const auto own = pk ? members.find(*pk) : members.end();
            if (!uuid || own == members.end() || own->second.empty())
                continue;
            Album album;
            album.uuid = std::move(*uuid);
            album.title = stripped(row.string("title").value_or(""));
            album.count = static_cast<std::int64_t>(own->second.size());
            if (const auto key = row.integer("key_pk")) {
                if (const auto known = photos.find(*key); known != photos.end())
                    album.keyAssetUUID = known->second.uuid;
                else if (const auto looked = found.find(*key); looked != found.end())
                    album.keyAssetUUID = looked->second;
            }
            std::optional<std::string> smallest;
            double first = 0.0;
            double last = 0.0;
            bool any = false;
            for (const auto member : own->second) {
                const PhotoFacts& facts = photos.at(member);
                if (!smallest || facts.uuid < *smallest)  // byte order of UTF-8 is code-point order
                    smallest = facts.uuid;
                first = any ? std::min(first, facts.created) : facts.created;
                last = any ? std::max(last, facts.created) : facts.created;
                any = true;
            }
            if (!album.keyAssetUUID)
                album.keyAssetUUID = smallest;
            album.firstDate = isoDate(first, 0);
            album.lastDate = isoDate(last, 0);
            made.push_back(std::move(album));
        }
        std::stable_sort(made.begin(), made.end(), [](const Album& a, const Album& b) { return a.count > b.count; });
        return made;
    });
}

std::vector<PhotosLibrary::Person> PhotosLibrary::cachePeople(const std::unordered_set<std::int64_t>& photoKeys) const
{
    return mappingSchemaErrors([&] {
        std::unordered_map<std::int64_t, std::unordered_set<std::int64_t>> photosOf;
        database_->forEachRow(
            "SELECT ZPERSONFORFACE person, ZASSETFORFACE asset FROM ZDETECTEDFACE WHERE ZPERSONFORFACE IS NOT NULL", {},
            [&](const SQLiteRow& row) {
                const auto who = row.integer("person");
                const auto asset = row.integer("asset");
                if (who && asset && photoKeys.contains(*asset))
                    photosOf[*who].insert(*asset);
            });
        const auto rows = database_->query(
            "SELECT Z_PK pk, ZPERSONUUID uuid, ZFULLNAME full_name, ZDISPLAYNAME display_name, ZKEYFACE key_face "
            "FROM ZPERSON WHERE ZPERSONUUID IS NOT NULL");
        std::vector<Person> made;
        for (const auto& row : rows) {
            const auto pk = row.integer("pk");
            const auto shown = pk ? photosOf.find(*pk) : photosOf.end();
            if (shown == photosOf.end() || shown->second.empty())
                continue;
            made.push_back(person(row, static_cast<std::int64_t>(shown->second.size())));
        }
        std::stable_sort(made.begin(), made.end(), [](const Person& a, const Person& b) {
            return a.photos != b.photos ? a.photos > b.photos : a.pk < b.pk;
        });
        return made;
    });
}

}  // namespace rirazovar
