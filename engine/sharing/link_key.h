#pragma once
// The private key of one upload link: a P-256 key-agreement key. Friends' uploads are encrypted for
// its public half; only this key opens them. The raw 32 bytes are kept with the link's record.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct evp_pkey_st;

namespace rirazovar {

class LinkKey {
public:
    // A fresh key from the system's secure random source.
    [[nodiscard]] static LinkKey generate();
    // The key of a raw private scalar d: 32 bytes, big-endian, 1 ≤ d < n (the order of the curve's
    // group). Absent for anything else.
    [[nodiscard]] static std::optional<LinkKey> fromRaw(std::span<const std::uint8_t> raw);

    // The private scalar, 32 bytes big-endian: a secret, stored only in the keychain.
    [[nodiscard]] std::vector<std::uint8_t> raw() const;
    // The public key as an uncompressed point (ANSI X9.63): 0x04, X and Y, 65 bytes.
    [[nodiscard]] std::vector<std::uint8_t> publicKeyX963() const;

    // The shared secret of ECDH with a peer's uncompressed public key: the 32-byte x-coordinate of the
    // shared point. Absent when the peer's bytes are no uncompressed point of the curve.
    [[nodiscard]] std::optional<std::array<std::uint8_t, 32>> sharedSecret(std::span<const std::uint8_t> peerX963) const;

private:
    explicit LinkKey(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) {}

    // Never changed once made, so copies share it.
    std::shared_ptr<evp_pkey_st> key_;
};

}  // namespace rirazovar
