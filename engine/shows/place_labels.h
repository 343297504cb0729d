#pragma once
// The short place label the show writes beside each photo, with its date: the names the Photos library
// knows for the photo, the GPS position of an uploaded file, or "About 12 km from …" when the photo was
// taken away from any named place. Labels are kept per photo in a cache file of the project's data
// folder, so that the library and the gazetteer are consulted only for photos whose inputs changed.
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace rirazovar::ShowData {

// The place entry of every photo record, by photo id: {"date", "location"}, the location a label object
// (formatPlace) or null. Reads the places of the library's photos (library: the Photos library folder),
// the GPS positions of uploads, and the gazetteer in <data>/geo; keeps the entries in <data>/<cacheName>
// and answers from it alone while no photo's id, date or hash, the library's database or the town list
// changed. Never fails: a cache, library, gazetteer or file that cannot be read counts as absent, and a
// cache that cannot be written is not kept.
[[nodiscard]] std::map<std::string, JSON> locations(std::span<const JSON> photos, const std::filesystem::path& data,
                                                    const std::filesystem::path& library, const std::string& cacheName);

// The label object of a place record ({"latitude", "longitude", "date", "neighbourhood", "city",
// "country", "country_code"}, as the library gives them) and the nearest town when one is known
// (Gazetteer::nearest): the library's names while they fit the nearest town, the town's names when the
// photo was taken near it, "About <n> km from <town>, <country>" when it was taken 2 km or more away.
// Null when nothing names the place.
[[nodiscard]] JSON formatPlace(const JSON& place, const std::optional<JSON>& nearest);

// The GPS position of an image file: {"latitude", "longitude"} in signed degrees, or an empty object
// when the file cannot be read, carries no usable position, or the position is (0, 0).
[[nodiscard]] JSON exifGPS(const std::filesystem::path& path);

// The file a record's "source_path" names, when it lies in this project's data folder (links resolved).
// A path into another folder (the project was moved or copied) is taken again below this data folder
// when its part after the last "data" component begins with "uploads/" or "originals/". None for every
// other path, and for any path that would leave the data folder.
[[nodiscard]] std::optional<std::filesystem::path> projectFile(const std::filesystem::path& data,
                                                               std::string_view sourcePath);

}  // namespace rirazovar::ShowData
