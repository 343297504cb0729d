#include "engine/core/file_stamp.h"

#include <sys/stat.h>

namespace rirazovar {

std::optional<FileStamp> fileStamp(const std::filesystem::path& path) noexcept
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(status.st_size),
                     static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                         static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

}  // namespace rirazovar
