#include "engine/imaging/exif_block.h"

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <libexif/exif-data.h>

namespace rirazovar::ExifBlock {

namespace {

using Data = std::unique_ptr<ExifData, decltype(&exif_data_unref)>;

constexpr std::string_view header("Exif\0\0", 6);

// The block with the "Exif\0\0" header libexif looks for; PNG, WebP and HEIF carry the TIFF structure
// alone. Absent for a block too large for any file's EXIF.
std::optional<std::vector<std::uint8_t>> withHeader(std::span<const std::uint8_t> block)
{
    if (block.empty() || block.size() > 0xFFFFFF)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(block.size() + header.size());
    if (block.size() < header.size() || std::memcmp(block.data(), header.data(), header.size()) != 0)
        bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

// The block loaded as stored, without the library's corrections: held strictly to the EXIF standard,
// libexif would add the entries it requires, dates among them, with the current time. Null when the
// block is empty or too large.
Data loadedAsStored(std::span<const std::uint8_t> block)
{
    const auto bytes = withHeader(block);
    if (!bytes)
        return Data(nullptr, exif_data_unref);
    Data data(exif_data_new(), exif_data_unref);
    if (!data)
        return data;
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), bytes->data(), static_cast<unsigned int>(bytes->size()));
    return data;
}

// The text of an entry stored as ASCII, up to its first NUL.
std::optional<std::string> textOf(ExifContent* content, ExifTag tag)
{
    const ExifEntry* entry = exif_content_get_entry(content, tag);
    if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr)
        return std::nullopt;
    const auto* begin = reinterpret_cast<const char*>(entry->data);
    return std::string(begin, ::strnlen(begin, entry->size));
}

}  // namespace

int orientation(std::span<const std::uint8_t> block)
{
    const auto bytes = withHeader(block);
    if (!bytes)
        return 1;
    const Data data(exif_data_new_from_data(bytes->data(), static_cast<unsigned int>(bytes->size())),
                    exif_data_unref);
    if (!data)
        return 1;
    if (const ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
        if (value >= 1 && value <= 8)
            return value;
    }
    return 1;
}

Dates dates(std::span<const std::uint8_t> block)
{
    const Data data = loadedAsStored(block);
    if (!data)
        return {};
    return {textOf(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL), textOf(data->ifd[EXIF_IFD_0], EXIF_TAG_DATE_TIME)};
}

namespace {

// Degrees from the three rationals of a GPS coordinate: degrees, minutes and seconds.
std::optional<double> degreesOf(ExifContent* content, ExifTag tag, ExifByteOrder order)
{
    const ExifEntry* entry = exif_content_get_entry(content, tag);
    constexpr unsigned rationalSize = 8;
    if (entry == nullptr || entry->format != EXIF_FORMAT_RATIONAL || entry->components != 3 ||
        entry->data == nullptr || entry->size < 3 * rationalSize)
        return std::nullopt;
    std::array<double, 3> parts{};
    for (unsigned index = 0; index < 3; ++index) {
        const ExifRational rational = exif_get_rational(entry->data + index * rationalSize, order);
        if (rational.denominator == 0)
            return std::nullopt;
        parts[index] = static_cast<double>(rational.numerator) / static_cast<double>(rational.denominator);
    }
    return parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
}

}  // namespace

std::optional<GPS> gps(std::span<const std::uint8_t> block)
{
    const Data data = loadedAsStored(block);
    if (!data)
        return std::nullopt;
    ExifContent* directory = data->ifd[EXIF_IFD_GPS];
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    const auto latitude = degreesOf(directory, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), order);
    const auto longitude = degreesOf(directory, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE), order);
    if (!latitude || !longitude)
        return std::nullopt;
    return GPS{*latitude, *longitude, textOf(directory, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF)),
               textOf(directory, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF))};
}

namespace {

// Reading and writing the numbers of a TIFF structure in its own byte order.
struct TiffOrder {
    bool little = true;

    [[nodiscard]] std::uint32_t read(std::span<const std::uint8_t> bytes, std::size_t at, int size) const
    {
        std::uint32_t value = 0;
        for (int index = 0; index < size; ++index) {
            const std::uint32_t byte = bytes[at + static_cast<std::size_t>(little ? size - 1 - index : index)];
            value = (value << 8) | byte;
        }
        return value;
    }

