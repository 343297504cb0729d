#pragma once
// Proof and CMYK table files made in memory: the header of the assets' format and entries from a
// function of the grid indices, for a given profile's bytes.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace rirazovar::testing {

using ProofEntry = std::function<std::array<std::uint16_t, 3>(std::int64_t ir, std::int64_t ig, std::int64_t ib)>;

// A whole table file of the given grid and channel count (entries of three values only).
[[nodiscard]] std::vector<std::uint8_t> proofTableBytes(std::span<const std::uint8_t> profile, std::uint32_t grid,
                                                        const ProofEntry& entry, std::uint32_t channels = 3);

using TableEntry = std::function<std::vector<std::uint16_t>(std::int64_t ir, std::int64_t ig, std::int64_t ib)>;

// A whole table file of the given grid and channel count whose nodes hold the values the entry gives
// (normally as many as the channels: the CMYK table's four).
[[nodiscard]] std::vector<std::uint8_t> lookupTableBytes(std::span<const std::uint8_t> profile, std::uint32_t grid,
                                                         std::uint32_t channels, const TableEntry& entry);

// The grid-2 table whose proof is the affine map c ↦ 0.5 + scale·(c − 0.5) per channel; trilinear
// interpolation reproduces such a map exactly. Scale 1 is the identity.
[[nodiscard]] std::vector<std::uint8_t> affineProofBytes(std::span<const std::uint8_t> profile, double scale = 1.0);

// Bytes that stand for a profile file in tests of the pairing.
[[nodiscard]] std::vector<std::uint8_t> stubProfile(char tag = 'p');

}  // namespace rirazovar::testing
