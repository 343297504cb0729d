#include "engine/shows/gazetteer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/core/unicode_text.h"

namespace rirazovar::ShowData {

namespace {

// Twice the Earth's mean radius, 6371.0088 km.
constexpr double earthDiameterKm = 12742.0176;

std::array<double, 3> unitVector(double latitude, double longitude)
{
    const double lat = latitude * std::numbers::pi / 180.0;
    const double lon = longitude * std::numbers::pi / 180.0;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

double squaredChord(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Kilometres along the surface between two points whose unit vectors lie this squared chord apart.
double kilometres(double squared)
{
    return earthDiameterKm * std::asin(std::min(std::sqrt(squared) / 2.0, 1.0));
}

[[noreturn]] void damaged()
{
    throw EngineError(localized("The town list of this project is damaged."));
}

std::string textOrEmpty(const JSON& value)
{
    return value.asString().value_or(std::string());
}

double numberOrZero(const JSON& value)
{
    return value.asDouble().value_or(0.0);
}

}  // namespace

Gazetteer::Gazetteer(const std::filesystem::path& folder)
{
    const JSON towns = JSON::parseFile(folder / "towns.json");
    const auto list = towns.asArray();
    if (!list || list->empty())
        damaged();
    rows.reserve(list->size());
    for (const JSON& town : *list) {
        const auto members = town.asArray();
        if (!members || members->size() != 4)
            damaged();
        rows.push_back({textOrEmpty((*members)[0]), textOrEmpty((*members)[1]), numberOrZero((*members)[2]),
                        numberOrZero((*members)[3])});
    }

    const JSON names = JSON::parseFile(folder / "countries.json");
    if (const auto members = names.asObject()) {
        for (const auto& [code, name] : *members) {
            if (!countries.emplace(code, textOrEmpty(name)).second)
                damaged();
        }
    }

    xyz.reserve(rows.size());
    for (const Town& town : rows)
        xyz.push_back(unitVector(town.lat, town.lon));
}

std::string Gazetteer::key(std::string_view name, const std::optional<std::string>& country)
{
    std::string key = UnicodeText::caseFolded(UnicodeText::lowercased(name));
    key += '\0';
    if (country)
        key += *country;
    else
        key += '\x01';
    return key;
}

void Gazetteer::indexCityNames(std::span<const CityName> names)
{
    // Keys already indexed hold all their towns; only new keys are filled.
    std::unordered_set<std::string> added;
    for (const auto& [name, country] : names) {
        std::string nameKey = key(name, country);
        if (!cityNames.contains(nameKey))
            added.insert(std::move(nameKey));
    }
    if (added.empty())
        return;
    for (const std::string& nameKey : added)
        cityNames.emplace(nameKey, std::vector<std::size_t>());
    for (std::size_t town = 0; town < rows.size(); ++town) {
        std::string townKey = key(rows[town].name, rows[town].code);
        if (added.contains(townKey))
            cityNames[townKey].push_back(town);
    }
}

JSON Gazetteer::nearest(double latitude, double longitude, const std::optional<std::string>& city,
                        const std::optional<std::string>& countryCode) const
{
    if (xyz.empty())
        return JSON();
    const auto point = unitVector(latitude, longitude);
    // One pass of multiplications and additions; the first town wins among equals.
    std::size_t best = 0;
    double bestSquared = squaredChord(xyz[0], point);
    for (std::size_t town = 1; town < xyz.size(); ++town) {
        const double squared = squaredChord(xyz[town], point);
        if (squared < bestSquared) {
            bestSquared = squared;
            best = town;
        }
    }
    const Town& town = rows[best];
    const auto country = countries.find(town.code);
    JSON result = JSON::object({{"name", town.name},
                                {"country", country != countries.end() ? country->second : town.code},
                                {"country_code", town.code},
                                {"distance_km", kilometres(bestSquared)}});
    if (city && !city->empty()) {
        const auto named = cityNames.find(key(*city, countryCode));
        if (named != cityNames.end() && !named->second.empty()) {
            double closest = squaredChord(xyz[named->second.front()], point);
            for (const std::size_t index : named->second)
                closest = std::min(closest, squaredChord(xyz[index], point));
            result.set("named_city_distance_km", kilometres(closest));
        }
    }
    return result;
}

}  // namespace rirazovar::ShowData
