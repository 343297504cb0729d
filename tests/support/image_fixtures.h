#pragma once
// Images with known pixels for the image tests: seeded patterns shared with the golden generators, and
// small image files written at test time (orientations, grey, alpha, colour profiles, CMYK, HEIC).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/imaging/pillow_image.h"

namespace rirazovar::testing {

// Kind 0 is noise; kind 1 a sawtooth ramp with a little noise. The golden scripts make the same
// bytes from the same 32-bit linear congruential generator.
[[nodiscard]] PillowImage patternImage(int kind, std::uint32_t seed, std::int64_t width, std::int64_t height,
                                       std::int64_t bands);

// A 3-band image whose four quadrants are red, green, blue and white (top left, top right, bottom
// left, bottom right), so any turn or mirror shows in the corner colours.
[[nodiscard]] PillowImage quadrantImage(std::int64_t width, std::int64_t height);

// A photo-like picture that differs for every key: a sky of the key's own hue darkening downwards, a
// sun placed by the key and a rolling hill whose waves the key shifts. Pictures of different keys
// differ in content digest, difference hash and feature print.
[[nodiscard]] PillowImage sceneImage(std::int64_t key, std::int64_t width, std::int64_t height);

struct JpegOptions {
    int orientation = 0;                      // EXIF orientation tag; 0 writes no EXIF
    std::vector<std::uint8_t> iccProfile;     // embedded as APP2 ICC_PROFILE markers
    bool cmyk = false;                        // stored as Adobe (inverted) CMYK from the RGB pixels
    int quality = 95;
};
void writeJpeg(const std::filesystem::path& path, const PillowImage& image, const JpegOptions& options = {});

// A PNG of 1 (grey), 2 (grey and alpha), 3 (RGB) or 4 (RGBA) bands.
void writePng(const std::filesystem::path& path, const PillowImage& image);
// Pictures of one grey of any size, written a row at a time: how a file of a few megabytes holds a
// picture of gigabytes once decoded. A JPEG of 20000 × 20000 takes about 5 MB, a PNG about 400 KB.
void writeFlatJpeg(const std::filesystem::path& path, std::int64_t width, std::int64_t height, std::uint8_t grey = 128);
void writeFlatPng(const std::filesystem::path& path, std::int64_t width, std::int64_t height, std::uint8_t grey = 128);
// A PNG of one pixel whose header claims width × height (its checksum made to match): a picture of any
// size in a hundred bytes, as far as a reader of the header can tell.
void writePngClaiming(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height);
// A PNG file's pixels as 4 bands of RGB and straight alpha, through libpng alone.
[[nodiscard]] PillowImage readPngRGBA(const std::filesystem::path& path);

// A lossless-ish HEIC of a 3-band image (x265 through libheif), with an Exif item when exif holds an
// EXIF block.
void writeHeic(const std::filesystem::path& path, const PillowImage& image, const std::vector<std::uint8_t>& exif = {});

// A lossless WebP of a 3-band image.
void writeWebp(const std::filesystem::path& path, const PillowImage& image);

// An uncompressed TIFF of a 1- or 3-band image with the given orientation tag (1 to 8).
void writeTiff(const std::filesystem::path& path, const PillowImage& image, int orientation = 1);

// The Display P3 profile as Little CMS builds it (D65 white, sRGB tone curve, P3 primaries).
[[nodiscard]] std::vector<std::uint8_t> displayP3Profile();
// Little CMS's own sRGB profile.
[[nodiscard]] std::vector<std::uint8_t> srgbProfile();
// The ICC bytes of a profile Little CMS made or opened (a cmsHPROFILE), which is closed.
[[nodiscard]] std::vector<std::uint8_t> savedProfile(void* profile);

void writeBytes(const std::filesystem::path& path, const std::string& bytes);
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// A file that claims size bytes and takes next to no room on disk: the head, then a hole to that size,
// which reads as zeros. How a small hostile package or folder claims gigabytes.
void writeSparse(const std::filesystem::path& path, const std::string& head, std::uintmax_t size);

}  // namespace rirazovar::testing
