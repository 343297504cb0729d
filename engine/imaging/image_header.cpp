#include "engine/imaging/image_header.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <zlib.h>

#include "engine/imaging/exif_block.h"
#include "engine/imaging/png_memory_reading.h"
#include "engine/imaging/tiff_memory.h"

namespace rirazovar::ImageHeader {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool headerStartsWith(Bytes bytes, std::string_view prefix, std::size_t at = 0)
{
    return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

std::uint32_t bigEndian32(Bytes bytes, std::size_t at)
{
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

void takeDates(Facts& facts, Bytes exif)
{
    ExifBlock::Dates dates = ExifBlock::dates(exif);
    facts.dateTimeOriginal = std::move(dates.original);
    facts.dateTime = std::move(dates.modified);
}

// Where the file's EXIF block goes when the caller asks for it (a null target when it does not).
using Block = std::vector<std::uint8_t>;

void keepBlock(Block* target, Bytes exif)
{
    if (target != nullptr)
        target->assign(exif.begin(), exif.end());
}

// ---- JPEG ----------------------------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void headerJpegFatal(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void headerJpegSilence(j_common_ptr) {}

// Everything the reader changes lives here, outside the frame that calls setjmp.
struct JpegProbe {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    bool created = false;
    ~JpegProbe()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

bool readJpegHeader(JpegProbe& probe, Bytes bytes)
{
    if (setjmp(probe.errors.jump))
        return false;
    jpeg_create_decompress(&probe.info);
    probe.created = true;
    jpeg_mem_src(&probe.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&probe.info, JPEG_APP0 + 1, 0xFFFF);
    return jpeg_read_header(&probe.info, TRUE) == JPEG_HEADER_OK;
}

std::optional<Facts> probeJpeg(Bytes bytes, Block* exif)
{
    auto probe = std::make_unique<JpegProbe>();
    probe->info.err = jpeg_std_error(&probe->errors.manager);
    probe->errors.manager.error_exit = headerJpegFatal;
    probe->errors.manager.output_message = headerJpegSilence;
    if (!readJpegHeader(*probe, bytes))
        return std::nullopt;
    Facts facts{Type::jpeg, 1, probe->info.image_width, probe->info.image_height, {}, {}};
    for (jpeg_saved_marker_ptr marker = probe->info.marker_list; marker != nullptr; marker = marker->next) {
        const Bytes segment(marker->data, marker->data_length);
        if (marker->marker == JPEG_APP0 + 1 && headerStartsWith(segment, std::string_view("Exif\0\0", 6))) {
            takeDates(facts, segment);
            keepBlock(exif, segment);
            break;
        }
    }
    return facts;
}

// ---- PNG -----------------------------------------------------------------------------------------

// Reads the chunks up to the image data, as the library checks them.
bool readPngHeader(PngMemoryReading& reading)
{
    if (setjmp(png_jmpbuf(reading.png())))
        return false;
    // The format's own limits, not the library's smaller defaults: the size is the caller's to judge.
    png_set_user_limits(reading.png(), PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(reading.png(), reading.info());
    return true;
}

// The data of the first intact eXIf chunk. It may follow the image data, where the header reading
// above never looks, so the chunks are walked here; a chunk whose checksum fails is passed over.
Bytes pngExif(Bytes bytes)
{
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = bigEndian32(bytes, at);
        if (length > PNG_UINT_31_MAX || length > bytes.size() - at - 12)
            break;
        const Bytes typeAndData = bytes.subspan(at + 4, 4 + std::size_t{length});
        if (headerStartsWith(typeAndData, "IEND"))
            break;
        if (headerStartsWith(typeAndData, "eXIf") &&
            crc32(0, typeAndData.data(), static_cast<uInt>(typeAndData.size())) == bigEndian32(bytes, at + 8 + length))
            return typeAndData.subspan(4);
        at += 12 + std::size_t{length};
    }
    return {};
}

std::optional<Facts> probePng(Bytes bytes, Block* exif)
{
    PngMemoryReading reading(bytes);
    if (!reading.ready() || !readPngHeader(reading))
        return std::nullopt;
    Facts facts{Type::png, 1, png_get_image_width(reading.png(), reading.info()),
                png_get_image_height(reading.png(), reading.info()), {}, {}};
    if (const Bytes block = pngExif(bytes); !block.empty()) {
        takeDates(facts, block);
        keepBlock(exif, block);
    }
    return facts;
}

// ---- TIFF ----------------------------------------------------------------------------------------

std::optional<Facts> probeTiff(Bytes bytes, Block* exif)
{
    TiffMemory::Source source{bytes};
    const TiffMemory::File tiff = TiffMemory::open(source);
    if (!tiff)
        return std::nullopt;
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    Facts facts{Type::tiff, 0, width, height, {}, {}};
    // Values of the first directory are read before the EXIF directory takes its place.
    char* text = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_DATETIME, &text) && text != nullptr)
        facts.dateTime = std::string(text);
    if (toff_t gpsDirectory = 0; exif != nullptr && TIFFGetField(tiff.get(), TIFFTAG_GPSIFD, &gpsDirectory))
        *exif = ExifBlock::fromTiffGPSDirectory(bytes, gpsDirectory);
    toff_t exifDirectory = 0;
    const bool hasExif = TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &exifDirectory) != 0;
    facts.imageCount = TIFFNumberOfDirectories(tiff.get());
    text = nullptr;
    if (hasExif && TIFFReadEXIFDirectory(tiff.get(), exifDirectory) &&
        TIFFGetField(tiff.get(), EXIFTAG_DATETIMEORIGINAL, &text) && text != nullptr)
        facts.dateTimeOriginal = std::string(text);
    return facts;
}

// ---- WebP ----------------------------------------------------------------------------------------

std::optional<Facts> probeWebp(Bytes bytes, Block* exif)
{
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return std::nullopt;
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
    if (!demux)
        return std::nullopt;
    Facts facts{Type::webp, WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT), features.width, features.height, {}, {}};
    WebPChunkIterator chunk{};
    if (WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) {
        takeDates(facts, Bytes(chunk.chunk.bytes, chunk.chunk.size));
        keepBlock(exif, Bytes(chunk.chunk.bytes, chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    return facts;
}

// ---- HEIF ----------------------------------------------------------------------------------------

// The kind of HEIF file its "ftyp" box declares: by its major brand, and for the general brands by the
// codings its compatible brands name.
Type heifType(Bytes bytes)
{
    constexpr std::array<std::string_view, 8> hevcBrands{"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs"};
    constexpr std::array<std::string_view, 6> otherCodingBrands{"avif", "avis", "vvic", "vvis", "evbi", "evbs"};
    const auto brandAt = [&](std::size_t at) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()) + at, 4);
    };
    const auto among = [](const auto& brands, std::string_view brand) {
        return std::find(brands.begin(), brands.end(), brand) != brands.end();
    };
    const std::string_view major = brandAt(8);
    if (among(hevcBrands, major))
        return Type::heic;
    if (major != "mif1" && major != "msf1")
        return Type::otherHeif;
    const std::size_t boxEnd = std::min<std::size_t>(bigEndian32(bytes, 0), bytes.size());
    bool otherCoding = false;
    for (std::size_t at = 16; at + 4 <= boxEnd; at += 4) {
        if (among(hevcBrands, brandAt(at)))
            return Type::heic;
        otherCoding = otherCoding || among(otherCodingBrands, brandAt(at));
    }
    return otherCoding ? Type::otherHeif : Type::heif;
}

