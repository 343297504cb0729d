// Feeds arbitrary bytes to the opening of a friend's drop file: the first 16 bytes are the file id, the
// rest the file, opened for the link of the golden drop files beside the sharing tests (so that their
// seeds authenticate). Every input must end in a header and content or in a Failure, never in a crash,
// a read out of bounds or a sanitizer report; what opens must agree with itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "engine/sharing/drop_format.h"
#include "engine/sharing/link_key.h"

namespace {

using namespace rirazovar;

const LinkKey& linkKey()
{
    static const LinkKey key = [] {
        const std::uint8_t raw[32] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5e, 0xed, 0x0f, 0xa1, 0x1d,
                                      0x80, 0xf5, 0xc0, 0xff, 0xee, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab,
                                      0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
        const auto made = LinkKey::fromRaw(raw);
        if (!made)
            std::abort();
        return *made;
    }();
    return key;
}

constexpr DropFormat::Id dropID = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,
                                   0x48, 0x49, 0x4a, 0x4b, 0x4c, 0x4d, 0x4e, 0x4f};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 16)
        return 0;
    DropFormat::Id fileID{};
    std::copy_n(data, 16, fileID.begin());
    const std::span<const std::uint8_t> file(data + 16, size - 16);

    std::optional<DropFormat::OpenedHeader> opened;
    try {
        opened = DropFormat::header(file, dropID, fileID, linkKey());
    } catch (const DropFormat::Failure&) {
    }
    if (opened && opened->prefixLength <= 65536) {
        const auto prefix = DropFormat::header(file.first(std::min<std::size_t>(file.size(), 65536)), dropID, fileID,
                                               linkKey());
        if (!(prefix.header == opened->header) || prefix.prefixLength != opened->prefixLength)
            std::abort();
    }
    try {
        const auto decrypted = DropFormat::decrypt(file, dropID, fileID, linkKey());
        if (!opened || static_cast<std::int64_t>(decrypted.content.size()) != decrypted.header.size ||
            static_cast<std::int64_t>(file.size()) != DropFormat::fileLength(*opened))
            std::abort();
    } catch (const DropFormat::Failure&) {
    }
    return 0;
}
