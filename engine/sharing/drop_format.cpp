#include "engine/sharing/drop_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include "engine/core/base64.h"
#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"

namespace rirazovar::DropFormat {

namespace {

constexpr std::size_t lengthFieldEnd = 10;  // the magic and L
constexpr std::size_t pointBytes = 65;
constexpr std::size_t nonceBytes = 12;
constexpr std::size_t tagBytes = 16;
constexpr std::size_t keyBytes = 32;
constexpr std::uint32_t smallestHeaderLength = pointBytes + nonceBytes + tagBytes;

using Key = std::array<std::uint8_t, keyBytes>;
using Nonce = std::array<std::uint8_t, nonceBytes>;

// Overwrites a secret when it goes.
template <std::size_t count>
struct Secret {
    std::array<std::uint8_t, count> bytes{};
    Secret() = default;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

void writeBigEndian64(std::uint64_t value, std::uint8_t* out)
{
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

// The header key: HKDF-SHA-256 of the shared secret, salted with the drop id.
bool deriveHeaderKey(std::span<const std::uint8_t> secret, const Id& dropID, Key& key)
{
    static EVP_KDF* const hkdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (hkdf == nullptr)
        return false;
    const std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(EVP_KDF_CTX_new(hkdf), &EVP_KDF_CTX_free);
    if (!context)
        return false;
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(secret.data()), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(dropID.data()), dropID.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(hkdfInfo.data()), hkdfInfo.size()),
        OSSL_PARAM_construct_end()};
    return EVP_KDF_derive(context.get(), key.data(), key.size(), parameters) == 1;
}

// AES-256-GCM under one key, opening sealed texts in place.
class Opener {
public:
    explicit Opener(std::span<const std::uint8_t> key) : context_(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free)
    {
        if (!context_ || key.size() != keyBytes ||
            EVP_DecryptInit_ex(context_.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr) != 1)
            throw std::runtime_error("AES-256-GCM is not available");
    }

    // Decrypts the text in place; false when it does not authenticate (the text is garbage then).
    bool open(const Nonce& nonce, std::span<const std::uint8_t> associated, std::span<std::uint8_t> text,
              std::span<const std::uint8_t> tag)
    {
        EVP_CIPHER_CTX* context = context_.get();
        int length = 0;
        if (EVP_DecryptInit_ex(context, nullptr, nullptr, nullptr, nonce.data()) != 1 ||
            EVP_DecryptUpdate(context, nullptr, &length, associated.data(), static_cast<int>(associated.size())) != 1)
            return false;
        // In pieces that an int can count.
        constexpr std::size_t piece = std::size_t{1} << 30;
        for (std::size_t done = 0; done < text.size(); done += piece) {
            const int count = static_cast<int>(std::min(piece, text.size() - done));
            if (EVP_DecryptUpdate(context, text.data() + done, &length, text.data() + done, count) != 1)
                return false;
        }
        return EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagBytes),
                                   const_cast<std::uint8_t*>(tag.data())) == 1 &&
               EVP_DecryptFinal_ex(context, nullptr, &length) == 1;
    }

private:
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context_;
};

Header readRecord(std::span<const std::uint8_t> text)
{
    const Failure bad(Failure::Kind::badHeader);
    JSON record;
    try {
        record = JSON::parse(text);
    } catch (const JSONParseError&) {
        throw bad;
    }
    Header header;
    const auto name = stringMember(record, "name");
    if (!name)
        throw bad;
    header.name = *name;
    const auto size = integerMember(record, "size");
    if (!size)
        throw bad;
    header.size = *size;
    const auto keyText = stringMember(record, "content_key");
    auto key = keyText ? Base64::decoded(*keyText) : std::nullopt;
    if (!key || key->size() != keyBytes)
        throw bad;
    header.contentKey = std::move(*key);
    const auto chunkSize = integerMember(record, "chunk_size");
    if (!chunkSize)
        throw bad;
    header.chunkSize = *chunkSize;
    if (header.size < 0 || header.size > largestSize || header.chunkSize < smallestChunkSize ||
        header.chunkSize > largestChunkSize)
        throw bad;
    header.type = stringMember(record, "type").value_or("");
    header.modified = integerMember(record, "modified").value_or(0);
    header.sender = stringMember(record, "sender");
    header.message = stringMember(record, "message");
    return header;
}

std::int64_t chunkCount(const Header& header)
{
    return std::max<std::int64_t>(1, (header.size + header.chunkSize - 1) / header.chunkSize);
}

// The content's chunks in order, opened under the header's content key.
class ChunkOpener {
public:
    ChunkOpener(const Header& header, const Id& fileID)
        : opener_(header.contentKey), fileID_(fileID), size_(header.size), chunkSize_(header.chunkSize),
          count_(chunkCount(header))
    {
    }

    [[nodiscard]] std::int64_t count() const { return count_; }
    // Plain bytes of chunk i; it is stored as these and a tag.
    [[nodiscard]] std::int64_t plainLength(std::int64_t i) const { return std::min(chunkSize_, size_ - i * chunkSize_); }

