#include "engine/selection/byte_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace rirazovar {

FileByteReader::~FileByteReader()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void FileByteReader::open()
{
    if (descriptor_ >= 0)
        return;
    descriptor_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0)
        throw std::filesystem::filesystem_error("cannot open", path_, std::error_code(errno, std::generic_category()));
}

std::size_t FileByteReader::read(std::span<std::uint8_t> buffer)
{
    open();
    while (true) {
        const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throw std::filesystem::filesystem_error("cannot read", path_, std::error_code(errno, std::generic_category()));
    }
}

}  // namespace rirazovar
