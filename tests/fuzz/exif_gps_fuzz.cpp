// Feeds arbitrary bytes to the GPS reading of uploads: as an EXIF block, as an image file whose block the
// finder takes out, and as a TIFF whose GPS directory is moved into a block (at the offset where a TIFF
// header names its first directory). Every input must give a position or none, never a crash or a
// sanitizer report.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "engine/imaging/exif_block.h"
#include "engine/imaging/image_header.h"

namespace {

void check(const std::optional<rirazovar::ExifBlock::GPS>& position)
{
    // Sums of non-negative quotients: never negative, though they may be huge.
    if (position && (std::isnan(position->latitude) || position->latitude < 0 || position->longitude < 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace rirazovar;
    const std::span<const std::uint8_t> bytes(data, size);
    check(ExifBlock::gps(bytes));
    check(ExifBlock::gps(ImageHeader::exifBlock(bytes)));
    if (size >= 8) {
        // Where a little-endian TIFF names its first directory.
        const std::uint64_t offset = std::uint64_t{data[4]} | std::uint64_t{data[5]} << 8 | std::uint64_t{data[6]} << 16 |
                                     std::uint64_t{data[7]} << 24;
        const auto block = ExifBlock::fromTiffGPSDirectory(bytes, offset);
        if (block.size() > 0xFFF0)
            std::abort();
        check(ExifBlock::gps(block));
    }
    return 0;
}
