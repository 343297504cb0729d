#include "engine/imaging/tiff_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace rirazovar::TiffMemory {

namespace {

tmsize_t readBytes(thandle_t handle, void* data, tmsize_t size)
{
    auto* source = static_cast<Source*>(handle);
    // Past the end is end of file, never an error: the library adds a failed read's -1 to its
    // buffer position before clearing the rest.
    if (size <= 0 || source->offset >= source->bytes.size())
        return 0;
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(size), source->bytes.size() - source->offset);
    std::memcpy(data, source->bytes.data() + source->offset, count);
    source->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeBytes(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t seek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<Source*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source->offset;
    else if (whence == SEEK_END)
        base = source->bytes.size();
    if (offset > std::numeric_limits<toff_t>::max() - base)
        return static_cast<toff_t>(-1);
    source->offset = base + offset;
    return source->offset;
}

int close(thandle_t)
{
    return 0;
}

toff_t size(thandle_t handle)
{
    return static_cast<Source*>(handle)->bytes.size();
}

}  // namespace

File open(Source& source)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    return File(TIFFClientOpen("image", "rm", &source, readBytes, writeBytes, seek, close, size, nullptr, nullptr),
                TIFFClose);
}

}  // namespace rirazovar::TiffMemory
