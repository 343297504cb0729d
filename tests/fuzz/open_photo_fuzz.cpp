// Feeds arbitrary bytes to the photo readers: every input must give an image or ImageFiles::ReadError,
// never a crash, a sanitizer report or an allocation beyond the decoders' bound.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/imaging/image_files.h"

namespace {

// One private scratch file per fuzzing process, rewritten for every input.
const std::filesystem::path& scratchFile()
{
    static const std::filesystem::path path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "open-photo-fuzz-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        return std::filesystem::path(folder) / "input.jpg";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const bool shown : {true, false}) {
        try {
            const auto image = shown ? rirazovar::ImageFiles::openPhoto(scratchFile())
                                     : rirazovar::ImageFiles::rawPixels(scratchFile());
            if (image.pixels().size() != static_cast<std::size_t>(image.width() * image.height() * image.bands()))
                std::abort();
        } catch (const rirazovar::ImageFiles::ReadError&) {
        }
    }
    return 0;
}
