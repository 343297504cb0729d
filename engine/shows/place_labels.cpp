#include "engine/shows/place_labels.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/confined_path.h"
#include "engine/core/file_contents.h"
#include "engine/core/file_stamp.h"
#include "engine/core/json_members.h"
#include "engine/core/photo_id.h"
#include "engine/core/rounding.h"
#include "engine/core/sha256.h"
#include "engine/core/unicode_text.h"
#include "engine/imaging/exif_block.h"
#include "engine/imaging/image_header.h"
#include "engine/photos/photos_library.h"
#include "engine/shows/gazetteer.h"

namespace rirazovar::ShowData {

namespace fs = std::filesystem;

namespace {

// The number of a member, when it is a number whose text reads.
std::optional<double> numberMember(const JSON& value, std::string_view key)
{
    const JSON* member = value.find(key);
    return member ? member->asDouble() : std::nullopt;
}

bool isTruthy(const JSON& value, std::string_view key)
{
    const JSON* member = value.find(key);
    return member != nullptr && member->truthy();
}

// "%g" as printf writes it in the C locale, whatever locale the process runs in.
std::string shortNumber(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// The form in which two names are the same name: lower-cased, then case-folded; accents count.
std::string sameNameForm(std::string_view text)
{
    return UnicodeText::caseFolded(UnicodeText::lowercased(text));
}

JSON approximateLabel(const JSON& town, const JSON& country, double distance)
{
    // Whole kilometres from 10 km on (halves to the even neighbour), tenths below.
    const double shown = distance >= 10 ? std::nearbyint(distance) : PhotoMath::rounded(distance, 1);
    std::string label = "About " + shortNumber(shown) + " km from ";
    label += town.asString().value_or(std::string());
    label += ", ";
    label += country.asString().value_or(std::string());
    return JSON::object({{"label", std::move(label)},
                         {"neighbourhood", nullptr},
                         {"city", town},
                         {"country", country},
                         {"distance_km", PhotoMath::rounded(distance, 1)},
                         {"approximate", true},
                         {"source", "geonames"},
                         {"distance_kind", "straight-line to town centre"}});
}

bool validCoordinates(std::optional<double> latitude, std::optional<double> longitude)
{
    return latitude && longitude && std::isfinite(*latitude) && std::isfinite(*longitude) &&
           std::fabs(*latitude) <= 90 && std::fabs(*longitude) <= 180 && !(*latitude == 0 && *longitude == 0);
}

}  // namespace

JSON formatPlace(const JSON& place, const std::optional<JSON>& nearest)
{
    JSON neighbourhood = memberOrNull(place, "neighbourhood");
    JSON city = memberOrNull(place, "city");
    JSON country = memberOrNull(place, "country");
    bool libraryNames = true;
    if (nearest) {
        const double distance = numberMember(*nearest, "distance_km").value_or(0.0);
        const auto namedCity = numberMember(*nearest, "named_city_distance_km");
        // The library's city stands unless the photo lies well away from it: a neighbourhood vouches for
        // the names, and so does a nearby town, unless the town of the library's city name lies far off.
        const bool keep = city.truthy() &&
                          (neighbourhood.truthy() ||
                           (distance < 5 && !(namedCity && *namedCity > 20 && *namedCity > 4 * distance)));
        if (!keep) {
            const JSON town = memberOrNull(*nearest, "name");
            const JSON townCountry = memberOrNull(*nearest, "country");
            if (distance >= 2)
                return approximateLabel(town, townCountry, distance);
            neighbourhood = JSON();
            city = town;
            country = townCountry;
            libraryNames = false;
        }
    }

    std::vector<std::string> parts;
    std::vector<std::string> seen;
    for (const JSON* name : {&neighbourhood, &city, &country}) {
        auto text = name->asString();
        if (!text || text->empty())
            continue;
        std::string form = sameNameForm(*text);
        if (std::find(seen.begin(), seen.end(), form) != seen.end())
            continue;
        seen.push_back(std::move(form));
        parts.push_back(std::move(*text));
    }
    if (parts.empty())
        return JSON();
    std::string label = parts.front();
    for (std::size_t index = 1; index < parts.size(); ++index)
        label.append(", ").append(parts[index]);
    return JSON::object({{"label", std::move(label)},
                         {"neighbourhood", neighbourhood},
                         {"city", city},
                         {"country", country},
                         {"distance_km", nullptr},
                         {"approximate", false},
                         {"source", libraryNames && isTruthy(place, "city") ? "apple" : "geonames"}});
}

JSON exifGPS(const fs::path& path)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = fileContents(path);
    } catch (const std::exception&) {
        return JSON::object();  // an unreadable file has no position
    }
    const auto position = ExifBlock::gps(ImageHeader::exifBlock(bytes));
    if (!position)
        return JSON::object();
    const double latitude = position->latitudeReference == "S" ? -position->latitude : position->latitude;
    const double longitude = position->longitudeReference == "W" ? -position->longitude : position->longitude;
    if (!validCoordinates(latitude, longitude))
        return JSON::object();
    return JSON::object({{"latitude", latitude}, {"longitude", longitude}});
}

