#include "engine/imaging/png_memory_reading.h"

#include <cstring>
#include <string_view>

namespace rirazovar {

PngMemoryReading::PngMemoryReading(std::span<const std::uint8_t> bytes)
    : bytes_(bytes), png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &fail, &warn))
{
    if (png_ == nullptr)
        return;
    info_ = png_create_info_struct(png_);
    png_set_read_fn(png_, this, &read);
    png_set_chunk_malloc_max(png_, chunkLimit);
}

PngMemoryReading::~PngMemoryReading()
{
    png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
}

void PngMemoryReading::read(png_structp png, png_bytep data, std::size_t length)
{
    auto* reading = static_cast<PngMemoryReading*>(png_get_io_ptr(png));
    if (length > reading->bytes_.size() - reading->offset_)
        png_error(png, "truncated");
    std::memcpy(data, reading->bytes_.data() + reading->offset_, length);
    reading->offset_ += length;
}

void PngMemoryReading::fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngMemoryReading::warn(png_structp png, png_const_charp message)
{
    // A chunk longer than the chunk limit is only a warning to libpng, which then reserves room for
    // the whole declared length all the same: such a chunk ends the reading instead.
    if (std::string_view(message).ends_with("chunk data is too large"))
        png_error(png, message);
}

}  // namespace rirazovar
