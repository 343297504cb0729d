#pragma once
// The lookup tables computed beforehand for the press profile and kept beside it: sRGB on a regular
// grid to the values of one colour per node, each file tied to the exact bytes of its profile by the
// profile's SHA-256. Every reader of such a file checks it here.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/engine_error.h"

namespace rirazovar {

struct PressTable {
    // Nodes per axis, 2…256; grid coordinate k stands for the 8-bit value k·255/(grid − 1).
    std::int64_t grid = 0;
    // grid³ nodes of `channels` values each (0…65535); red is the slowest axis, blue the fastest.
    std::vector<std::uint16_t> values;

    // The file: "RUDOD1" and two zero bytes, the grid and the channel count (32-bit little-endian),
    // the profile's SHA-256, then the nodes' values as 16-bit little-endian numbers, and nothing more.
    // Throws profileError() when any of this does not hold for the expected channel count and profile.
    [[nodiscard]] static PressTable read(std::span<const std::uint8_t> profileData,
                                         std::span<const std::uint8_t> tableData, std::uint32_t channels);

    // The one message of a press profile or table that is missing or does not fit.
    [[nodiscard]] static EngineError profileError();
};

}  // namespace rirazovar
