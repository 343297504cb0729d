#pragma once
// A whole file read into memory, for documents, tables and digests, or read in pieces through a
// ReadableFile; and the two steps every writer of a file descriptor shares: writing every byte, and the
// file system's error of a failed call.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rirazovar {

// A regular file opened for reading, closed when the value goes. Throws std::filesystem::filesystem_error
// when the file cannot be opened or measured, or is a folder (EISDIR) or anything else that is no regular
// file (EINVAL: a FIFO, a socket, a device), at once and without waiting for a writer.
class ReadableFile {
public:
    explicit ReadableFile(const std::filesystem::path& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Its size in bytes when it was opened.
    [[nodiscard]] std::int64_t size() const { return size_; }
    // Up to bytes.size() bytes from where the last read ended, again after a call the system interrupted
    // (EINTR); 0 at the end of the file. Throws std::filesystem::filesystem_error when the read fails.
    [[nodiscard]] std::size_t read(std::span<std::uint8_t> bytes);

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
    std::int64_t size_ = 0;
};

// Every byte of the regular file, read to its end (also when it grew since it was opened). Throws
// std::filesystem::filesystem_error when the file cannot be opened or read, or is no regular file.
[[nodiscard]] std::vector<std::uint8_t> fileContents(const std::filesystem::path& path);

// Every byte of the regular file when it holds at most maxBytes; absent when it holds more, by its size
// or by what the reads find (a file that grew since it was measured). Never reads more than maxBytes + 1
// bytes, so the memory a file from outside can claim stays bounded. Throws as fileContents does.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> fileContentsUpTo(const std::filesystem::path& path,
                                                                        std::int64_t maxBytes);

// Writes every byte to the descriptor, again after a call the system interrupted (EINTR). 0 once all
// are written, else the errno of the write that failed; the descriptor stays open either way.
[[nodiscard]] int writeAll(int descriptor, std::span<const std::uint8_t> bytes);

// The error of a failed system call on the path, with its errno.
[[nodiscard]] std::filesystem::filesystem_error fileSystemError(const std::string& what,
                                                                const std::filesystem::path& path, int error);

}  // namespace rirazovar