    // Opens chunk i, given as its ciphertext and tag, in place: its first plainLength(i) bytes become
    // the plain bytes. Throws badChunk(i).
    void open(std::int64_t i, std::span<std::uint8_t> stored)
    {
        const auto plain = static_cast<std::size_t>(plainLength(i));
        if (stored.size() != plain + tagBytes)
            throw Failure(Failure::Kind::badChunk, i);
        Nonce nonce{};
        writeBigEndian64(static_cast<std::uint64_t>(i), nonce.data() + 4);
        std::array<std::uint8_t, 25> associated{};
        std::copy(fileID_.begin(), fileID_.end(), associated.begin());
        writeBigEndian64(static_cast<std::uint64_t>(i), associated.data() + 16);
        associated[24] = i == count_ - 1 ? 0x01 : 0x00;
        if (!opener_.open(nonce, associated, stored.first(plain), stored.subspan(plain)))
            throw Failure(Failure::Kind::badChunk, i);
    }

private:
    Opener opener_;
    Id fileID_;
    std::int64_t size_;
    std::int64_t chunkSize_;
    std::int64_t count_;
};

// The partial file of a decryption: made empty and private, removed unless it took the destination's
// name.
class PartialFile {
public:
    explicit PartialFile(std::filesystem::path path) : path_(std::move(path))
    {
        // A file (or a link) left there by an earlier attempt goes; the new one is made afresh, never
        // written through a link.
        if (::unlink(path_.c_str()) != 0 && errno != ENOENT && errno != EISDIR)
            throw fileSystemError("cannot replace the partial file", path_, errno);
        descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor_ < 0)
            throw fileSystemError("cannot create the partial file", path_, errno);
    }
    ~PartialFile()
    {
        // After a failure, whose error is the one thrown: failures here are ignored.
        if (descriptor_ >= 0)
            ::close(descriptor_);
        if (!committed_)
            ::unlink(path_.c_str());
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    void write(std::span<const std::uint8_t> bytes)
    {
        if (const int error = writeAll(descriptor_, bytes); error != 0)
            throw fileSystemError("cannot write the decrypted file", path_, error);
    }

    // Closes it and gives it the destination's name, in place of any file there.
    void commit(const std::filesystem::path& destination)
    {
        const int descriptor = std::exchange(descriptor_, -1);
        if (::close(descriptor) != 0)
            throw fileSystemError("cannot write the decrypted file", path_, errno);
        if (::rename(path_.c_str(), destination.c_str()) != 0)
            throw fileSystemError("cannot move the decrypted file into place", destination, errno);
        committed_ = true;
    }

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
    bool committed_ = false;
};

// The source, read from its start: the first bytes from a buffer already read, then the file.
class SourceReader {
public:
    SourceReader(ReadableFile& file, std::span<const std::uint8_t> buffered) : file_(file), buffered_(buffered) {}

