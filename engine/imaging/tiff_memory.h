#pragma once
// libtiff reading a file that lies in memory, for the decoder and the header probe. Internal to this
// folder.
#include <cstdint>
#include <memory>
#include <span>

#include <tiffio.h>

namespace rirazovar::TiffMemory {

// The bytes and the reading position; must outlive the file opened on it.
struct Source {
    std::span<const std::uint8_t> bytes;
    toff_t offset = 0;
};

using File = std::unique_ptr<TIFF, void (*)(TIFF*)>;

// The file opened for reading, its first directory read; null when libtiff refuses the header. The
// library's own error and warning reports are switched off for the whole process: failures reach the
// callers as return values.
[[nodiscard]] File open(Source& source);

}  // namespace rirazovar::TiffMemory
