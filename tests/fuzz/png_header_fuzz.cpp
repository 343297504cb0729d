// Feeds arbitrary chunks to the header probe as a PNG: the bytes follow the PNG signature, so that
// every input is read as a PNG's chunks. Every input must give the facts of a PNG or none, never a
// crash, a sanitizer report or an allocation of a length that a chunk merely declares.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/imaging/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.insert(file.end(), data, data + size);
    const auto facts = rirazovar::ImageHeader::probe(file);
    if (facts && (facts->type != rirazovar::ImageHeader::Type::png || facts->imageCount != 1 || facts->width < 1 ||
                  facts->height < 1))
        std::abort();
    return 0;
}
