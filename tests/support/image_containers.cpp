#include "tests/support/image_containers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <libexif/exif-data.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include "engine/core/file_contents.h"
#include "tests/support/test_files.h"

namespace rirazovar::testing {

namespace {

void appendBigEndian32(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendLittleEndian(Bytes& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendText(Bytes& bytes, const char* text)
{
    bytes.insert(bytes.end(), text, text + std::strlen(text));
}

// A PNG chunk: length, type, data, and the checksum of type and data.
Bytes pngChunk(const char* type, const Bytes& data)
{
    Bytes chunk;
    appendBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    appendText(chunk, type);
    chunk.insert(chunk.end(), data.begin(), data.end());
    appendBigEndian32(chunk, static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
    return chunk;
}

// A RIFF chunk: type, little-endian length, data, and a pad byte to an even length.
Bytes riffChunk(const char* type, const Bytes& data)
{
    Bytes chunk;
    appendText(chunk, type);
    appendLittleEndian(chunk, static_cast<std::uint32_t>(data.size()), 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2 == 1)
        chunk.push_back(0);
    return chunk;
}

Bytes riffFile(const Bytes& chunks)
{
    Bytes file;
    appendText(file, "RIFF");
    appendLittleEndian(file, static_cast<std::uint32_t>(chunks.size() + 4), 4);
    appendText(file, "WEBP");
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

// The extended-format header chunk: feature flags and the canvas size.
Bytes vp8xChunk(std::uint8_t flags, std::int64_t width, std::int64_t height)
{
    Bytes data{flags, 0, 0, 0};
    appendLittleEndian(data, static_cast<std::uint32_t>(width - 1), 3);
    appendLittleEndian(data, static_cast<std::uint32_t>(height - 1), 3);
    return riffChunk("VP8X", data);
}

// The image chunk of a simple WebP file: everything after "RIFF", the size and "WEBP".
Bytes imageChunkOf(const Bytes& webp)
{
    if (webp.size() < 20)
        throw std::runtime_error("not a simple WebP file");
    return Bytes(webp.begin() + 12, webp.end());
}

void setDate(ExifData* exif, ExifIfd ifd, ExifTag tag, const std::string& text)
{
    if (text.empty())
        return;
    if (text.size() != 19)
        throw std::runtime_error("EXIF dates have 19 characters");
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(exif->ifd[ifd], entry);
    exif_entry_initialize(entry, tag);  // ASCII of 20 bytes
    std::memcpy(entry->data, text.c_str(), 20);
    exif_entry_unref(entry);
}

// A little-endian block of the entries `add` puts into libexif's data, exactly as given.
Bytes savedBlock(const std::function<void(ExifData*)>& add)
{
    ExifData* exif = exif_data_new();
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    add(exif);
    unsigned char* data = nullptr;
    unsigned int size = 0;
    exif_data_save_data(exif, &data, &size);
    // libexif writes the "Exif\0\0" header of a JPEG segment first.
    Bytes block(data + 6, data + size);
    std::free(data);
    exif_data_unref(exif);
    return block;
}

}  // namespace

Bytes exifWithDates(const std::string& original, const std::string& dateTime)
{
    return savedBlock([&](ExifData* exif) {
        setDate(exif, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, original);
        setDate(exif, EXIF_IFD_0, EXIF_TAG_DATE_TIME, dateTime);
    });
}

std::vector<GPSTags::Rational> GPSTags::dms(std::uint32_t degrees, std::uint32_t minutes, double seconds)
{
    return {{degrees, 1}, {minutes, 1}, {static_cast<std::uint32_t>(seconds * 100 + 0.5), 100}};
}

namespace {

void addGPSEntry(ExifData* exif, ExifTag tag, ExifFormat format, unsigned long components, const Bytes& data)
{
    ExifEntry* entry = exif_entry_new();
    entry->tag = tag;
    entry->format = format;
    entry->components = components;
    entry->size = static_cast<unsigned int>(data.size());
    // libexif frees the data with its default allocator, the C library's.
    entry->data = static_cast<unsigned char*>(std::calloc(1, data.size()));
    std::memcpy(entry->data, data.data(), data.size());
    exif_content_add_entry(exif->ifd[EXIF_IFD_GPS], entry);
    exif_entry_unref(entry);
}

void addRationals(ExifData* exif, ExifTag tag, const std::vector<GPSTags::Rational>& rationals)
{
    if (rationals.empty())
        return;
    Bytes data;
    for (const auto& [numerator, denominator] : rationals) {
        appendLittleEndian(data, numerator, 4);
        appendLittleEndian(data, denominator, 4);
    }
    addGPSEntry(exif, tag, EXIF_FORMAT_RATIONAL, rationals.size(), data);
}

void addReference(ExifData* exif, ExifTag tag, const std::string& text)
{
    if (text.empty())
        return;
    Bytes data(text.begin(), text.end());
    data.push_back(0);
    addGPSEntry(exif, tag, EXIF_FORMAT_ASCII, data.size(), data);
}

}  // namespace

Bytes exifWithGPS(const GPSTags& tags)
{
    return savedBlock([&](ExifData* exif) {
        addReference(exif, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), tags.latitudeReference);
        addRationals(exif, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), tags.latitude);
        addReference(exif, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF), tags.longitudeReference);
        addRationals(exif, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE), tags.longitude);
    });
}

Bytes jpegWithExif(const Bytes& jpeg, const Bytes& exif)
{
    const std::size_t length = 2 + 6 + exif.size();
    Bytes file(jpeg.begin(), jpeg.begin() + 2);  // the start of image
    appendText(file, "\xFF\xE1");
    file.push_back(static_cast<std::uint8_t>(length >> 8));
    file.push_back(static_cast<std::uint8_t>(length & 0xFF));
    appendText(file, "Exif");
    file.push_back(0);
    file.push_back(0);
    file.insert(file.end(), exif.begin(), exif.end());
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

Bytes pngWithExif(const Bytes& png, const Bytes& exif, bool afterImageData)
{
    // The signature and the header chunk take 33 bytes; the end chunk the last 12.
    const std::size_t at = afterImageData ? png.size() - 12 : 33;
    const Bytes chunk = pngChunk("eXIf", exif);
    Bytes file(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
    file.insert(file.end(), chunk.begin(), chunk.end());
    file.insert(file.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    return file;
}

Bytes webpWithExif(const Bytes& webp, std::int64_t width, std::int64_t height, const Bytes& exif)
{
    Bytes chunks = vp8xChunk(0x08, width, height);
    const Bytes image = imageChunkOf(webp);
    chunks.insert(chunks.end(), image.begin(), image.end());
    const Bytes exifChunk = riffChunk("EXIF", exif);
    chunks.insert(chunks.end(), exifChunk.begin(), exifChunk.end());
    return riffFile(chunks);
}

Bytes animatedWebp(const std::vector<PillowImage>& frames)
{
    const std::int64_t width = frames.front().width(), height = frames.front().height();
    Bytes chunks = vp8xChunk(0x02, width, height);
    const Bytes animation = riffChunk("ANIM", Bytes{255, 255, 255, 255, 0, 0});
    chunks.insert(chunks.end(), animation.begin(), animation.end());
    for (const PillowImage& frame : frames) {
        std::uint8_t* encoded = nullptr;
        const std::size_t size = WebPEncodeLosslessRGB(frame.pixels().data(), static_cast<int>(width),
                                                       static_cast<int>(height), static_cast<int>(width * 3), &encoded);
        if (size == 0)
            throw std::runtime_error("cannot encode WebP");
        const Bytes simple(encoded, encoded + size);
        WebPFree(encoded);
        // Offset 0, 0; the frame's size; 100 ms; no blending, no disposal.
        Bytes data;
        appendLittleEndian(data, 0, 3);
        appendLittleEndian(data, 0, 3);
        appendLittleEndian(data, static_cast<std::uint32_t>(width - 1), 3);
        appendLittleEndian(data, static_cast<std::uint32_t>(height - 1), 3);
        appendLittleEndian(data, 100, 3);
        data.push_back(0x02);
        const Bytes image = imageChunkOf(simple);
        data.insert(data.end(), image.begin(), image.end());
        const Bytes frameChunk = riffChunk("ANMF", data);
        chunks.insert(chunks.end(), frameChunk.begin(), frameChunk.end());
    }
    return riffFile(chunks);
}

namespace {

int paethOf(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

}  // namespace

Bytes handmadePng(const PillowImage& image, const HandmadePng& options)
{
    const auto bands = static_cast<std::size_t>(image.bands());
    const auto rowBytes = static_cast<std::size_t>(image.width()) * bands;
    // The rows filtered as PNG defines it: each byte less a prediction from its left neighbour a,
    // the byte above b and the byte above that neighbour c (0 outside the image).
    Bytes filtered;
    const Bytes zeros(rowBytes, 0);
    for (std::int64_t y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.pixels().data() + static_cast<std::size_t>(y) * rowBytes;
        const std::uint8_t* above = y > 0 ? row - rowBytes : zeros.data();
        const std::uint8_t filter = options.filters[static_cast<std::size_t>(y) % options.filters.size()];
        filtered.push_back(filter);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= bands ? row[i - bands] : 0, b = above[i], c = i >= bands ? above[i - bands] : 0;
            const int predictions[] = {0, a, b, (a + b) / 2, paethOf(a, b, c), 0};
            filtered.push_back(static_cast<std::uint8_t>(row[i] - predictions[std::min<int>(filter, 5)]));
        }
    }
    filtered.resize(filtered.size() + options.extraBytes, 0);

    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    Bytes stream(size);
    if (compress2(stream.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()), 6) != Z_OK)
        throw std::runtime_error("cannot compress");
    stream.resize(size);
    if (options.wrongChecksum)
        stream.back() = static_cast<std::uint8_t>(stream.back() + 1);
    stream.resize(stream.size() - std::min(options.cutBytes, stream.size()));

    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    appendBigEndian32(header, static_cast<std::uint32_t>(image.width()));
    appendBigEndian32(header, static_cast<std::uint32_t>(image.height()));
    header.insert(header.end(), {8, static_cast<std::uint8_t>(bands == 1 ? 0 : 2), 0, 0, 0});
    const auto append = [&file](const Bytes& chunk) { file.insert(file.end(), chunk.begin(), chunk.end()); };
    append(pngChunk("IHDR", header));
    for (const auto& [type, data] : options.before)
        append(pngChunk(type.c_str(), data));
    for (std::size_t at = 0; at < stream.size(); at += options.chunkBytes) {
        const auto from = stream.begin() + static_cast<std::ptrdiff_t>(at);
        append(pngChunk("IDAT", Bytes(from, from + static_cast<std::ptrdiff_t>(
                                                       std::min(options.chunkBytes, stream.size() - at)))));
    }
    append(pngChunk("IEND", {}));
    return file;
}

Bytes pngHeader(std::uint32_t width, std::uint32_t height)
{
    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    appendBigEndian32(header, width);
    appendBigEndian32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
    // The start of the first row only: its filter byte and a few black pixels.
    const Bytes row(1 + 3 * 4, 0);
    uLongf size = compressBound(static_cast<uLong>(row.size()));
    Bytes compressed(size);
    if (compress(compressed.data(), &size, row.data(), static_cast<uLong>(row.size())) != Z_OK)
        throw std::runtime_error("cannot compress");
    compressed.resize(size);
    for (const Bytes& chunk : {pngChunk("IHDR", header), pngChunk("IDAT", compressed), pngChunk("IEND", {})})
        file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

namespace {

// The image directory of an uncompressed RGB picture, with the tags set on it before, and its strip;
// closes the file.
void writeImageDirectory(TIFF* tiff, const PillowImage& image)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(image.height()));
    for (std::int64_t y = 0; y < image.height(); ++y) {
        Bytes row(image.pixels().begin() + y * image.width() * 3, image.pixels().begin() + (y + 1) * image.width() * 3);
        TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tiff);
}

}  // namespace
Bytes pngWithLongChunk(const char* type, std::uint32_t declaredLength)
{
    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    appendBigEndian32(header, 16);
    appendBigEndian32(header, 16);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    const Bytes chunk = pngChunk("IHDR", header);
    file.insert(file.end(), chunk.begin(), chunk.end());
    appendBigEndian32(file, declaredLength);
    appendText(file, type);
    file.insert(file.end(), {'a', 'b', 'c'});
    return file;
}

Bytes webpCanvas(std::int64_t width, std::int64_t height, bool animation)
{
    Bytes chunks = vp8xChunk(animation ? 0x02 : 0x00, width, height);
    if (animation) {
        const Bytes parameters = riffChunk("ANIM", Bytes{255, 255, 255, 255, 0, 0});
        chunks.insert(chunks.end(), parameters.begin(), parameters.end());
    }
    return riffFile(chunks);
}

void writeTiffWithDates(const std::filesystem::path& path, const PillowImage& image, const std::string& original,
                        const std::string& dateTime)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        throw std::runtime_error("cannot write " + path.string());
    // The EXIF directory goes first, so that the image directory can name its offset when it is written.
    std::uint64_t exifOffset = 0;
    if (!original.empty()) {
        TIFFCreateEXIFDirectory(tiff);
        TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, original.c_str());
        if (!TIFFWriteCustomDirectory(tiff, &exifOffset))
            throw std::runtime_error("cannot write the EXIF directory");
        TIFFFreeDirectory(tiff);
        TIFFCreateDirectory(tiff);
    }
    if (!dateTime.empty())
        TIFFSetField(tiff, TIFFTAG_DATETIME, dateTime.c_str());
    if (exifOffset != 0)
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
    writeImageDirectory(tiff, image);
}