std::optional<fs::path> projectFile(const fs::path& data, std::string_view sourcePath)
{
    if (sourcePath.empty() || sourcePath.find('\0') != std::string_view::npos)
        return std::nullopt;
    const fs::path source{std::string(sourcePath)};

    // A file of this project: its path below the data folder, both with links resolved.
    if (source.is_absolute()) {
        std::error_code error;
        const fs::path resolvedData = fs::weakly_canonical(data, error);
        const fs::path resolved = error ? fs::path() : fs::weakly_canonical(source, error);
        if (!error) {
            auto component = resolved.begin();
            bool inside = true;
            for (const auto& part : resolvedData) {
                if (component == resolved.end() || *component != part) {
                    inside = false;
                    break;
                }
                ++component;
            }
            if (inside && component != resolved.end()) {
                std::string rest;
                for (; component != resolved.end(); ++component)
                    rest.append(rest.empty() ? "" : "/").append(component->string());
                return confinedRelativePath(data, rest);
            }
        }
    }

    // A file of the project this one was moved or copied from: the same place below this data folder.
    std::vector<std::string> components;
    for (const auto& part : source)
        components.push_back(part.string());
    const auto last = std::find(components.rbegin(), components.rend(), "data");
    if (last == components.rend())
        return std::nullopt;
    std::string rest;
    for (auto part = last.base(); part != components.end(); ++part)
        rest.append(rest.empty() ? "" : "/").append(*part);
    if (!rest.starts_with("uploads/") && !rest.starts_with("originals/"))
        return std::nullopt;
    return confinedRelativePath(data, rest);
}

namespace {

bool isUpload(const JSON& record)
{
    const JSON* kind = record.find("source_kind");
    return kind != nullptr && kind->asStringView() == "upload";
}

// The modification time of a file in nanoseconds since 1970; 0 when it cannot be examined.
std::int64_t modificationStamp(const fs::path& path)
{
    const auto stamp = fileStamp(path);
    return stamp ? stamp->modified : 0;
}

// The places the library knows of the photos that are not uploads, by id, the first of an id winning;
// none when the library cannot be opened or read.
std::unordered_map<std::string, JSON> libraryPlaces(std::span<const JSON> photos, const fs::path& library)
{
    std::vector<std::string> ids;
    std::unordered_set<std::string> asked;
    for (const JSON& record : photos) {
        if (!isUpload(record) && asked.insert(photoID(record)).second)
            ids.push_back(photoID(record));
    }
    std::unordered_map<std::string, JSON> places;
    if (ids.empty() || library.empty())
        return places;
    try {
        for (auto& [id, place] : PhotosLibrary::open(library).places(ids))
            places.try_emplace(std::move(id), std::move(place));
    } catch (const std::exception&) {
        // Without the library the photos have no library places; their labels say what else is known.
        places.clear();
    }
    return places;
}

// The old cache file's entries, as a lookup reads them: the last pair of an id counts.
struct OldCache {
    JSON document = JSON::object();
    std::unordered_map<std::string, std::string> fingerprints;
    std::unordered_map<std::string, JSON> entries;

    explicit OldCache(const fs::path& path)
    {
        try {
            document = JSON::parseFile(path);
        } catch (const std::exception&) {
            return;  // a missing or damaged cache is an empty one: every photo is labelled again
        }
        if (const JSON* stored = document.find("fingerprints")) {
            for (const auto& [id, value] : stored->asObject().value_or({})) {
                if (auto text = value.asString())
                    fingerprints[id] = std::move(*text);
                else
                    fingerprints.erase(id);
            }
        }
        if (const JSON* stored = document.find("photos")) {
            for (const auto& [id, entry] : stored->asObject().value_or({}))
                entries[id] = entry;
        }
    }
};

std::map<std::string, JSON> firstOfEachID(std::span<const JSON::Member> entries)
{
    std::map<std::string, JSON> result;
    for (const auto& [id, entry] : entries)
        result.try_emplace(id, entry);
    return result;
}

}  // namespace

