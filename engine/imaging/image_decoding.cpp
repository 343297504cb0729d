#include "engine/imaging/image_decoding.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include <jpeglib.h>
#include <jerror.h>
#include <libheif/heif.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include "engine/imaging/exif_block.h"
#include "engine/imaging/png_memory_reading.h"
#include "engine/imaging/tiff_memory.h"

namespace rirazovar::ImageDecoding {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Stage = DecodeFailure::Stage;

[[noreturn]] void fail(Stage stage)
{
    throw DecodeFailure(stage);
}

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0)
{
    return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// Allocates the pixels once the header's dimensions have passed the bound.
void allocatePixels(DecodedImage& image)
{
    requirePlausibleSize(image.width, image.height);
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height * image.channels()));
}

// Reserves room for the pixels without touching it, for readers that append row by row: a small file
// whose header claims a huge image then fails at its first missing row, not after clearing the lot.
void reservePixels(DecodedImage& image)
{
    requirePlausibleSize(image.width, image.height);
    image.pixels.reserve(static_cast<std::size_t>(image.width * image.height * image.channels()));
}

// Room for one more row at the end of the pixels.
std::uint8_t* appendRow(DecodedImage& image)
{
    const std::size_t stride = static_cast<std::size_t>(image.width * image.channels());
    image.pixels.resize(image.pixels.size() + stride);
    return image.pixels.data() + image.pixels.size() - stride;
}

// ---- JPEG ----------------------------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFatal(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegMessage(j_common_ptr info, int level)
{
    // Image data that ends before the image does (the file ends, or a marker comes first) would be
    // padded with grey by the library; it is a truncated file, or one whose header lies about its size.
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        jpegFatal(info);
}

void jpegSilence(j_common_ptr) {}

// Everything the JPEG reader changes lives here, outside the frame that calls setjmp, so a jump back
// leaves every value well defined.
struct JpegReading {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    DecodedImage image;
    bool created = false;
    bool headerRead = false;
    ~JpegReading()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

bool readJpeg(JpegReading& reading, std::span<const std::uint8_t> bytes)
{
    if (setjmp(reading.errors.jump))
        return false;
    jpeg_create_decompress(&reading.info);
    reading.created = true;
    jpeg_mem_src(&reading.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&reading.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&reading.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&reading.info, TRUE) != JPEG_HEADER_OK)
        return false;
    DecodedImage& image = reading.image;
    image.width = reading.info.image_width;
    image.height = reading.info.image_height;
    switch (reading.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        image.model = ColourModel::gray;
        reading.info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        image.model = ColourModel::cmyk;
        image.invertedCmyk = reading.info.saw_Adobe_marker;
        reading.info.out_color_space = JCS_CMYK;
        break;
    default:
        image.model = ColourModel::rgb;
        reading.info.out_color_space = JCS_RGB;
        break;
    }
    for (jpeg_saved_marker_ptr marker = reading.info.marker_list; marker != nullptr; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && image.orientation == 1)
            image.orientation = ExifBlock::orientation({marker->data, marker->data_length});
    JOCTET* profile = nullptr;
    unsigned int profileSize = 0;
    if (jpeg_read_icc_profile(&reading.info, &profile, &profileSize)) {
        image.iccProfile.assign(profile, profile + profileSize);
        std::free(profile);
    }
    reading.headerRead = true;
    reservePixels(image);