void writeTiffWithGPS(const std::filesystem::path& path, const PillowImage& image, const GPSTags& tags)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        throw std::runtime_error("cannot write " + path.string());
    const auto values = [](const std::vector<GPSTags::Rational>& rationals) {
        std::vector<double> made;
        for (const auto& [numerator, denominator] : rationals)
            made.push_back(static_cast<double>(numerator) / static_cast<double>(denominator));
        return made;
    };
    // The GPS directory goes first, so that the image directory can name its offset when it is written.
    TIFFCreateGPSDirectory(tiff);
    if (!tags.latitudeReference.empty())
        TIFFSetField(tiff, GPSTAG_LATITUDEREF, tags.latitudeReference.c_str());
    if (const auto latitude = values(tags.latitude); latitude.size() == 3)
        TIFFSetField(tiff, GPSTAG_LATITUDE, latitude.data());
    if (!tags.longitudeReference.empty())
        TIFFSetField(tiff, GPSTAG_LONGITUDEREF, tags.longitudeReference.c_str());
    if (const auto longitude = values(tags.longitude); longitude.size() == 3)
        TIFFSetField(tiff, GPSTAG_LONGITUDE, longitude.data());
    std::uint64_t gpsOffset = 0;
    if (!TIFFWriteCustomDirectory(tiff, &gpsOffset))
        throw std::runtime_error("cannot write the GPS directory");
    TIFFFreeDirectory(tiff);
    TIFFCreateDirectory(tiff);
    TIFFSetField(tiff, TIFFTAG_GPSIFD, gpsOffset);
    writeImageDirectory(tiff, image);
}

Bytes fileBytes(const std::function<void(const std::filesystem::path&)>& write)
{
    const TemporaryFolder folder;
    const auto path = folder / "image";
    write(path);
    return fileContents(path);
}

}  // namespace rirazovar::testing
