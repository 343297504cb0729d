#include "tests/support/image_fixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <stdexcept>

#include <jpeglib.h>
#include <lcms2.h>
#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include "engine/core/file_contents.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace rirazovar::testing {

PillowImage patternImage(int kind, std::uint32_t seed, std::int64_t width, std::int64_t height, std::int64_t bands)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * bands));
    std::uint32_t s = seed;
    std::size_t i = 0;
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            for (std::int64_t b = 0; b < bands; ++b) {
                s = s * 1664525u + 1013904223u;
                pixels[i++] = kind == 0 ? static_cast<std::uint8_t>(s >> 24)
                                        : static_cast<std::uint8_t>(((x * 37 + y * 23) / 4 + b * 60 + (s >> 30)) & 0xFF);
            }
    return PillowImage(width, height, bands, std::move(pixels));
}

namespace {

// RGB of a hue in degrees at the given saturation and value (0 to 1).
std::array<double, 3> hsv(double hue, double saturation, double value)
{
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double c = value * saturation;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    const double m = value - c;
    std::array<double, 3> rgb{};
    switch (static_cast<int>(h) % 6) {
    case 0: rgb = {c, x, 0}; break;
    case 1: rgb = {x, c, 0}; break;
    case 2: rgb = {0, c, x}; break;
    case 3: rgb = {0, x, c}; break;
    case 4: rgb = {x, 0, c}; break;
    default: rgb = {c, 0, x}; break;
    }
    return {rgb[0] + m, rgb[1] + m, rgb[2] + m};
}

std::uint8_t byte(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value * 255.0), 0L, 255L));
}

}  // namespace

PillowImage sceneImage(std::int64_t key, std::int64_t width, std::int64_t height)
{
    // Hues and places walk by steps that share no factor with their ranges, so neighbours differ much.
    const double hue = static_cast<double>((key * 47) % 360);
    const double sunX = static_cast<double>((key * 37) % 70 + 15) / 100.0 * static_cast<double>(width);
    const double sunY = static_cast<double>((key * 13) % 25 + 12) / 100.0 * static_cast<double>(height);
    const double sunRadius = static_cast<double>(std::min(width, height)) * (0.08 + static_cast<double>(key % 5) * 0.02);
    const double waves = 1.0 + static_cast<double>(key % 4);
    const double phase = static_cast<double>(key) * 0.9;
    const auto sun = hsv(hue + 180.0, 0.55, 1.0);
    const auto hill = hsv(hue + 90.0, 0.6, 0.45);

    PillowImage image(width, height, {0, 0, 0});
    auto pixels = image.mutablePixels();
    for (std::int64_t y = 0; y < height; ++y) {
        const double v = static_cast<double>(y) / static_cast<double>(height);
        const auto sky = hsv(hue, 0.45 + 0.3 * v, 0.95 - 0.35 * v);
        for (std::int64_t x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / static_cast<double>(width);
            const double ridge = 0.62 + 0.1 * std::sin(u * waves * 2.0 * std::numbers::pi + phase);
            const double dx = static_cast<double>(x) - sunX, dy = static_cast<double>(y) - sunY;
            std::array<double, 3> colour = sky;
            if (v > ridge)
                colour = {hill[0] * (1.15 - 0.4 * (v - ridge)), hill[1] * (1.15 - 0.4 * (v - ridge)),
                          hill[2] * (1.15 - 0.4 * (v - ridge))};
            else if (dx * dx + dy * dy <= sunRadius * sunRadius)
                colour = sun;
            auto* p = pixels.data() + (y * width + x) * 3;
            p[0] = byte(colour[0]), p[1] = byte(colour[1]), p[2] = byte(colour[2]);
        }
    }
    return image;
}

