#pragma once
// The towns a photo's position is compared with, to tell a photo taken in a named place from one taken
// kilometres away from any: read from a project's geo folder for one labelling run and never shared,
// its name index growing as the run asks.
#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::ShowData {

class Gazetteer {
public:
    struct Town {
        std::string name;
        std::string code;  // the country's code
        double lat = 0.0;  // degrees
        double lon = 0.0;
    };
    // A city name and its country code, as a Photos library names a photo's place.
    using CityName = std::pair<std::string, std::optional<std::string>>;

    // Reads towns.json (an array of [name, country code, latitude, longitude]) and countries.json (an
    // object from country code to name) of the folder. A name or code of another kind reads as empty, a
    // coordinate that is not a number as 0; a countries.json that is no object names no country. Throws
    // what reading and parsing throw, and EngineError for files of another shape: a town list that is no
    // array or is empty, a town that is not four members, a country code listed twice.
    explicit Gazetteer(const std::filesystem::path& folder);

    // The name index's key of a name and a country code: the name lower-cased and case-folded (accents
    // stay), U+0000, then the code; without a code U+0001 in its place, so that it matches no town.
    [[nodiscard]] static std::string key(std::string_view name, const std::optional<std::string>& country);

    // Adds the towns of these names to cityNames, walking the towns once for all names not yet there.
    void indexCityNames(std::span<const CityName> names);

    // The town nearest to a point (degrees), the first one listed among equals: {"name", "country" (its
    // country's name, else its code), "country_code", "distance_km"}, and "named_city_distance_km", the
    // distance to the nearest town of the city's name and country, when the index holds towns of that
    // name. Distances are kilometres along the Earth's surface. Null when there is no town.
    [[nodiscard]] JSON nearest(double latitude, double longitude, const std::optional<std::string>& city,
                               const std::optional<std::string>& countryCode) const;

    std::vector<Town> rows;                          // in file order: a town's number is its position
    std::map<std::string, std::string> countries;    // code → name
    std::vector<std::array<double, 3>> xyz;          // per town, the unit vector of its position
    std::unordered_map<std::string, std::vector<std::size_t>> cityNames;  // key → town numbers in file order
};

}  // namespace rirazovar::ShowData
