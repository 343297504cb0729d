#include "engine/sharing/link_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <stdexcept>

namespace rirazovar {

namespace {

constexpr char curveName[] = "prime256v1";
constexpr std::size_t scalarBytes = 32;
constexpr std::size_t keyPointBytes = 65;

// The order n of the P-256 group, big-endian.
constexpr std::array<std::uint8_t, scalarBytes> groupOrder = {
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xBC, 0xE6, 0xFA, 0xAD, 0xA7, 0x17, 0x9E, 0x84, 0xF3, 0xB9, 0xCA, 0xC2, 0xFC, 0x63, 0x25, 0x51};

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using Number = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;
using Group = std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)>;
using Point = std::unique_ptr<EC_POINT, decltype(&EC_POINT_free)>;
using ParameterBuilder = std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)>;
using Parameters = std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)>;

[[noreturn]] void fail(const char* step)
{
    throw std::runtime_error(std::string("The link key could not be made: ") + step);
}

// A P-256 key from its parameters: the curve's name, the encoded public point, and the private scalar
// when there is one. Null when OpenSSL does not take them.
Key keyFromParameters(std::span<const std::uint8_t> point, const BIGNUM* scalar)
{
    const ParameterBuilder builder(OSSL_PARAM_BLD_new(), &OSSL_PARAM_BLD_free);
    if (!builder || OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, curveName, 0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) != 1 ||
        (scalar != nullptr && OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar) != 1))
        return Key(nullptr, &EVP_PKEY_free);
    const Parameters parameters(OSSL_PARAM_BLD_to_param(builder.get()), &OSSL_PARAM_free);
    const KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    if (!parameters || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, scalar != nullptr ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          parameters.get()) != 1)
        return Key(nullptr, &EVP_PKEY_free);
    return Key(key, &EVP_PKEY_free);
}

// The peer's public key from its uncompressed point; null for anything else. OpenSSL checks that the
// point lies on the curve; the form byte is checked here, as OpenSSL would take other forms too.
Key peerKey(std::span<const std::uint8_t> point)
{
    if (point.size() != keyPointBytes || point[0] != 0x04)
        return Key(nullptr, &EVP_PKEY_free);
    return keyFromParameters(point, nullptr);
}

std::shared_ptr<EVP_PKEY> shared(Key key)
{
    return std::shared_ptr<EVP_PKEY>(key.release(), &EVP_PKEY_free);
}

}  // namespace

LinkKey LinkKey::generate()
{
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key)
        fail("generate");
    return LinkKey(shared(std::move(key)));
}

std::optional<LinkKey> LinkKey::fromRaw(std::span<const std::uint8_t> raw)
{
    if (raw.size() != scalarBytes || std::all_of(raw.begin(), raw.end(), [](std::uint8_t b) { return b == 0; }) ||
        !std::lexicographical_compare(raw.begin(), raw.end(), groupOrder.begin(), groupOrder.end()))
        return std::nullopt;

    // OpenSSL does not derive the public point from an imported scalar: it is computed here, d × G.
    const Number scalar(BN_bin2bn(raw.data(), static_cast<int>(raw.size()), nullptr), &BN_clear_free);
    const Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1), &EC_GROUP_free);
    if (!scalar || !group)
        fail("read the scalar");
    const Point point(EC_POINT_new(group.get()), &EC_POINT_free);
    std::array<std::uint8_t, keyPointBytes> encoded{};
    if (!point || EC_POINT_mul(group.get(), point.get(), scalar.get(), nullptr, nullptr, nullptr) != 1 ||
        EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, encoded.data(), encoded.size(),
                           nullptr) != encoded.size())
        fail("compute the public key");
    Key key = keyFromParameters(encoded, scalar.get());
    if (!key)
        fail("import the scalar");
    return LinkKey(shared(std::move(key)));
}

std::vector<std::uint8_t> LinkKey::raw() const
{
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(key_.get(), OSSL_PKEY_PARAM_PRIV_KEY, &number) != 1)
        fail("read the scalar");
    const Number scalar(number, &BN_clear_free);
    std::vector<std::uint8_t> bytes(scalarBytes);
    if (BN_bn2binpad(scalar.get(), bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
        fail("write the scalar");
    return bytes;
}

std::vector<std::uint8_t> LinkKey::publicKeyX963() const
{
    std::vector<std::uint8_t> bytes(keyPointBytes);
    std::size_t length = 0;
    if (EVP_PKEY_get_octet_string_param(key_.get(), OSSL_PKEY_PARAM_PUB_KEY, bytes.data(), bytes.size(), &length) != 1 ||
        length != keyPointBytes || bytes[0] != 0x04)
        fail("read the public key");
    return bytes;
}

std::optional<std::array<std::uint8_t, 32>> LinkKey::sharedSecret(std::span<const std::uint8_t> peerX963) const
{
    const Key peer = peerKey(peerX963);
    if (!peer)
        return std::nullopt;
    const KeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr), &EVP_PKEY_CTX_free);
    std::array<std::uint8_t, 32> secret{};
    std::size_t length = secret.size();
    // The peer is validated once more as a public key of the same group.
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
        EVP_PKEY_derive_set_peer_ex(context.get(), peer.get(), 1) != 1 ||
        EVP_PKEY_derive(context.get(), secret.data(), &length) != 1 || length != secret.size()) {
        OPENSSL_cleanse(secret.data(), secret.size());
        return std::nullopt;
    }
    return secret;
}

}  // namespace rirazovar