std::map<std::string, JSON> locations(std::span<const JSON> photos, const fs::path& data, const fs::path& library,
                                      const std::string& cacheName)
{
    const fs::path geo = data / "geo";
    const fs::path towns = geo / "towns.json";
    // Without a library folder the stamp is that of no file, not of one beside the working folder.
    const std::int64_t libraryStamp = library.empty() ? 0 : modificationStamp(library / "database" / "Photos.sqlite");
    const std::int64_t townsStamp = modificationStamp(towns);

    JSON::Array inputs;
    inputs.reserve(photos.size());
    for (const JSON& record : photos)
        inputs.push_back(JSON::array({memberOrNull(record, "id"), memberOrNull(record, "date"), memberOrNull(record, "sha256")}));
    const std::string signature =
        sha256Hex(JSON::array({2, JSON(std::move(inputs)), libraryStamp, townsStamp}).pythonCanonicalText());

    const fs::path cachePath = data / cacheName;
    const OldCache old(cachePath);
    if (const JSON* stored = old.document.find("photos");
        stored != nullptr && stored->kind() == JSON::Kind::object && stringMember(old.document, "signature") == signature)
        return firstOfEachID(*stored->asObject());

    const auto places = libraryPlaces(photos, library);
    std::optional<Gazetteer> gazetteer;
    JSON::Object entries;
    JSON::Object fingerprints;
    entries.reserve(photos.size());
    fingerprints.reserve(photos.size());
    for (const JSON& record : photos) {
        std::string id = photoID(record);
        JSON raw = JSON::object();
        if (isUpload(record)) {
            const auto file = projectFile(data, stringMember(record, "source_path").value_or(std::string()));
            if (file)
                raw = exifGPS(*file);
        } else if (const auto found = places.find(id); found != places.end()) {
            raw = found->second;
        }
        std::string fingerprint = sha256Hex(
            JSON::array({2, raw, memberOrNull(record, "date"), memberOrNull(record, "sha256"), townsStamp})
                .pythonCanonicalText());
        fingerprints.emplace_back(id, fingerprint);

        const auto cachedFingerprint = old.fingerprints.find(id);
        const auto cachedEntry = old.entries.find(id);
        if (cachedFingerprint != old.fingerprints.end() && cachedFingerprint->second == fingerprint &&
            cachedEntry != old.entries.end()) {
            entries.emplace_back(std::move(id), cachedEntry->second);
            continue;
        }

        const auto latitude = numberMember(raw, "latitude");
        const auto longitude = numberMember(raw, "longitude");
        const bool valid = validCoordinates(latitude, longitude);
        if (!gazetteer && valid) {
            std::error_code error;
            if (fs::exists(towns, error)) {
                try {
                    gazetteer.emplace(geo);
                    std::vector<Gazetteer::CityName> cities;
                    for (const auto& [placeID, place] : places) {
                        if (auto city = stringMember(place, "city"); city && !city->empty())
                            cities.emplace_back(std::move(*city), stringMember(place, "country_code"));
                    }
                    gazetteer->indexCityNames(cities);
                } catch (const std::exception&) {
                    // A damaged gazetteer labels nothing; the next photo with a position tries again.
                    gazetteer.reset();
                }
            }
        }
        std::optional<JSON> nearest;
        if (gazetteer && valid)
            nearest = gazetteer->nearest(*latitude, *longitude, stringMember(raw, "city"), stringMember(raw, "country_code"));

        JSON date = isTruthy(raw, "date") ? memberOrNull(raw, "date") : memberOrNull(record, "date");
        entries.emplace_back(std::move(id), JSON::object({{"date", std::move(date)}, {"location", formatPlace(raw, nearest)}}));
    }

    try {
        JSON::object({{"signature", signature}, {"photos", JSON(entries)}, {"fingerprints", JSON(std::move(fingerprints))}})
            .writePythonFile(cachePath);
    } catch (const std::exception&) {
        // The labels stand without a cache; the next call makes them again.
    }
    return firstOfEachID(entries);
}

}  // namespace rirazovar::ShowData
