// Feeds arbitrary bytes to the expansion of a zip archive the user adds: every input must unpack only
// files inside the expansion's own folder, within the limits, and never crash, hang or leave a
// sanitizer report. The limits are small, so that no input costs much.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "engine/selection/uploads.h"

namespace {

// One private scratch folder per process, which is also the user's cache folder, so that the private
// temporary folder of the unpacking lies inside it.
const std::filesystem::path& scratch()
{
    static const std::filesystem::path path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "zip-upload-fuzz-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
        return std::filesystem::path(folder);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path archive = scratch() / "added.zip";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const rirazovar::Uploads::UnpackLimits limits{1 << 20, 8 << 20, 64, 64, 8};
    const auto expansion = rirazovar::Uploads::expand(std::span(&archive, 1), true, limits);
    if (!expansion.temporary || expansion.files.size() > limits.files)
        std::abort();
    const std::string inside = std::filesystem::canonical(*expansion.temporary).string() + "/";
    for (const auto& file : expansion.files)
        if (!std::filesystem::weakly_canonical(file).string().starts_with(inside) ||
            std::filesystem::symlink_status(file).type() != std::filesystem::file_type::regular)
            std::abort();
    std::filesystem::remove_all(*expansion.temporary);
    return 0;
}
