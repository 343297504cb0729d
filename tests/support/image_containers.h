#pragma once
// Image files put together by hand where the format's own writer offers no way: EXIF blocks carrying
// capture dates or GPS positions, spliced into JPEG, PNG and WebP files; animated WebP; PNG headers that
// claim any size; a TIFF with its own date or GPS tags.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/imaging/pillow_image.h"

namespace rirazovar::testing {

using Bytes = std::vector<std::uint8_t>;

// An EXIF block in little-endian order, as PNG, WebP and HEIF carry it (no "Exif\0\0" header): the
// EXIF "DateTimeOriginal" and the TIFF "DateTime" texts (19 characters, "2023:05:01 12:30:45"); an
// empty text writes no tag.
[[nodiscard]] Bytes exifWithDates(const std::string& original, const std::string& dateTime);

// The GPS tags of an EXIF block, written as given so that a test can break them: each coordinate as
// unsigned rationals (numerator, denominator), as many as listed (none writes no tag); each reference
// as an ASCII text (empty writes no tag).
struct GPSTags {
    using Rational = std::pair<std::uint32_t, std::uint32_t>;
    std::vector<Rational> latitude;
    std::string latitudeReference;
    std::vector<Rational> longitude;
    std::string longitudeReference;

    // Whole degrees and minutes and seconds in hundredths, with N, S, E or W.
    [[nodiscard]] static std::vector<Rational> dms(std::uint32_t degrees, std::uint32_t minutes, double seconds);
};

// An EXIF block in little-endian order (no "Exif\0\0" header) with a GPS directory of these tags.
[[nodiscard]] Bytes exifWithGPS(const GPSTags& tags);

// The file with the block as an APP1 segment right after the start of image.
[[nodiscard]] Bytes jpegWithExif(const Bytes& jpeg, const Bytes& exif);
// The file with the block as an eXIf chunk, right after the header or after the image data.
[[nodiscard]] Bytes pngWithExif(const Bytes& png, const Bytes& exif, bool afterImageData = false);
// A simple (lossless or lossy) WebP file of that size rewritten in the extended form with an EXIF chunk.
[[nodiscard]] Bytes webpWithExif(const Bytes& webp, std::int64_t width, std::int64_t height, const Bytes& exif);

// An animated WebP whose frames are lossless pictures of the images (all of one size).
[[nodiscard]] Bytes animatedWebp(const std::vector<PillowImage>& frames);

// A PNG whose header says RGB of that size, followed by a few bytes of image data only: a reader
// accepts the header and fails at the first missing row.
[[nodiscard]] Bytes pngHeader(std::uint32_t width, std::uint32_t height);
// The header of a small PNG followed by a chunk of the type that declares the length but holds three
// bytes, as a file cut short or a hostile one does.
[[nodiscard]] Bytes pngWithLongChunk(const char* type, std::uint32_t declaredLength);

// The extended WebP header of a canvas of that size with nothing of an image after it: for an
// animation, an animation without frames.
[[nodiscard]] Bytes webpCanvas(std::int64_t width, std::int64_t height, bool animation);

// A non-interlaced 8-bit grey (1 band) or RGB (3 bands) PNG put together by hand, for readers that
// must take every filter and any split of the image data; and the ways its image data can be damaged.
struct HandmadePng {
    std::vector<std::uint8_t> filters{0, 1, 2, 3, 4};  // row r takes filters[r mod count]; 5 is none
    std::size_t chunkBytes = 1 << 16;                  // of the zlib stream per IDAT chunk, at least 1
    std::vector<std::pair<std::string, Bytes>> before;  // chunks between the header and the image data
    std::size_t extraBytes = 0;     // zero bytes after the last row, inside the compressed data
    std::size_t cutBytes = 0;       // bytes left off the end of the zlib stream
    bool wrongChecksum = false;     // the Adler-32 at the end of the zlib stream off by one
};
[[nodiscard]] Bytes handmadePng(const PillowImage& image, const HandmadePng& options = {});

// An uncompressed RGB TIFF with a TIFF "DateTime" tag and an EXIF directory holding "DateTimeOriginal"
// (each left out when empty).
void writeTiffWithDates(const std::filesystem::path& path, const PillowImage& image, const std::string& original,
                        const std::string& dateTime);

// An uncompressed RGB TIFF whose own GPS directory holds the tags (libtiff writes each coordinate from
// the values of its rationals, so every denominator must be non-zero).
void writeTiffWithGPS(const std::filesystem::path& path, const PillowImage& image, const GPSTags& tags);

// The bytes a writer puts into a file, such as [&](const auto& path) { writeJpeg(path, image); }.
[[nodiscard]] Bytes fileBytes(const std::function<void(const std::filesystem::path&)>& write);

}  // namespace rirazovar::testing