    // Up to bytes.size() bytes; fewer only at the end of the file.
    std::size_t read(std::span<std::uint8_t> bytes)
    {
        std::size_t done = std::min(bytes.size(), buffered_.size());
        std::copy_n(buffered_.begin(), done, bytes.begin());
        buffered_ = buffered_.subspan(done);
        while (done < bytes.size()) {
            const std::size_t got = file_.read(bytes.subspan(done));
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

private:
    ReadableFile& file_;
    std::span<const std::uint8_t> buffered_;
};

}  // namespace

const char* Failure::what() const noexcept
{
    switch (kind) {
    case Kind::badChunk:
        return "badChunk";
    case Kind::notADropFile:
        return "notADropFile";
    case Kind::badHeader:
        return "badHeader";
    case Kind::sizeMismatch:
        return "sizeMismatch";
    case Kind::trailingBytes:
        return "trailingBytes";
    }
    return "drop file failure";
}

std::optional<std::vector<std::uint8_t>> base64urlDecode(std::string_view text)
{
    std::string standard(text);
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
    standard.append((4 - standard.size() % 4) % 4, '=');
    return Base64::decoded(standard);
}

std::string base64url(std::span<const std::uint8_t> bytes)
{
    std::string text = Base64::encoded(bytes);
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    text.erase(std::remove(text.begin(), text.end(), '='), text.end());
    return text;
}

std::optional<Id> idBytes(std::string_view text)
{
    const auto bytes = base64urlDecode(text);
    if (!bytes || bytes->size() != Id().size())
        return std::nullopt;
    Id id{};
    std::copy(bytes->begin(), bytes->end(), id.begin());
    return id;
}

std::int64_t fileLength(const OpenedHeader& opened)
{
    return opened.prefixLength + opened.header.size + static_cast<std::int64_t>(tagBytes) * chunkCount(opened.header);
}

OpenedHeader header(std::span<const std::uint8_t> data, const Id& dropID, const Id& fileID, const LinkKey& privateKey)
{
    if (data.size() < lengthFieldEnd || !std::equal(magic.begin(), magic.end(), data.begin()))
        throw Failure(Failure::Kind::notADropFile);
    const std::uint32_t length = (std::uint32_t{data[6]} << 24) | (std::uint32_t{data[7]} << 16) |
                                 (std::uint32_t{data[8]} << 8) | std::uint32_t{data[9]};
    const Failure bad(Failure::Kind::badHeader);
    if (length < smallestHeaderLength || data.size() - lengthFieldEnd < length)
        throw bad;

    const auto block = data.subspan(lengthFieldEnd, length);
    auto secret = privateKey.sharedSecret(block.first(pointBytes));
    if (!secret)
        throw bad;
    Secret<keyBytes> headerKey;
    const bool derived = deriveHeaderKey(*secret, dropID, headerKey.bytes);
    OPENSSL_cleanse(secret->data(), secret->size());
    if (!derived)
        throw bad;

    Nonce nonce{};
    std::copy_n(block.begin() + pointBytes, nonceBytes, nonce.begin());
    std::vector<std::uint8_t> text(block.begin() + pointBytes + nonceBytes, block.end() - tagBytes);
    std::array<std::uint8_t, magic.size() + 32> associated{};
    std::copy(magic.begin(), magic.end(), associated.begin());
    std::copy(dropID.begin(), dropID.end(), associated.begin() + magic.size());
    std::copy(fileID.begin(), fileID.end(), associated.begin() + magic.size() + dropID.size());
    Opener opener(headerKey.bytes);
    if (!opener.open(nonce, associated, text, block.last(tagBytes)))
        throw bad;
    return OpenedHeader{readRecord(text), static_cast<std::int64_t>(lengthFieldEnd + length)};
}

Decrypted decrypt(std::span<const std::uint8_t> data, const Id& dropID, const Id& fileID, const LinkKey& privateKey)
{
    const OpenedHeader opened = header(data, dropID, fileID, privateKey);
    if (static_cast<std::int64_t>(data.size()) != fileLength(opened))
        throw Failure(Failure::Kind::sizeMismatch);

    ChunkOpener chunks(opened.header, fileID);
    Decrypted result{opened.header, {}};
    std::vector<std::uint8_t>& content = result.content;
    // Each chunk is copied to the content's end with its tag, opened there and its tag dropped.
    content.reserve(static_cast<std::size_t>(opened.header.size) + tagBytes);
    auto stored = data.subspan(static_cast<std::size_t>(opened.prefixLength));
    for (std::int64_t i = 0; i < chunks.count(); ++i) {
        const std::size_t length = static_cast<std::size_t>(chunks.plainLength(i)) + tagBytes;
        const std::size_t start = content.size();
        content.insert(content.end(), stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(length));
        chunks.open(i, std::span(content).subspan(start));
        content.erase(content.end() - static_cast<std::ptrdiff_t>(tagBytes), content.end());
        stored = stored.subspan(length);
    }
    return result;
}

Header decryptFile(const std::filesystem::path& source, const std::filesystem::path& destination, const Id& dropID,
                   const Id& fileID, const LinkKey& privateKey)
{
    ReadableFile file(source);
    std::vector<std::uint8_t> prefix(static_cast<std::size_t>(prefixLimit));
    std::size_t prefixRead = 0;
    while (prefixRead < prefix.size()) {
        const std::size_t got = file.read(std::span(prefix).subspan(prefixRead));
        if (got == 0)
            break;
        prefixRead += got;
    }
    prefix.resize(prefixRead);
    // A header beyond the first 64 KiB does not open here: its block is cut off.
    const OpenedHeader opened = header(prefix, dropID, fileID, privateKey);
    if (file.size() != fileLength(opened))
        throw Failure(Failure::Kind::sizeMismatch);

    PartialFile partial(destination.parent_path() / ("." + destination.filename().string() + ".partial"));
    ChunkOpener chunks(opened.header, fileID);
    SourceReader reader(file, std::span(prefix).subspan(static_cast<std::size_t>(opened.prefixLength)));
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(chunks.plainLength(0)) + tagBytes);
    std::int64_t written = 0;
    for (std::int64_t i = 0; i < chunks.count(); ++i) {
        const auto stored = std::span(chunk).first(static_cast<std::size_t>(chunks.plainLength(i)) + tagBytes);
        if (reader.read(stored) != stored.size())
            throw Failure(Failure::Kind::badChunk, i);
        chunks.open(i, stored);
        partial.write(stored.first(stored.size() - tagBytes));
        written += static_cast<std::int64_t>(stored.size() - tagBytes);
    }
    std::uint8_t more = 0;
    if (reader.read(std::span(&more, 1)) != 0)
        throw Failure(Failure::Kind::trailingBytes);
    if (written != opened.header.size)
        throw Failure(Failure::Kind::sizeMismatch);
    partial.commit(destination);
    return opened.header;
}

}  // namespace rirazovar::DropFormat
