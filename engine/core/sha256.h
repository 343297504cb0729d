#pragma once
// SHA-256 digests as 64 lower-case hexadecimal digits, the form every stored or sent hash takes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace rirazovar {

// The digest of exactly these bytes.
[[nodiscard]] std::string sha256Hex(std::span<const std::uint8_t> bytes);
// The digest of the text's UTF-8 bytes, without terminator.
[[nodiscard]] std::string sha256Hex(std::string_view text);

// A file's digest and the number of bytes it was taken over.
struct FileDigest {
    std::string hex;
    std::int64_t bytes = 0;
};

// The digest of a file's bytes, read to its end in pieces, so the file is never held whole. Throws
// std::filesystem::filesystem_error as fileContents does (a folder among the files it cannot read).
[[nodiscard]] FileDigest sha256OfFile(const std::filesystem::path& path);

// The digest of bytes that arrive in pieces (a file being copied), without holding them: each piece is
// fed as it comes, and the digest is taken once at the end.
class SHA256Streaming {
public:
    SHA256Streaming();
    ~SHA256Streaming();
    SHA256Streaming(const SHA256Streaming&) = delete;
    SHA256Streaming& operator=(const SHA256Streaming&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    // The digest of every byte fed so far, as sha256Hex gives it; nothing may be fed afterwards.
    [[nodiscard]] std::string finalHex();

private:
    struct Hasher;
    std::unique_ptr<Hasher> hasher_;
};

}  // namespace rirazovar
