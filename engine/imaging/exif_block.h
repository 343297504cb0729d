#pragma once
// EXIF blocks as image files carry them (a TIFF structure, with or without the "Exif\0\0" header of a
// JPEG segment), read through libexif. The blocks come from outside (friends' uploads): every reading
// stays inside the block and gives nothing for what does not read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// Where the camera was, as the GPS directory of a block stores it: each coordinate is three rationals,
// degrees, minutes and seconds, summed into degrees without a sign; the references say which side.
struct GPS {
    double latitude = 0.0;   // degrees north or south
    double longitude = 0.0;  // degrees east or west
    std::optional<std::string> latitudeReference;   // "N" or "S" when the camera kept to the form
    std::optional<std::string> longitudeReference;  // "E" or "W"
};

// The position of a block; none when the block does not read, has no GPS directory, or either
// coordinate is not stored as exactly three unsigned rationals with denominators other than zero. The
// references are the texts as stored (up to their first NUL), each only when stored as text.
[[nodiscard]] std::optional<GPS> gps(std::span<const std::uint8_t> block);

// A TIFF file's own GPS directory (at that offset from the start of the file) moved into a block of its
// own, as a JPEG would carry it: the first directory holds only the pointer to it, and the values it
// points to follow it. A TIFF file keeps its directories anywhere, often after megabytes of pixels,
// beyond the reach of a block. Entries whose values lie outside the file, or of an unknown type, are
// left out; empty when the directory itself does not lie inside the file.
[[nodiscard]] std::vector<std::uint8_t> fromTiffGPSDirectory(std::span<const std::uint8_t> tiff, std::uint64_t offset);

}  // namespace rirazovar::ExifBlock
