// Feeds arbitrary bytes to the header probe: every input must give facts or none, never a crash or a
// sanitizer report.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/imaging/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto facts = rirazovar::ImageHeader::probe(std::span<const std::uint8_t>(data, size));
    if (facts && facts->imageCount < 0)
        std::abort();
    return 0;
}
