#include "engine/imaging/press_table.h"

#include <algorithm>
#include <array>

#include "engine/core/localization.h"
#include "engine/core/sha256.h"

namespace rirazovar {

namespace {

constexpr std::size_t headerBytes = 48;
constexpr std::array<std::uint8_t, 8> magic{'R', 'U', 'D', 'O', 'D', '1', 0, 0};

std::uint32_t littleEndian32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::string hexText(std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

}  // namespace

EngineError PressTable::profileError()
{
    return EngineError(localized("The required ISO Coated v2 (ECI) CMYK profile is missing or incorrect."));
}

PressTable PressTable::read(std::span<const std::uint8_t> profileData, std::span<const std::uint8_t> tableData,
                            std::uint32_t channels)
{
    if (tableData.size() < headerBytes || !std::equal(magic.begin(), magic.end(), tableData.begin()))
        throw profileError();
    if (littleEndian32(tableData, 12) != channels)
        throw profileError();
    const std::uint64_t grid = littleEndian32(tableData, 8);
    if (grid < 2 || grid > 256)
        throw profileError();
    const std::uint64_t count = grid * grid * grid * channels;
    if (tableData.size() != headerBytes + count * 2)
        throw profileError();
    if (hexText(tableData.subspan(16, 32)) != sha256Hex(profileData))
        throw profileError();

    PressTable table;
    table.grid = static_cast<std::int64_t>(grid);
    table.values.resize(count);
    const std::uint8_t* in = tableData.data() + headerBytes;
    for (std::size_t i = 0; i < count; ++i)
        table.values[i] = static_cast<std::uint16_t>(in[2 * i] | in[2 * i + 1] << 8);
    return table;
}

}  // namespace rirazovar
