#pragma once
// Drop files as a friend's upload page writes them, made here on OpenSSL apart from the reader under
// test, with a switch for every damage a reader must tell apart.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::testing {

using DropId = std::array<std::uint8_t, 16>;

struct DropFileRecipe {
    std::vector<std::uint8_t> linkPublicKey;  // the link's uncompressed point, 65 bytes
    DropId dropID{};
    DropId fileID{};

    // The header record.
    std::string name = "IMG_0001.HEIC";
    std::string type = "image/heic";
    std::int64_t modified = 1714566605250;
    std::optional<std::string> sender = "Anna";
    std::optional<std::string> message;
    std::int64_t chunkSize = 4194304;
    // The content key; a random one when absent.
    std::optional<std::array<std::uint8_t, 32>> contentKey;

    // Damage.
    // Changes the record before it is encrypted: members left out, of other types or out of range.
    std::function<void(JSON& record)> editRecord;
    // Encrypted in place of the record (empty: L is 93).
    std::optional<std::string> recordText;
    // Written as L in place of the header block's true length.
    std::optional<std::uint32_t> headerLength;
    // The content cut into chunks of this size, whatever the record says.
    std::optional<std::int64_t> writtenChunkSize;
    // One byte flipped in chunk i: in its ciphertext, or in its tag.
    std::optional<std::int64_t> alteredChunk;
    bool alterTag = false;
    // Two chunks stored in each other's place.
    std::optional<std::pair<std::int64_t, std::int64_t>> swappedChunks;
    // Bytes written after the last chunk.
    std::size_t appendedBytes = 0;
};

// Bytes of a test content: a pattern that differs from chunk to chunk, so a chunk in the wrong place
// shows.
[[nodiscard]] std::uint8_t contentByte(std::int64_t index);
[[nodiscard]] std::vector<std::uint8_t> patternContent(std::int64_t size);

// The whole drop file of the content.
[[nodiscard]] std::vector<std::uint8_t> dropFile(const DropFileRecipe& recipe, std::span<const std::uint8_t> content);
// The drop file of `size` bytes of patternContent, written to disk chunk by chunk, for files too large
// to hold.
void writeDropFile(const std::filesystem::path& path, const DropFileRecipe& recipe, std::int64_t size);

// The text of an id: base64url without padding.
[[nodiscard]] std::string idText(const DropId& id);
// A new random id.
[[nodiscard]] DropId randomId();

}  // namespace rirazovar::testing
