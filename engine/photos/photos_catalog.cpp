// Catalogs of a subject: the photo records of every visible photo of a person, several people, an
// album, a trip or day, or a search, with the name the system shows for the subject.
#include <algorithm>

#include "engine/core/localization.h"
#include "engine/core/overloaded.h"
#include "engine/core/photo_id.h"
#include "engine/core/text_trimming.h"
#include "engine/photos/photos_library.h"
#include "engine/photos/sql_lists.h"

namespace rirazovar {

namespace {

SQLiteDatabase::Arguments integerArguments(std::span<const std::int64_t> keys)
{
    SQLiteDatabase::Arguments arguments;
    arguments.reserve(keys.size());
    for (const auto key : keys)
        arguments.push_back(SQLiteValue::integer(key));
    return arguments;
}

}  // namespace

PhotosLibrary::Catalog PhotosLibrary::catalog(const Subject& subject) const
{
    return std::visit(
        Overloaded{
            [&](const Subject::Person& person) { return personCatalog(std::nullopt, person.uuid); },
            [&](const Subject::People& people) { return peopleCatalog(people); },
            [&](const Subject::Album& album) { return albumCatalog(album); },
            [&](const Subject::Event& event) {
                return eventCatalog(event.uuid, event.scope, event.title, event.start, event.end);
            },
            [&](const Subject::Search& search) {
                if (search.ids.empty())
                    throw EngineError(localized("This search found no photos."));
                return catalog(search.ids, search.title);
            },
        },
        subject.value());
}

PhotosLibrary::Catalog PhotosLibrary::personCatalog(const std::optional<std::string>& person,
                                                    const std::optional<std::string>& personUUID) const
{
    const std::string trimmed = person ? stripped(*person) : std::string();
    // Rows in key order: the first one names the catalog, and the same library always gives it.
    std::vector<SQLiteRow> people;
    if (personUUID && !personUUID->empty()) {
        people = mappingSchemaErrors([&] {
            return database_->query("SELECT Z_PK,ZFULLNAME FROM ZPERSON WHERE ZPERSONUUID=? ORDER BY Z_PK",
                                    {SQLiteValue::text(*personUUID)});
        });
        if (people.empty())
            throw EngineError(localized("This person is no longer in the Photos People album."));
    } else if (trimmed.empty()) {
        throw EngineError(localized("Choose a person from the Photos People album."));
    } else {
        people = mappingSchemaErrors([&] {
            return database_->query(
                "SELECT Z_PK,ZFULLNAME FROM ZPERSON WHERE lower(trim(ZFULLNAME))=lower(?) ORDER BY Z_PK",
                {SQLiteValue::text(trimmed)});
        });
        if (people.empty())
            throw EngineError(localized("No exact person tag named '") + *person + localized("' found in this library."));
    }

    std::vector<std::int64_t> keys;
    for (const auto& row : people) {
        if (const auto key = row.integer("Z_PK"))
            keys.push_back(*key);
    }
    // Faces in key order, so each photo's first row, which its score starts from, is always the same.
    const auto rows = mappingSchemaErrors([&] {
        return database_->query("SELECT " + assetColumns() +
                                    "\nFROM ZDETECTEDFACE f JOIN ZASSET a ON a.Z_PK=f.ZASSETFORFACE" + qualityJoins() +
                                    "\nWHERE f.ZPERSONFORFACE IN (" + SQLLists::placeholders(keys.size()) +
                                    ") AND a.ZTRASHEDSTATE=0\nAND a.ZHIDDEN=0 AND a.ZKIND=0 ORDER BY f.Z_PK",
                                integerArguments(keys));
    });
    std::string name = trimmed;
    if (name.empty())
        name = stripped(people.front().string("ZFULLNAME").value_or(""));
    return {records(rows), std::move(name)};
}

PhotosLibrary::Catalog PhotosLibrary::peopleCatalog(const Subject::People& people) const
{
    std::vector<std::int64_t> pks;
    std::vector<std::string> names;
    for (const auto& uuid : people.uuids) {
        auto found = personRow(uuid);
        pks.push_back(found.pk);
        names.push_back(std::move(found.name));
    }
    const auto rows = mappingSchemaErrors([&] {
        return database_->query("SELECT " + assetColumns() +
                                    ",f.ZPERSONFORFACE person_key FROM ZDETECTEDFACE f JOIN ZASSET a ON "
                                    "a.Z_PK=f.ZASSETFORFACE" +
                                    qualityJoins() + "\nWHERE f.ZPERSONFORFACE IN (" +
                                    SQLLists::placeholders(pks.size()) + ") AND " + std::string(visibilityFilter) +
                                    std::string(creationOrder),
                                integerArguments(pks));
    });
    PersonKeys keys;
    for (const auto& row : rows) {
        const auto uuid = row.string("uuid");
        const auto key = row.integer("person_key");
        if (uuid && key)
            keys[*uuid].insert(*key);
    }
    const auto made = records(rows);
    const std::unordered_set<std::int64_t> everyone(pks.begin(), pks.end());
    const auto keysOf = [&](const JSON& record) -> const std::unordered_set<std::int64_t>* {
        const auto found = keys.find(photoID(record));
        return found == keys.end() ? nullptr : &found->second;
    };

    std::vector<JSON> result;
    std::unordered_set<std::string> seen;
    for (const auto& record : made) {
        const auto* shown = keysOf(record);
        if (shown == nullptr || *shown != everyone)
            continue;
        if (people.togetherOnly) {
            JSON marked = record;
            marked.set("together", JSON(true));
            result.push_back(std::move(marked));
        } else {
            result.push_back(markPersons(record, keys, people.uuids, pks));
            seen.insert(photoID(record));
        }
    }
    if (!people.togetherOnly) {
        // The rest grouped by person, in the subject's order; each photo once.
        for (const auto key : pks) {
            for (const auto& record : made) {
                const auto* shown = keysOf(record);
                if (shown == nullptr || !shown->contains(key) || seen.contains(photoID(record)))
                    continue;
                seen.insert(photoID(record));
                result.push_back(markPersons(record, keys, people.uuids, pks));
            }
        }
    }
    return {std::move(result), Subject::joinedNames(names)};
}

std::vector<std::string> PhotosLibrary::personsShown(const JSON& record, const PersonKeys& keys,
                                                     std::span<const std::string> uuids,
                                                     std::span<const std::int64_t> pks)
{
    std::vector<std::string> matched;
    const auto found = keys.find(photoID(record));
    if (found == keys.end())
        return matched;
    for (std::size_t i = 0; i < std::min(uuids.size(), pks.size()); ++i) {
        if (found->second.contains(pks[i]))
            matched.push_back(uuids[i]);
    }
    return matched;
}

JSON PhotosLibrary::markPersons(JSON record, const PersonKeys& keys, std::span<const std::string> uuids,
                                std::span<const std::int64_t> pks)
{
    const auto matched = personsShown(record, keys, uuids, pks);
    const auto k = static_cast<double>(matched.size());
    const auto n = static_cast<double>(pks.size());
    // The bonus grows from nothing for one person to 2 for all of them; a group of one (which subjects
    // never make) earns none.
    const double bonus = pks.size() > 1 ? 2.0 * (k - 1.0) / (n - 1.0) : 0.0;
    record = markTogether(std::move(record), matched.size() == pks.size(), bonus);
    JSON::Array persons;
    for (const auto& uuid : matched)
        persons.emplace_back(uuid);
    record.set("persons", JSON(std::move(persons)));
    return record;
}

PhotosLibrary::Catalog PhotosLibrary::albumCatalog(const Subject::Album& album) const
{
    const AlbumJoin join = albumJoinTable();
    const auto rows = mappingSchemaErrors([&] {
        return database_->query(
            "SELECT " + assetColumns() + " FROM ZASSET a\nJOIN " + SQLLists::quoted(join.table) + " j ON j." +
                SQLLists::quoted(join.assetColumn) + "=a.Z_PK JOIN ZGENERICALBUM g ON g.Z_PK=j." + SQLLists::quoted(join.albumColumn) +
                "\nLEFT JOIN ZDETECTEDFACE f ON f.ZASSETFORFACE=a.Z_PK AND f.ZPERSONFORFACE IS NOT NULL" +
                qualityJoins() + "\nWHERE g.ZUUID=? AND g.ZKIND=2 AND " + std::string(visibilityFilter) +
                std::string(creationOrder),
            {SQLiteValue::text(album.uuid)});
    });
    const auto titles = mappingSchemaErrors([&] {
        return database_->query("SELECT ZTITLE FROM ZGENERICALBUM WHERE ZUUID=?", {SQLiteValue::text(album.uuid)});
    });
    const auto title = titles.empty() ? std::nullopt : titles.front().string("ZTITLE");
    if (rows.empty() && !title)
        throw EngineError(localized("This album is no longer in Photos."));
    return {records(rows), stripped(title.value_or(album.title))};
}

}  // namespace rirazovar