    jpeg_start_decompress(&reading.info);
    if (static_cast<int>(reading.info.output_components) != image.channels())
        return false;
    while (reading.info.output_scanline < reading.info.output_height) {
        JSAMPROW row = appendRow(image);
        if (jpeg_read_scanlines(&reading.info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&reading.info);
    return true;
}

DecodedImage decodeJpeg(std::span<const std::uint8_t> bytes)
{
    auto reading = std::make_unique<JpegReading>();
    reading->info.err = jpeg_std_error(&reading->errors.manager);
    reading->errors.manager.error_exit = jpegFatal;
    reading->errors.manager.emit_message = jpegMessage;
    reading->errors.manager.output_message = jpegSilence;
    try {
        if (readJpeg(*reading, bytes))
            return std::move(reading->image);
    } catch (const std::bad_alloc&) {
    }
    fail(reading->headerRead ? Stage::pixels : Stage::identify);
}

// The reading of JpegRows; the same settings as readJpeg, so the same pixels.
struct JpegRowReading {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    bool created = false;
    bool started = false;
    ~JpegRowReading()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// The eighths of the stored size a decode is scaled to: the fewest that still give at least the size
// asked for on both sides (the decoder rounds each side up); 8, the stored size, when none does.
unsigned int coveringEighths(std::int64_t width, std::int64_t height, std::int64_t coverWidth, std::int64_t coverHeight)
{
    for (unsigned int eighths = 1; eighths < 8; ++eighths)
        if ((width * eighths + 7) / 8 >= coverWidth && (height * eighths + 7) / 8 >= coverHeight)
            return eighths;
    return 8;
}

bool startJpegRows(JpegRowReading& reading, std::span<const std::uint8_t> bytes, std::int64_t coverWidth,
                   std::int64_t coverHeight)
{
    if (setjmp(reading.errors.jump))
        return false;
    jpeg_create_decompress(&reading.info);
    reading.created = true;
    jpeg_mem_src(&reading.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&reading.info, TRUE) != JPEG_HEADER_OK)
        return false;
    switch (reading.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        reading.info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        return false;  // converted through profiles: for decode
    default:
        reading.info.out_color_space = JCS_RGB;
        break;
    }
    requirePlausibleSize(reading.info.image_width, reading.info.image_height);
    // The stored size keeps the decoder's defaults, so that its pixels are those of a whole decode.
    if (const auto eighths = coveringEighths(reading.info.image_width, reading.info.image_height, coverWidth, coverHeight);
        eighths < 8) {
        reading.info.scale_num = eighths;
        reading.info.scale_denom = 8;
    }
    jpeg_start_decompress(&reading.info);
    reading.started = true;
    const int expected = reading.info.out_color_space == JCS_GRAYSCALE ? 1 : 3;
    return static_cast<int>(reading.info.output_components) == expected;
}

bool readJpegRows(JpegRowReading& reading, std::uint8_t* out, std::int64_t rows, std::int64_t& read)
{
    if (setjmp(reading.errors.jump))
        return false;
    const auto stride = static_cast<std::size_t>(reading.info.output_width) * reading.info.output_components;
    read = 0;
    // Several rows per call: the decoder hands over a whole group of upsampled rows at once.
    JSAMPROW pointers[16];
    while (read < rows && reading.info.output_scanline < reading.info.output_height) {
        const auto wanted = static_cast<JDIMENSION>(std::min<std::int64_t>(rows - read, 16));
        for (JDIMENSION i = 0; i < wanted; ++i)
            pointers[i] = out + static_cast<std::size_t>(read + i) * stride;
        const JDIMENSION got = jpeg_read_scanlines(&reading.info, pointers, wanted);
        if (got == 0)
            return false;
        read += got;
    }
    if (reading.info.output_scanline == reading.info.output_height && reading.started) {
        jpeg_finish_decompress(&reading.info);
        reading.started = false;
    }
    return true;
}

// ---- PNG -----------------------------------------------------------------------------------------

struct PngReading {
    explicit PngReading(std::span<const std::uint8_t> bytes) : file(bytes) {}
    PngMemoryReading file;
    DecodedImage image;
    std::vector<png_bytep> rows;
    bool headerRead = false;
};

bool readPng(PngReading& reading)
{
    png_structp png = reading.file.png();
    png_infop info = reading.file.info();
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    png_read_info(png, info);
    DecodedImage& image = reading.image;
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    image.model = channels <= 2 ? ColourModel::gray : ColourModel::rgb;
    image.alpha = channels == 2 || channels == 4;

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize) && profile != nullptr)
        image.iccProfile.assign(profile, profile + profileSize);
    reading.headerRead = true;
    if (passes > 1) {
        // Interlaced passes revisit every row, so the whole image is needed at once.
        allocatePixels(image);
        if (png_get_rowbytes(png, info) != static_cast<std::size_t>(image.width * channels))
            return false;
        reading.rows.resize(static_cast<std::size_t>(image.height));
        for (std::int64_t y = 0; y < image.height; ++y)
            reading.rows[static_cast<std::size_t>(y)] = image.pixels.data() + y * image.width * channels;
        png_read_image(png, reading.rows.data());
    } else {
        reservePixels(image);
        if (png_get_rowbytes(png, info) != static_cast<std::size_t>(image.width * channels))
            return false;
        for (std::int64_t y = 0; y < image.height; ++y)
            png_read_row(png, appendRow(image), nullptr);
    }
    png_read_end(png, info);
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    if (png_get_eXIf_1(png, info, &exifSize, &exif) && exif != nullptr)
        image.orientation = ExifBlock::orientation({exif, exifSize});
    return true;
}

