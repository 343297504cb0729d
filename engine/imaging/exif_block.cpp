#include "engine/imaging/exif_block.h"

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
    const auto bytes = withHeader(block);
    if (!bytes)
        return {};
    const Data data(exif_data_new(), exif_data_unref);
    if (!data)
        return {};
    // Held strictly to the EXIF standard, libexif would add the entries it requires, dates among them,
    // with the current time.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), bytes->data(), static_cast<unsigned int>(bytes->size()));
    return {textOf(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL), textOf(data->ifd[EXIF_IFD_0], EXIF_TAG_DATE_TIME)};
}

}  // namespace rirazovar::ExifBlock
