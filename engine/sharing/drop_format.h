#pragma once
// The drop file: one photo or video a friend uploaded through an upload link, encrypted by the upload
// page for the link's public key, so that the drops service holds only ciphertext and only this
// computer, holding the link's private key, opens it.
//
// Layout (integers big-endian): "QDROP1", the header block's length L (4 bytes, at least 93), the
// header block, then the content in chunks. The header block is the writer's own P-256 public key for
// this file (65 bytes, uncompressed), a 12-byte nonce, the header record (UTF-8 JSON) encrypted with
// AES-256-GCM and its 16-byte tag. Its key comes from ECDH of the link's key and the writer's key,
// through HKDF-SHA-256 (salt: the drop id, info: hkdfInfo); its associated data are the magic, the
// drop id and the file id, so a header opens only for the drop and the file it was written for.
// The content of `size` bytes is cut into max(1, ⌈size ÷ chunk size⌉) chunks, each stored as its
// ciphertext and its 16-byte tag under the record's content key, with the nonce 0⁴ ‖ i (8 bytes) and
// the associated data file id ‖ i (8 bytes) ‖ 1 for the last chunk, 0 for the others. A whole file is
// exactly 10 + L + size + 16 × chunks bytes long.
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sharing/link_key.h"

namespace rirazovar::DropFormat {

inline constexpr std::string_view magic = "QDROP1";
// Names the header key of the format's version 1; the upload page uses the same label.
inline constexpr std::string_view hkdfInfo = "rirazovar-drop-header-v1";
// What a writer uses unless it has a reason not to; readers take any chunk size within the limits.
inline constexpr std::int64_t defaultChunkSize = 4194304;
inline constexpr std::int64_t smallestChunkSize = 16;
inline constexpr std::int64_t largestChunkSize = 16777216;
inline constexpr std::int64_t largestSize = 2147483648;
// A header must lie within a file's first bytes, so that a file can be judged before it is downloaded.
inline constexpr std::int64_t prefixLimit = 65536;

// A drop or file id: 16 random bytes, written as 22 characters of base64url.
using Id = std::array<std::uint8_t, 16>;

// The decrypted header record of one file.
struct Header {
    std::string name;                    // as the sender's device named the file; any text, also empty
    std::string type;                    // the media type the sender's browser gave; "" when unknown
    std::int64_t size = 0;               // plain content length, 0 … 2 GiB
    std::int64_t modified = 0;           // milliseconds since 1970-01-01 UTC; 0 when unknown
    std::optional<std::string> sender;   // the name the friend typed
    std::optional<std::string> message;  // the friend's message
    std::vector<std::uint8_t> contentKey;  // 32 bytes
    std::int64_t chunkSize = 0;

    friend bool operator==(const Header&, const Header&) = default;
};

// Why a file did not open. No text for the user: callers word it themselves.
class Failure : public std::exception {
public:
    enum class Kind {
        badChunk,      // the chunk `chunk` (from 0) was short or did not authenticate
        notADropFile,  // shorter than 10 bytes, or not starting with the magic
        badHeader,     // the header block is short, does not open, or its record is unacceptable
        sizeMismatch,  // the file's length, or the plain length written, disagrees with the header
        trailingBytes  // bytes follow the last chunk (a file that grew while it was read)
    };

    explicit Failure(Kind kind, std::int64_t chunk = 0) : kind(kind), chunk(chunk) {}

    Kind kind;
    std::int64_t chunk;  // for badChunk; 0 otherwise

    // The kind's name, for a developer; never shown.
    [[nodiscard]] const char* what() const noexcept override;

    friend bool operator==(const Failure& a, const Failure& b) { return a.kind == b.kind && a.chunk == b.chunk; }
};

// The 16 bytes of an id: base64urlDecode of the text, when it gives exactly 16 bytes.
[[nodiscard]] std::optional<Id> idBytes(std::string_view text);
// Base64url text with or without its padding ("-" and "_" for "+" and "/"); standard Base64 text,
// padded or not, decodes too. Absent for text that does not decode.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64urlDecode(std::string_view text);
// Base64url without padding.
[[nodiscard]] std::string base64url(std::span<const std::uint8_t> bytes);

struct OpenedHeader {
    Header header;
    std::int64_t prefixLength = 0;  // 10 + L: where the first chunk starts
};

// The length of the whole file the header opened from: 10 + L + size + 16 × chunks, with one chunk
// at least, also for an empty content.
[[nodiscard]] std::int64_t fileLength(const OpenedHeader& opened);

// Reads and authenticates the header from a file's first bytes (10 + L of them suffice). Throws
// Failure.
[[nodiscard]] OpenedHeader header(std::span<const std::uint8_t> data, const Id& dropID, const Id& fileID,
                                  const LinkKey& privateKey);

struct Decrypted {
    Header header;
    std::vector<std::uint8_t> content;
};

// Opens a whole file held in memory. Throws Failure; nothing of the content is given out then.
[[nodiscard]] Decrypted decrypt(std::span<const std::uint8_t> data, const Id& dropID, const Id& fileID,
                                const LinkKey& privateKey);

// Decrypts the file at `source` into `destination`, chunk by chunk: at most one chunk and the first
// 64 KiB are held in memory, whatever the file's size. The plain bytes go into the hidden sibling
// "." + name + ".partial" (mode 0600), which takes the destination's name, replacing any file there,
// only once it is whole; on a failure it is removed and the destination is left as it was. The source
// stays. Throws Failure, or std::filesystem::filesystem_error when a file cannot be read or written.
// Two calls with the same destination must not run at once.
Header decryptFile(const std::filesystem::path& source, const std::filesystem::path& destination, const Id& dropID,
                   const Id& fileID, const LinkKey& privateKey);

}  // namespace rirazovar::DropFormat
