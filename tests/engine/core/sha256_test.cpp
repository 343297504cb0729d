#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/sha256.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

TEST(SHA256, TextDigestsOfKnownVectors)
{
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"Caf\u00e9 \u2665", "b88d446289dd500efe36b05fe158343d2d97cce7ca5eb15becbb44a2bc1c1a3a"},  // UTF-8 bytes
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sha256Hex(std::string_view(c.text)), c.digest) << c.text.substr(0, 20);
}

TEST(SHA256, ByteDigestsKeepZeroBytesAndLeadingZeroDigits)
{
    const std::vector<std::uint8_t> bytes{0x00, 0x01, 0x02, 0xff};
    // Bytes below 16 in the digest ("0e", "02", "03") keep their leading zero.
    EXPECT_EQ(sha256Hex(bytes), "3d1f57c984978ef98a18378c8166c1cb8ede02c03eeb6aee7e2f121dfeee3e56");
    EXPECT_EQ(sha256Hex(std::vector<std::uint8_t>{}), sha256Hex(std::string_view()));
}

TEST(SHA256Streaming, PiecesOfAnySizeGiveTheDigestOfTheWhole)
{
    std::vector<std::uint8_t> bytes(300'001);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{64}, std::size_t{1000}, bytes.size()}) {
        SHA256Streaming streaming;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            streaming.update(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        EXPECT_EQ(streaming.finalHex(), sha256Hex(bytes)) << "pieces of " << piece;
    }
    SHA256Streaming nothing;
    EXPECT_EQ(nothing.finalHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(SHA256, FilesAreDigestedInPiecesWithTheirByteCount)
{
    testing::TemporaryFolder folder;
    // Across the reading buffer's size, so that the pieces are joined right.
    std::vector<std::uint8_t> bytes((std::size_t{1} << 20) * 2 + 12345);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 4099);
    for (const std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{1} << 20, bytes.size()}) {
        const auto path = folder / ("file-" + std::to_string(size));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(size));
        const FileDigest digest = sha256OfFile(path);
        EXPECT_EQ(digest.hex, sha256Hex(std::span(bytes).first(size))) << size << " bytes";
        EXPECT_EQ(digest.bytes, static_cast<std::int64_t>(size));
    }
    EXPECT_THROW((void)sha256OfFile(folder / "missing"), std::filesystem::filesystem_error);
    EXPECT_THROW((void)sha256OfFile(folder.path()), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace rirazovar
