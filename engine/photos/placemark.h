#pragma once
// The place names of one geotagged photo, read from the reverse-geocoding archive that Photos keeps
// for it: the postal address first, the smallest named place of the map item's place list second.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rirazovar {

struct Placemark {
    std::optional<std::string> neighbourhood;
    std::optional<std::string> city;
    std::optional<std::string> country;
    std::optional<std::string> countryCode;

    // Absent when the bytes are no keyed archive or the archive has no map item; never throws.
    [[nodiscard]] static std::optional<Placemark> fromArchive(std::span<const std::uint8_t> archive);

    friend bool operator==(const Placemark&, const Placemark&) = default;
};

}  // namespace rirazovar