DecodedImage decodePng(std::span<const std::uint8_t> bytes)
{
    auto reading = std::make_unique<PngReading>(bytes);
    if (!reading->file.ready())
        fail(Stage::identify);
    try {
        if (readPng(*reading))
            return std::move(reading->image);
    } catch (const std::bad_alloc&) {
    }
    fail(reading->headerRead ? Stage::pixels : Stage::identify);
}

// ---- HEIF ----------------------------------------------------------------------------------------

struct HeifReading {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image* decoded = nullptr;
    heif_decoding_options* options = nullptr;
    ~HeifReading()
    {
        heif_decoding_options_free(options);
        heif_image_release(decoded);
        heif_image_handle_release(handle);
        heif_context_free(context);
    }
};

DecodedImage decodeHeif(std::span<const std::uint8_t> bytes, bool containerTransforms)
{
    HeifReading reading;
    reading.context = heif_context_alloc();
    if (heif_context_read_from_memory_without_copy(reading.context, bytes.data(), bytes.size(), nullptr).code !=
            heif_error_Ok ||
        heif_context_get_primary_image_handle(reading.context, &reading.handle).code != heif_error_Ok)
        fail(Stage::identify);
    requirePlausibleSize(heif_image_handle_get_width(reading.handle), heif_image_handle_get_height(reading.handle));

    DecodedImage image;
    image.alpha = heif_image_handle_has_alpha_channel(reading.handle) != 0;
    const auto profileType = heif_image_handle_get_color_profile_type(reading.handle);
    if (profileType == heif_color_profile_type_prof || profileType == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(reading.handle);
        if (size > 0 && size <= (16u << 20)) {
            image.iccProfile.resize(size);
            if (heif_image_handle_get_raw_color_profile(reading.handle, image.iccProfile.data()).code != heif_error_Ok)
                image.iccProfile.clear();
        }
    }
    reading.options = heif_decoding_options_alloc();
    reading.options->ignore_transformations = containerTransforms ? 0 : 1;
    const auto chroma = image.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (heif_decode_image(reading.handle, &reading.decoded, heif_colorspace_RGB, chroma, reading.options).code !=
        heif_error_Ok)
        fail(Stage::pixels);
    image.width = heif_image_get_width(reading.decoded, heif_channel_interleaved);
    image.height = heif_image_get_height(reading.decoded, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(reading.decoded, heif_channel_interleaved, &stride);
    if (plane == nullptr || image.width < 1 || image.height < 1)
        fail(Stage::pixels);
    requirePlausibleSize(image.width, image.height);
    allocatePixels(image);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width * image.channels());
    if (static_cast<std::size_t>(stride) < rowBytes)
        fail(Stage::pixels);
    for (std::int64_t y = 0; y < image.height; ++y)
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * rowBytes, plane + y * stride, rowBytes);
    return image;
}

// ---- TIFF ----------------------------------------------------------------------------------------

DecodedImage decodeTiff(std::span<const std::uint8_t> bytes)
{
    TiffMemory::Source source{bytes};
    const TiffMemory::File tiff = TiffMemory::open(source);
    if (!tiff)
        fail(Stage::identify);
    std::uint32_t width = 0, height = 0;
    std::uint16_t photometric = PHOTOMETRIC_RGB, orientation = ORIENTATION_TOPLEFT;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        fail(Stage::identify);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    requirePlausibleSize(width, height);

    DecodedImage image;
    image.width = width;
    image.height = height;
    image.model = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) ? ColourModel::gray
                                                                                                   : ColourModel::rgb;
    image.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    std::uint32_t profileSize = 0;
    void* profile = nullptr;
    // A CMYK file comes out as RGB from the library's own conversion; its profile no longer applies.
    if (photometric != PHOTOMETRIC_SEPARATED && TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &profileSize, &profile) &&
        profile != nullptr && profileSize <= (16u << 20))
        image.iccProfile.assign(static_cast<std::uint8_t*>(profile), static_cast<std::uint8_t*>(profile) + profileSize);

    // The library turns every layout into premultiplied RGBA words; asking for the file's own
    // orientation keeps the rows as stored.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(image.width * image.height));
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), image.orientation, 0))
        fail(Stage::pixels);
    // Alpha is already applied (premultiplied): over black, the colour channels are the result.
    allocatePixels(image);
    const int channels = image.channels();
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const std::uint32_t word = raster[i];
        std::uint8_t* p = image.pixels.data() + i * static_cast<std::size_t>(channels);
        p[0] = static_cast<std::uint8_t>(TIFFGetR(word));
        if (channels == 3) {
            p[1] = static_cast<std::uint8_t>(TIFFGetG(word));
            p[2] = static_cast<std::uint8_t>(TIFFGetB(word));
        }
    }
    return image;
}

