#pragma once
// Raw DEFLATE (RFC 1951) by ISA-L's igzip, the one encoder of the large compressed data the engine
// writes: the print PNG's strips and the printer PDF's streams.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rirazovar::Deflate {

// igzip's effort, 0 (fastest) to 3; higher values count as 3.
inline constexpr int maxLevel = 3;

struct Options {
    int level = 1;
    // How far matches reach back, as a power of two (1…15); 0 for the whole window of 32 KiB.
    int reachBits = 0;
    // Closes the stream with its final block; otherwise the data end on a byte boundary, so that
    // another piece can follow them in the same stream.
    bool last = true;
};

// The input deflated into `out` after its first `reserve` bytes, which stay as they are; out's storage
// is reused and grows as the data need. Returns out resized to end with the last byte written. Throws
// std::runtime_error when the encoder fails.
[[nodiscard]] std::vector<std::uint8_t> raw(std::span<const std::uint8_t> input, Options options,
                                            std::size_t reserve = 0, std::vector<std::uint8_t> out = {});

}  // namespace rirazovar::Deflate
