#include "engine/core/file_contents.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rirazovar {

ReadableFile::ReadableFile(const std::filesystem::path& path)
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come; a regular file
    // reads the same either way.
    : path_(path), descriptor_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
{
    if (descriptor_ < 0)
        throw fileSystemError("cannot open the file", path_, errno);
    struct stat status {};
    int error = 0;
    if (::fstat(descriptor_, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;  // a FIFO, socket or device: no file with contents of its own
    if (error != 0) {
        ::close(descriptor_);
        throw fileSystemError("cannot read the file", path_, error);
    }
    size_ = std::max<std::int64_t>(status.st_size, 0);
}

ReadableFile::~ReadableFile()
{
    ::close(descriptor_);
}

std::size_t ReadableFile::read(std::span<std::uint8_t> bytes)
{
    for (;;) {
        const ssize_t count = ::read(descriptor_, bytes.data(), bytes.size());
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throw fileSystemError("cannot read the file", path_, errno);
    }
}

namespace {

// The bytes from where the file stands to its end; absent once more than limit bytes are found.
std::optional<std::vector<std::uint8_t>> readToEnd(ReadableFile& file, std::optional<std::int64_t> limit)
{
    if (limit && file.size() > *limit)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // A file that grew since it was measured is read to its end, or to one byte past the limit.
            std::size_t more = 65536;
            if (limit)
                more = std::min<std::size_t>(more, static_cast<std::size_t>(*limit) + 1 - done);
            bytes.resize(done + more);
        }
        const std::size_t count = file.read(std::span(bytes).subspan(done));
        if (count == 0)
            break;
        done += count;
        if (limit && done > static_cast<std::size_t>(*limit))
            return std::nullopt;
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> fileContents(const std::filesystem::path& path)
{
    ReadableFile file(path);
    return *readToEnd(file, std::nullopt);
}

std::optional<std::vector<std::uint8_t>> fileContentsUpTo(const std::filesystem::path& path, std::int64_t maxBytes)
{
    ReadableFile file(path);
    return readToEnd(file, std::max<std::int64_t>(maxBytes, 0));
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