// ---- WebP ----------------------------------------------------------------------------------------

DecodedImage decodeWebp(std::span<const std::uint8_t> bytes)
{
    // Nothing is made for the pixels before the whole file is found well formed and holding one still
    // image whose own bitstream gives its size: the container's canvas alone may claim far more than
    // the file holds (the canvas of an animation, which this reader does not decode, or a file cut short).
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
    WebPBitstreamFeatures features{};
    if (!demux || WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT) != 1 ||
        (WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0 ||
        WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK || features.has_animation != 0)
        fail(Stage::identify);
    DecodedImage image;
    image.width = features.width;
    image.height = features.height;
    image.alpha = features.has_alpha != 0;
    WebPChunkIterator chunk{};
    if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
        image.iccProfile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    if (WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) {
        image.orientation = ExifBlock::orientation({chunk.chunk.bytes, chunk.chunk.size});
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    allocatePixels(image);
    const int stride = static_cast<int>(image.width * image.channels());
    const auto* done = image.alpha ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(), stride)
                                   : WebPDecodeRGBInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(), stride);
    if (done == nullptr)
        fail(Stage::pixels);
    return image;
}

}  // namespace

int DecodedImage::channels() const
{
    const int colour = model == ColourModel::gray ? 1 : model == ColourModel::rgb ? 3 : 4;
    return colour + (alpha ? 1 : 0);
}

void requirePlausibleSize(std::int64_t width, std::int64_t height)
{
    if (width < 1 || height < 1 || width > maxSide || height > maxSide || width * height > maxPixels)
        fail(Stage::identify);
}

DecodedImage decode(std::span<const std::uint8_t> bytes, bool containerTransforms)
{
    if (startsWith(bytes, "\xFF\xD8\xFF"))
        return decodeJpeg(bytes);
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return decodePng(bytes);
    if (startsWith(bytes, std::string_view("II*\0", 4)) || startsWith(bytes, std::string_view("MM\0*", 4)))
        return decodeTiff(bytes);
    if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8))
        return decodeWebp(bytes);
    if (startsWith(bytes, "ftyp", 4)) {
        // libheif answers "maybe" for the general brands ("mif1"): only the file itself tells their coding.
        const auto kind = heif_check_filetype(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 64)));
        if (kind == heif_filetype_yes_supported || kind == heif_filetype_maybe)
            return decodeHeif(bytes, containerTransforms);
    }
    fail(Stage::identify);
}

struct JpegRows::State {
    JpegRowReading reading;
};

// Nothing smaller than the stored size covers the largest size there is.
JpegRows::JpegRows(std::span<const std::uint8_t> bytes)
    : JpegRows(bytes, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max())
{
}

JpegRows::JpegRows(std::span<const std::uint8_t> bytes, std::int64_t coverWidth, std::int64_t coverHeight)
    : state_(std::make_unique<State>())
{
    if (!startsWith(bytes, "\xFF\xD8\xFF"))
        fail(Stage::identify);
    auto& reading = state_->reading;
    reading.info.err = jpeg_std_error(&reading.errors.manager);
    reading.errors.manager.error_exit = jpegFatal;
    reading.errors.manager.emit_message = jpegMessage;
    reading.errors.manager.output_message = jpegSilence;
    bool started = false;
    try {
        started = startJpegRows(reading, bytes, coverWidth, coverHeight);
    } catch (const std::bad_alloc&) {
    }
    if (!started)
        fail(Stage::identify);
}

JpegRows::~JpegRows() = default;

std::int64_t JpegRows::width() const { return state_->reading.info.output_width; }
std::int64_t JpegRows::height() const { return state_->reading.info.output_height; }
int JpegRows::channels() const { return state_->reading.info.output_components; }

std::int64_t JpegRows::read(std::uint8_t* out, std::int64_t rows)
{
    std::int64_t count = 0;
    bool read = false;
    try {
        read = readJpegRows(state_->reading, out, rows, count);
    } catch (const std::bad_alloc&) {
    }
    if (!read)
        fail(Stage::pixels);
    return count;
}

}  // namespace rirazovar::ImageDecoding
