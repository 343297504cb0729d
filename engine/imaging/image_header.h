#pragma once
// What an image file says about itself before a pixel is decoded: its kind, how many images it holds,
// the size of the first, and its capture dates. The probe asks each format's own library whether it
// accepts the header, and reports the size as the header states it: no bound is applied, so that a
// caller can refuse a huge image by its header alone.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rirazovar::ImageHeader {

enum class Type {
    jpeg,
    png,
    tiff,
    webp,
    heic,       // a HEIF file of the HEVC brands, or a general one that names them among its brands
    heif,       // a general HEIF file ("mif1", "msf1") that names no other coding
    otherHeif,  // a HEIF file of another coding, such as AVIF (AV1)
};

struct Facts {
    Type type = Type::jpeg;
    std::int64_t imageCount = 0;  // frames of a WebP, directories of a TIFF, top-level images of a HEIF
    std::int64_t width = 0;       // pixels of the first image, as stored (before any orientation)
    std::int64_t height = 0;
    // The capture dates as the file writes them, "2023:05:01 12:30:45" when it keeps to the form: the
    // EXIF "DateTimeOriginal" and the first image's TIFF "DateTime". They come from the JPEG APP1
    // segment, the PNG eXIf chunk, the WebP EXIF chunk, the HEIF Exif item, or a TIFF's own tags.
    std::optional<std::string> dateTimeOriginal;
    std::optional<std::string> dateTime;
};

// The facts of a JPEG, PNG, TIFF, WebP or HEIF file, told by its leading bytes; none when the bytes
// are none of these or the format's library refuses the header. Reads no pixel data. Never throws.
[[nodiscard]] std::optional<Facts> probe(std::span<const std::uint8_t> bytes) noexcept;

// The EXIF block of a file, found where the probe finds the capture dates (the JPEG APP1 segment, the PNG
// eXIf chunk, the WebP EXIF chunk, the HEIF Exif item), for ExifBlock to read. A TIFF file keeps its
// EXIF in directories of its own: its block holds its GPS directory. Empty when the file carries none
// or the probe refuses it. Reads no pixel data. Never throws.
[[nodiscard]] std::vector<std::uint8_t> exifBlock(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace rirazovar::ImageHeader
