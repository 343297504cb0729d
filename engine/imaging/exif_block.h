#pragma once
// EXIF blocks as image files carry them (a TIFF structure, with or without the "Exif\0\0" header of a
// JPEG segment), read through libexif. Internal to this folder.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rirazovar::ExifBlock {

// The orientation tag (1 to 8) of the first image directory; 1 when absent or unusable.
[[nodiscard]] int orientation(std::span<const std::uint8_t> block);

// The capture dates as the block writes them, "2023:05:01 12:30:45" when the camera kept to the form.
struct Dates {
    std::optional<std::string> original;  // DateTimeOriginal of the EXIF directory
    std::optional<std::string> modified;  // DateTime of the first image directory
};

// The two date texts of a block: each one only when it is stored as text; none when the block does
// not read. The block is read as stored, without the library's corrections, which would invent a
// date where there is none.
[[nodiscard]] Dates dates(std::span<const std::uint8_t> block);

}  // namespace rirazovar::ExifBlock