PillowImage quadrantImage(std::int64_t width, std::int64_t height)
{
    PillowImage image(width, height, {0, 0, 0});
    auto pixels = image.mutablePixels();
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const std::uint8_t r = (!right && !bottom) || (right && bottom) ? 255 : 0;
            const std::uint8_t g = (right && !bottom) || (right && bottom) ? 255 : 0;
            const std::uint8_t b = (!right && bottom) || (right && bottom) ? 255 : 0;
            auto* p = pixels.data() + (y * width + x) * 3;
            p[0] = r, p[1] = g, p[2] = b;
        }
    return image;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::unique_ptr<std::FILE, FileCloser> openForWriting(const std::filesystem::path& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    return file;
}

std::vector<std::uint8_t> exifWithOrientation(int orientation)
{
    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(orientation));
    exif_entry_unref(entry);
    unsigned char* data = nullptr;
    unsigned int size = 0;
    exif_data_save_data(exif, &data, &size);
    std::vector<std::uint8_t> bytes(data, data + size);
    std::free(data);
    exif_data_unref(exif);
    return bytes;
}

}  // namespace

namespace {

// A JPEG of width × height written a row at a time: fill(y, row) gives each row of width × components
// bytes, after markers(info) has written what comes before the pixels.
void writeJpegRows(const std::filesystem::path& path, std::int64_t width, std::int64_t height, int components,
                   J_COLOR_SPACE space, int quality, const std::function<void(j_compress_ptr)>& markers,
                   const std::function<void(std::int64_t, std::uint8_t*)>& fill)
{
    auto file = openForWriting(path);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    markers(&info);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width * components));
    JSAMPROW rows[] = {row.data()};
    for (std::int64_t y = 0; y < height; ++y) {
        fill(y, row.data());
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

}  // namespace

void writeJpeg(const std::filesystem::path& path, const PillowImage& image, const JpegOptions& options)
{
    const int bands = options.cmyk ? 4 : static_cast<int>(image.bands());
    const auto markers = [&](j_compress_ptr info) {
        if (options.orientation != 0) {
            const auto exif = exifWithOrientation(options.orientation);
            jpeg_write_marker(info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned int>(exif.size()));
        }
        if (!options.iccProfile.empty())
            jpeg_write_icc_profile(info, options.iccProfile.data(), static_cast<unsigned int>(options.iccProfile.size()));
    };
    const auto pixels = image.pixels();
    const auto fill = [&](std::int64_t y, std::uint8_t* row) {
        const auto* source = pixels.data() + y * image.width() * image.bands();
        if (options.cmyk) {
            // Adobe CMYK is stored inverted: without black ink the stored bytes are R, G, B and 255.
            for (std::int64_t x = 0; x < image.width(); ++x) {
                for (int b = 0; b < 3; ++b)
                    row[x * 4 + b] = source[x * 3 + b];
                row[x * 4 + 3] = 255;
            }
        } else {
            std::copy(source, source + image.width() * image.bands(), row);
        }
    };
    writeJpegRows(path, image.width(), image.height(), bands,
                  options.cmyk ? JCS_CMYK : bands == 1 ? JCS_GRAYSCALE : JCS_RGB, options.quality, markers, fill);
}

void writeFlatJpeg(const std::filesystem::path& path, std::int64_t width, std::int64_t height, std::uint8_t grey)
{
    writeJpegRows(path, width, height, 1, JCS_GRAYSCALE, 75, [](j_compress_ptr) {},
                  [&](std::int64_t, std::uint8_t* row) { std::fill_n(row, width, grey); });
}

void writePng(const std::filesystem::path& path, const PillowImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    const png_uint_32 formats[] = {PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
    png.format = formats[image.bands() - 1];
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels().data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path.string() + ": " + png.message);
}

void writeFlatPng(const std::filesystem::path& path, std::int64_t width, std::int64_t height, std::uint8_t grey)
{
    auto file = openForWriting(path);
    const std::vector<png_byte> row(static_cast<std::size_t>(width), grey);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path.string());
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rows of one value need no filter, and run lengths are all their compression takes.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (std::int64_t y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

void writePngClaiming(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height)
{
    writePng(path, PillowImage(1, 1, 1, {128}));
    std::vector<std::uint8_t> bytes = fileContents(path);
    // The signature (8 bytes), then IHDR: its length (4), its type (4), width and height (4 each) …,
    // and after its 13 bytes of data the checksum of type and data.
    const auto bigEndian = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    bigEndian(16, width);
    bigEndian(20, height);
    bigEndian(29, static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17)));
    writeBytes(path, bytes);
}

