#include "engine/photos/placemark.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/unicode_text.h"
#include "engine/photos/keyed_archive.h"

namespace rirazovar {

namespace {

// Place types of the map item's place list.
constexpr std::int64_t countryType = 1;
constexpr std::int64_t cityType = 4;
constexpr std::int64_t neighbourhoodType = 6;

struct Place {
    std::optional<std::string> name;
    double area = 0.0;
};

// Names are compared and shown composed, whatever form the archive stored them in.
std::optional<std::string> nameText(const KeyedArchive::Value& value)
{
    const std::string* text = value.text();
    if (text == nullptr)
        return std::nullopt;
    return UnicodeText::nfc(*text);
}

// The smallest place of the type with a non-empty name; equal areas keep list order.
std::optional<std::string> smallestNamed(std::vector<Place> places)
{
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.area < b.area; });
    for (const auto& place : places) {
        if (place.name && !place.name->empty())
            return place.name;
    }
    return std::nullopt;
}

std::optional<std::string> addressOrPlace(const KeyedArchive::Value& address, std::string_view member,
                                          const std::map<std::int64_t, std::vector<Place>>& places, std::int64_t type)
{
    auto name = nameText(address.member(member));
    if (name && !name->empty())
        return name;
    const auto it = places.find(type);
    return it == places.end() ? std::nullopt : smallestNamed(it->second);
}

}  // namespace

std::optional<Placemark> Placemark::fromArchive(std::span<const std::uint8_t> archive)
{
    KeyedArchive::Value root;
    try {
        root = KeyedArchive::decode(archive);
    } catch (const KeyedArchive::DecodeError&) {
        return std::nullopt;  // a damaged archive only means no place names
    } catch (const KeyedArchive::PropertyListError&) {
        return std::nullopt;
    }
    const auto& mapItem = root.member("mapItem");
    if (mapItem.kind() == KeyedArchive::Value::Kind::null)
        return std::nullopt;

    std::map<std::int64_t, std::vector<Place>> places;
    if (const auto& list = mapItem.member("sortedPlaceInfos"); list.kind() == KeyedArchive::Value::Kind::array) {
        for (const auto& element : list.elements()) {
            if (element.kind() != KeyedArchive::Value::Kind::object || element.members().empty())
                continue;
            const auto type = element.member("placeType").integer();
            if (!type)
                continue;
            places[*type].push_back({nameText(element.member("name")), element.member("area").real().value_or(0.0)});
        }
    }

    const auto& address = root.member("postalAddress");
    Placemark placemark;
    placemark.neighbourhood = addressOrPlace(address, "_subLocality", places, neighbourhoodType);
    placemark.city = addressOrPlace(address, "_city", places, cityType);
    placemark.country = addressOrPlace(address, "_country", places, countryType);
    if (const std::string* code = root.member("countryCode").text())
        placemark.countryCode = *code;  // taken byte for byte, not recomposed
    return placemark;
}

}  // namespace rirazovar
