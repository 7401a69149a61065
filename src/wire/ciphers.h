#pragma once

#include <optional>

#include "base/bytes.h"

// The three standards that a session's secrecy rests on. Every function may run on any thread.

namespace quorvane::wire {

using Key = std::array<uint8_t, 32>;
using Nonce = std::array<uint8_t, 12>;
inline constexpr size_t kTagSize = 16;

/// X25519 (RFC 7748). Any 32 random bytes are a private key.
[[nodiscard]] Key x25519PublicKey(const Key& privateKey);
/// Nothing for a key of the wrong length, or of low order: its secret would be all zeros.
[[nodiscard]] std::optional<Key> x25519SharedSecret(const Key& privateKey, ByteView peerPublicKey);

/// HKDF with SHA-256 (RFC 5869), filling `out`.
[[nodiscard]] bool hkdfSha256(ByteView secret, ByteView salt, ByteView info, ByteSpan out);

/// ChaCha20-Poly1305 (RFC 8439). `sealed` is `kTagSize` longer than `plain`, and may begin where it does.
[[nodiscard]] bool aeadSeal(const Key& key, const Nonce& nonce, ByteView associated, ByteView plain,
                            ByteSpan sealed);
/// Opens in place and gives the plain text. After a failure `sealed` holds rubbish.
[[nodiscard]] std::optional<ByteView> aeadOpen(const Key& key, const Nonce& nonce, ByteView associated,
                                               ByteSpan sealed);

}  // namespace quorvane::wire
