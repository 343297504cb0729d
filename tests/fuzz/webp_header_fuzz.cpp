// Feeds arbitrary chunks to the header probe as a WebP: the bytes follow a RIFF header of the right
// size and the "WEBP" form type, so that every input is read as a WebP's chunks. Every input must give
// the facts of a WebP or none, never a crash or a sanitizer report.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/imaging/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto riffSize = static_cast<std::uint32_t>(size + 4);
    std::vector<std::uint8_t> file{'R', 'I', 'F', 'F'};
    for (int shift = 0; shift < 32; shift += 8)
        file.push_back(static_cast<std::uint8_t>(riffSize >> shift));
    file.insert(file.end(), {'W', 'E', 'B', 'P'});
    file.insert(file.end(), data, data + size);
    const auto facts = rirazovar::ImageHeader::probe(file);
    if (facts && (facts->type != rirazovar::ImageHeader::Type::webp || facts->imageCount < 1 || facts->width < 1 ||
                  facts->height < 1))
        std::abort();
    return 0;
}
