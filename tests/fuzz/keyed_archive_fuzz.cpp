// Keyed archives come from the user's Photos database; whatever their bytes, decoding ends in a value
// or one of the decoder's errors, and the place and saliency readers never fail.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/photos/keyed_archive.h"
#include "engine/photos/photos_library.h"
#include "engine/photos/placemark.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        (void)rirazovar::KeyedArchive::decode(bytes);
    } catch (const rirazovar::KeyedArchive::DecodeError&) {
    } catch (const rirazovar::KeyedArchive::PropertyListError&) {
    }
    (void)rirazovar::Placemark::fromArchive(bytes);
    (void)rirazovar::PhotosLibrary::saliencyBoxes(bytes);
    return 0;
}
