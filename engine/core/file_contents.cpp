#include "engine/core/file_contents.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rirazovar {

std::vector<std::uint8_t> fileContents(const std::filesystem::path& path)
{
    const auto failure = [&path](const char* what, int error) { return fileSystemError(what, path, error); };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw failure("cannot open the file", errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw failure("cannot read the file", errno);
    if (S_ISDIR(status.st_mode))
        throw failure("cannot read the file", EISDIR);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)));
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(done + 65536);  // a file that grew since it was measured is read to its end
        const ssize_t count = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw failure("cannot read the file", errno);
        if (count == 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    bytes.resize(done);
    return bytes;
}

int writeAll(int descriptor, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return 0;
}

std::filesystem::filesystem_error fileSystemError(const std::string& what, const std::filesystem::path& path, int error)
{
    return {what, path, std::error_code(error, std::generic_category())};
}

}  // namespace rirazovar