struct HeifProbe {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    ~HeifProbe()
    {
        heif_image_handle_release(handle);
        heif_context_free(context);
    }
};

std::optional<Facts> probeHeif(Bytes bytes, Block* exif)
{
    if (bytes.size() < 12)
        return std::nullopt;
    HeifProbe probe;
    probe.context = heif_context_alloc();
    if (probe.context == nullptr ||
        heif_context_read_from_memory_without_copy(probe.context, bytes.data(), bytes.size(), nullptr).code !=
            heif_error_Ok ||
        heif_context_get_primary_image_handle(probe.context, &probe.handle).code != heif_error_Ok)
        return std::nullopt;
    Facts facts{heifType(bytes), heif_context_get_number_of_top_level_images(probe.context),
                heif_image_handle_get_width(probe.handle), heif_image_handle_get_height(probe.handle), {}, {}};

    heif_item_id exifItem = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(probe.handle, "Exif", &exifItem, 1) == 1) {
        const std::size_t size = heif_image_handle_get_metadata_size(probe.handle, exifItem);
        if (size > 4 && size <= (16u << 20)) {
            std::vector<std::uint8_t> item(size);
            // The item opens with the offset of the TIFF header from the end of that field.
            if (heif_image_handle_get_metadata(probe.handle, exifItem, item.data()).code == heif_error_Ok) {
                const std::uint32_t offset = bigEndian32(item, 0);
                if (offset < size - 4) {
                    takeDates(facts, Bytes(item).subspan(4 + std::size_t{offset}));
                    keepBlock(exif, Bytes(item).subspan(4 + std::size_t{offset}));
                }
            }
        }
    }
    return facts;
}

// The facts of a file, and its EXIF block when exif is not null.
std::optional<Facts> examine(Bytes bytes, Block* exif) noexcept
{
    try {
        if (headerStartsWith(bytes, "\xFF\xD8\xFF"))
            return probeJpeg(bytes, exif);
        if (headerStartsWith(bytes, "\x89PNG\r\n\x1A\n"))
            return probePng(bytes, exif);
        if (headerStartsWith(bytes, std::string_view("II*\0", 4)) || headerStartsWith(bytes, std::string_view("MM\0*", 4)))
            return probeTiff(bytes, exif);
        if (headerStartsWith(bytes, "RIFF") && headerStartsWith(bytes, "WEBP", 8))
            return probeWebp(bytes, exif);
        if (headerStartsWith(bytes, "ftyp", 4))
            return probeHeif(bytes, exif);
    } catch (const std::exception&) {
        // Memory for a library's tables ran out: the header is not one that can be used.
    }
    return std::nullopt;
}

}  // namespace

std::optional<Facts> probe(Bytes bytes) noexcept
{
    return examine(bytes, nullptr);
}

std::vector<std::uint8_t> exifBlock(Bytes bytes) noexcept
{
    Block exif;
    if (!examine(bytes, &exif))
        exif.clear();
    return exif;
}

}  // namespace rirazovar::ImageHeader