PillowImage readPngRGBA(const std::filesystem::path& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error("cannot read " + path.string() + ": " + png.message);
    // Straight alpha as stored: no colour-map, no background, no premultiplying.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot read " + path.string() + ": " + png.message);
    return PillowImage(png.width, png.height, 4, std::move(pixels));
}

void writeHeic(const std::filesystem::path& path, const PillowImage& image, const std::vector<std::uint8_t>& exif)
{
#if defined(__SANITIZE_ADDRESS__)
    // The HEVC encoder keeps one block for the life of the process; it is not ours to free.
    __lsan::ScopedDisabler encoderKeepsItsOwn;
#endif
    const auto check = [](heif_error error) {
        if (error.code != heif_error_Ok)
            throw std::runtime_error(std::string("libheif: ") + error.message);
    };
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    check(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder));
    check(heif_encoder_set_lossy_quality(encoder, 95));
    heif_image* picture = nullptr;
    const auto width = static_cast<int>(image.width()), height = static_cast<int>(image.height());
    check(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture));
    check(heif_image_add_plane(picture, heif_channel_interleaved, width, height, 8));
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        std::copy_n(image.pixels().data() + y * width * 3, width * 3, plane + y * stride);
    heif_image_handle* handle = nullptr;
    check(heif_context_encode_image(context, picture, encoder, nullptr, &handle));
    if (!exif.empty())
        check(heif_context_add_exif_metadata(context, handle, exif.data(), static_cast<int>(exif.size())));
    heif_image_handle_release(handle);
    check(heif_context_write_to_file(context, path.c_str()));
    heif_image_release(picture);
    heif_encoder_release(encoder);
    heif_context_free(context);
}

void writeWebp(const std::filesystem::path& path, const PillowImage& image)
{
    std::uint8_t* encoded = nullptr;
    const std::size_t size =
        WebPEncodeLosslessRGB(image.pixels().data(), static_cast<int>(image.width()), static_cast<int>(image.height()),
                              static_cast<int>(image.width() * 3), &encoded);
    if (size == 0)
        throw std::runtime_error("cannot encode WebP");
    writeBytes(path, std::string(reinterpret_cast<const char*>(encoded), size));
    WebPFree(encoded);
}

void writeTiff(const std::filesystem::path& path, const PillowImage& image, int orientation)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        throw std::runtime_error("cannot write " + path.string());
    const auto bands = static_cast<std::uint16_t>(image.bands());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, bands);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, bands == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(orientation));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(image.height()));
    for (std::int64_t y = 0; y < image.height(); ++y) {
        std::vector<std::uint8_t> row(image.pixels().begin() + y * image.width() * bands,
                                      image.pixels().begin() + (y + 1) * image.width() * bands);
        TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tiff);
}

std::vector<std::uint8_t> displayP3Profile()
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    const cmsFloat64Number srgbCurve[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[] = {curve, curve, curve};
    std::vector<std::uint8_t> bytes = savedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

std::vector<std::uint8_t> srgbProfile()
{
    return savedProfile(cmsCreate_sRGBProfile());
}

std::vector<std::uint8_t> savedProfile(void* profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    // Little CMS stamps a profile with the second it was made: a fixed date (2000-01-01 00:00:00) makes
    // two profiles made in different seconds the same bytes.
    if (bytes.size() >= 36) {
        constexpr std::uint8_t fixedDate[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
        std::copy(std::begin(fixedDate), std::end(fixedDate), bytes.begin() + 24);
    }
    return bytes;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    writeBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void writeSparse(const std::filesystem::path& path, const std::string& head, std::uintmax_t size)
{
    writeBytes(path, head);
    std::filesystem::resize_file(path, size);
}

}  // namespace rirazovar::testing
