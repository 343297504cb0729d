#include "tests/support/proof_tables.h"

#include <cmath>
#include <string>

#include "engine/core/sha256.h"

namespace rirazovar::testing {

std::vector<std::uint8_t> lookupTableBytes(std::span<const std::uint8_t> profile, std::uint32_t grid,
                                           std::uint32_t channels, const TableEntry& entry)
{
    std::vector<std::uint8_t> bytes{'R', 'U', 'D', 'O', 'D', '1', 0, 0};
    const auto put32 = [&](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    put32(grid);
    put32(channels);
    const std::string digest = sha256Hex(profile);
    for (std::size_t i = 0; i < digest.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digest.substr(i, 2), nullptr, 16)));
    const std::int64_t n = grid;
    bytes.reserve(bytes.size() + static_cast<std::size_t>(n * n * n) * channels * 2);
    for (std::int64_t r = 0; r < n; ++r)
        for (std::int64_t g = 0; g < n; ++g)
            for (std::int64_t b = 0; b < n; ++b)
                for (const auto value : entry(r, g, b)) {
                    bytes.push_back(static_cast<std::uint8_t>(value & 255));
                    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
                }
    return bytes;
}

std::vector<std::uint8_t> proofTableBytes(std::span<const std::uint8_t> profile, std::uint32_t grid,
                                          const ProofEntry& entry, std::uint32_t channels)
{
    return lookupTableBytes(profile, grid, channels, [&](std::int64_t r, std::int64_t g, std::int64_t b) {
        const auto values = entry(r, g, b);
        return std::vector<std::uint16_t>(values.begin(), values.end());
    });
}

std::vector<std::uint8_t> affineProofBytes(std::span<const std::uint8_t> profile, double scale)
{
    const auto value = [scale](std::int64_t index) {
        return static_cast<std::uint16_t>(std::lround((0.5 + scale * (static_cast<double>(index) - 0.5)) * 65535));
    };
    return proofTableBytes(profile, 2, [&](std::int64_t r, std::int64_t g, std::int64_t b) {
        return std::array<std::uint16_t, 3>{value(r), value(g), value(b)};
    });
}

std::vector<std::uint8_t> stubProfile(char tag)
{
    return {'p', 'r', 'o', 'f', 'i', 'l', 'e', static_cast<std::uint8_t>(tag)};
}

}  // namespace rirazovar::testing
