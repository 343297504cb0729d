#pragma once
// Bytes that arrive in pieces: the file a user hands to an import, read once from its start.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace rirazovar {

class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Reads up to buffer.size() bytes into the buffer and gives their count: 0 only at the end (or
    // for an empty buffer). Throws when the bytes cannot be read.
    virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
};

// The bytes of a file. It is opened at the first read, so a caller that refuses the file before
// reading touches nothing, and closed with the reader.
class FileByteReader final : public ByteReader {
public:
    explicit FileByteReader(std::filesystem::path path) : path_(std::move(path)) {}
    ~FileByteReader() override;
    FileByteReader(const FileByteReader&) = delete;
    FileByteReader& operator=(const FileByteReader&) = delete;

    // Opens the file now, unless it is open: a caller that must know the file can be read before it
    // hands the reader on. Throws std::filesystem::filesystem_error when it cannot be opened.
    void open();
    // Throws std::filesystem::filesystem_error when the file cannot be opened or read.
    std::size_t read(std::span<std::uint8_t> buffer) override;

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
};

}  // namespace rirazovar
