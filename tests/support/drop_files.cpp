#include "tests/support/drop_files.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "engine/core/base64.h"

namespace rirazovar::testing {

namespace {

constexpr std::string_view magic = "QDROP1";
constexpr std::string_view hkdfInfo = "rirazovar-drop-header-v1";

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using Bytes = std::vector<std::uint8_t>;
using Output = std::function<void(std::span<const std::uint8_t>)>;

void check(bool done, const char* step)
{
    if (!done)
        throw std::runtime_error(std::string("drop file writer: cannot ") + step);
}

void appendBigEndian(std::uint64_t value, int bytes, Bytes& out)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

template <std::size_t count>
std::array<std::uint8_t, count> randomBytes()
{
    std::array<std::uint8_t, count> bytes{};
    check(RAND_bytes(bytes.data(), static_cast<int>(count)) == 1, "draw random bytes");
    return bytes;
}

Key publicKey(std::span<const std::uint8_t> point)
{
    OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
    check(builder != nullptr, "build parameters");
    OSSL_PARAM_BLD_push_utf8_string(builder, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    OSSL_PARAM_BLD_push_octet_string(builder, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
    OSSL_PARAM* parameters = OSSL_PARAM_BLD_to_param(builder);
    OSSL_PARAM_BLD_free(builder);
    KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    const bool made = context && parameters && EVP_PKEY_fromdata_init(context.get()) == 1 &&
                      EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, parameters) == 1;
    OSSL_PARAM_free(parameters);
    check(made, "read the link's public key");
    return Key(key, &EVP_PKEY_free);
}

// AES-256-GCM: the ciphertext followed by the tag.
Bytes seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> associated,
           std::span<const std::uint8_t> plain)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    Bytes sealed(plain.size() + 16);
    int length = 0;
    check(context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
              EVP_EncryptUpdate(context.get(), nullptr, &length, associated.data(), static_cast<int>(associated.size())) == 1 &&
              EVP_EncryptUpdate(context.get(), sealed.data(), &length, plain.data(), static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(context.get(), sealed.data() + length, &length) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, sealed.data() + plain.size()) == 1,
          "encrypt");
    return sealed;
}

// The magic, L and the header block.
Bytes headerPart(const DropFileRecipe& recipe, std::span<const std::uint8_t> contentKey, std::int64_t size)
{
    Key writer(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(writer != nullptr, "make the file's key");
    Bytes writerPoint(65);
    std::size_t pointLength = 0;
    check(EVP_PKEY_get_octet_string_param(writer.get(), OSSL_PKEY_PARAM_PUB_KEY, writerPoint.data(), writerPoint.size(),
                                          &pointLength) == 1 && pointLength == 65,
          "read the file's public key");

    const Key link = publicKey(recipe.linkPublicKey);
    KeyContext agreement(EVP_PKEY_CTX_new_from_pkey(nullptr, writer.get(), nullptr), &EVP_PKEY_CTX_free);
    Bytes secret(32);
    std::size_t secretLength = secret.size();
    check(agreement && EVP_PKEY_derive_init(agreement.get()) == 1 &&
              EVP_PKEY_derive_set_peer(agreement.get(), link.get()) == 1 &&
              EVP_PKEY_derive(agreement.get(), secret.data(), &secretLength) == 1 && secretLength == 32,
          "agree on a secret");

    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> kdf(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                     &EVP_PKEY_CTX_free);
    Bytes headerKey(32);
    std::size_t keyLength = headerKey.size();
    check(kdf && EVP_PKEY_derive_init(kdf.get()) == 1 && EVP_PKEY_CTX_set_hkdf_md(kdf.get(), EVP_sha256()) == 1 &&
              EVP_PKEY_CTX_set1_hkdf_salt(kdf.get(), recipe.dropID.data(), 16) == 1 &&
              EVP_PKEY_CTX_set1_hkdf_key(kdf.get(), secret.data(), 32) == 1 &&
              EVP_PKEY_CTX_add1_hkdf_info(kdf.get(), reinterpret_cast<const unsigned char*>(hkdfInfo.data()),
                                          static_cast<int>(hkdfInfo.size())) == 1 &&
              EVP_PKEY_derive(kdf.get(), headerKey.data(), &keyLength) == 1,
          "derive the header key");

    JSON record = JSON::object({{"name", recipe.name},
                                {"size", size},
                                {"content_key", Base64::encoded(contentKey)},
                                {"chunk_size", recipe.chunkSize},
                                {"type", recipe.type},
                                {"modified", recipe.modified}});
    if (recipe.sender)
        record.set("sender", *recipe.sender);
    if (recipe.message)
        record.set("message", *recipe.message);
    if (recipe.editRecord)
        recipe.editRecord(record);
    const std::string text = recipe.recordText.value_or(record.pythonCompactText());

    const auto nonce = randomBytes<12>();
    Bytes associated(magic.begin(), magic.end());
    associated.insert(associated.end(), recipe.dropID.begin(), recipe.dropID.end());
    associated.insert(associated.end(), recipe.fileID.begin(), recipe.fileID.end());
    const Bytes sealed = seal(headerKey, nonce, associated,
                              std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));

    Bytes out(magic.begin(), magic.end());
    appendBigEndian(recipe.headerLength.value_or(static_cast<std::uint32_t>(65 + 12 + sealed.size())), 4, out);
    out.insert(out.end(), writerPoint.begin(), writerPoint.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    out.insert(out.end(), sealed.begin(), sealed.end());
    return out;
}

// Writes the whole file to `output`, the content given by `content(offset, length)`.
void write(const DropFileRecipe& recipe, std::int64_t size, const std::function<Bytes(std::int64_t, std::int64_t)>& content,
           const Output& output)
{
    const auto contentKey = recipe.contentKey.value_or(randomBytes<32>());
    output(headerPart(recipe, contentKey, size));

    const std::int64_t chunkSize = recipe.writtenChunkSize.value_or(recipe.chunkSize);
    const std::int64_t count = std::max<std::int64_t>(1, (size + chunkSize - 1) / chunkSize);
    for (std::int64_t position = 0; position < count; ++position) {
        std::int64_t i = position;
        if (recipe.swappedChunks && position == recipe.swappedChunks->first)
            i = recipe.swappedChunks->second;
        else if (recipe.swappedChunks && position == recipe.swappedChunks->second)
            i = recipe.swappedChunks->first;
        const std::int64_t start = i * chunkSize;
        const Bytes plain = content(start, std::min(chunkSize, size - start));
        Bytes nonce(4, 0);
        appendBigEndian(static_cast<std::uint64_t>(i), 8, nonce);
        Bytes associated(recipe.fileID.begin(), recipe.fileID.end());
        appendBigEndian(static_cast<std::uint64_t>(i), 8, associated);
        associated.push_back(i == count - 1 ? 0x01 : 0x00);
        Bytes sealed = seal(contentKey, nonce, associated, plain);
        if (recipe.alteredChunk && *recipe.alteredChunk == position)
            sealed[recipe.alterTag || plain.empty() ? sealed.size() - 1 : 0] ^= 0x01;
        output(sealed);
    }
    output(Bytes(recipe.appendedBytes, 0x5A));
}

}  // namespace

std::uint8_t contentByte(std::int64_t index)
{
    return static_cast<std::uint8_t>((index * 31 + index / 251) & 0xFF);
}

std::vector<std::uint8_t> patternContent(std::int64_t size)
{
    Bytes bytes(static_cast<std::size_t>(size));
    for (std::int64_t i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = contentByte(i);
    return bytes;
}

std::vector<std::uint8_t> dropFile(const DropFileRecipe& recipe, std::span<const std::uint8_t> content)
{
    Bytes file;
    write(recipe, static_cast<std::int64_t>(content.size()),
          [&](std::int64_t offset, std::int64_t length) {
              const auto piece = content.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
              return Bytes(piece.begin(), piece.end());
          },
          [&](std::span<const std::uint8_t> bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); });
    return file;
}

void writeDropFile(const std::filesystem::path& path, const DropFileRecipe& recipe, std::int64_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    check(file.good(), "create the file");
    write(recipe, size,
          [](std::int64_t offset, std::int64_t length) {
              Bytes bytes(static_cast<std::size_t>(length));
              for (std::int64_t i = 0; i < length; ++i)
                  bytes[static_cast<std::size_t>(i)] = contentByte(offset + i);
              return bytes;
          },
          [&](std::span<const std::uint8_t> bytes) {
              file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
          });
    file.close();
    check(file.good(), "write the file");
}

std::string idText(const DropId& id)
{
    std::string text = Base64::encoded(id);
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    text.erase(std::remove(text.begin(), text.end(), '='), text.end());
    return text;
}

DropId randomId()
{
    return randomBytes<16>();
}

}  // namespace rirazovar::testing