    void append(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) const
    {
        for (int index = 0; index < size; ++index) {
            const int shift = 8 * (little ? index : size - 1 - index);
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
};

// Bytes of one value of each TIFF field type (1 BYTE … 12 DOUBLE); 0 for a type the format does not know.
std::uint64_t typeSize(std::uint32_t type)
{
    constexpr std::array<std::uint8_t, 13> sizes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < sizes.size() ? sizes[type] : 0;
}

}  // namespace

std::vector<std::uint8_t> fromTiffGPSDirectory(std::span<const std::uint8_t> tiff, std::uint64_t offset)
{
    constexpr std::size_t entrySize = 12;
    constexpr std::uint32_t longType = 4;
    // libexif reads the first 64 KiB of a block and no further.
    constexpr std::size_t largestBlock = 0xFFF0;
    if (tiff.size() < 8 || (tiff[0] != tiff[1]) || (tiff[0] != 'I' && tiff[0] != 'M'))
        return {};
    const TiffOrder order{tiff[0] == 'I'};
    if (offset > tiff.size() || tiff.size() - offset < 2)
        return {};
    const auto directory = static_cast<std::size_t>(offset);
    const std::size_t count = order.read(tiff, directory, 2);
    if ((tiff.size() - directory - 2) / entrySize < count)
        return {};

    // Header, the first directory with its one entry, then the GPS directory and the values of its
    // entries. An entry whose values would not fit into the block is left out with the others.
    constexpr std::size_t gpsDirectory = 8 + 2 + entrySize + 4;
    struct Kept {
        std::size_t at;
        std::uint64_t valueSize;
    };
    std::vector<Kept> kept;
    std::uint64_t blockSize = gpsDirectory + 2 + 4;
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t at = directory + 2 + index * entrySize;
        const std::uint64_t size = typeSize(order.read(tiff, at + 2, 2)) * order.read(tiff, at + 4, 4);
        if (size == 0 || size > largestBlock)
            continue;
        const std::uint64_t added = entrySize + (size > 4 ? size + size % 2 : 0);
        if (blockSize + added > largestBlock)
            continue;
        if (size > 4) {
            const std::uint64_t valueAt = order.read(tiff, at + 8, 4);
            if (valueAt > tiff.size() || tiff.size() - valueAt < size)
                continue;
        }
        kept.push_back({at, size});
        blockSize += added;
    }
    const std::size_t valuesAt = gpsDirectory + 2 + kept.size() * entrySize + 4;

    std::vector<std::uint8_t> block{tiff[0], tiff[1]};
    order.append(block, 42, 2);
    order.append(block, 8, 4);
    order.append(block, 1, 2);
    order.append(block, 0x8825, 2);  // the GPS directory pointer
    order.append(block, longType, 2);
    order.append(block, 1, 4);
    order.append(block, static_cast<std::uint32_t>(gpsDirectory), 4);
    order.append(block, 0, 4);
    order.append(block, static_cast<std::uint32_t>(kept.size()), 2);
    std::vector<std::uint8_t> values;
    for (const Kept& entry : kept) {
        block.insert(block.end(), tiff.begin() + static_cast<std::ptrdiff_t>(entry.at),
                     tiff.begin() + static_cast<std::ptrdiff_t>(entry.at + 8));
        if (entry.valueSize <= 4) {
            block.insert(block.end(), tiff.begin() + static_cast<std::ptrdiff_t>(entry.at + 8),
                         tiff.begin() + static_cast<std::ptrdiff_t>(entry.at + 12));
            continue;
        }
        order.append(block, static_cast<std::uint32_t>(valuesAt + values.size()), 4);
        const auto valueAt = static_cast<std::ptrdiff_t>(order.read(tiff, entry.at + 8, 4));
        values.insert(values.end(), tiff.begin() + valueAt, tiff.begin() + valueAt + static_cast<std::ptrdiff_t>(entry.valueSize));
        if (values.size() % 2 == 1)
            values.push_back(0);  // values start on a word boundary
    }
    order.append(block, 0, 4);
    block.insert(block.end(), values.begin(), values.end());
    return block;
}

}  // namespace rirazovar::ExifBlock
