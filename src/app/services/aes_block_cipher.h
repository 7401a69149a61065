#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

namespace quorvane::app {

/// AES encryption of single 16-byte blocks under a 16-, 24- or 32-byte key, as FIPS-197 gives it.
/// Only the app's captcha uses it, on tiny texts; the engine's own ciphers come from OpenSSL.
class AesBlockCipher {
 public:
  static constexpr int kBlockBytes = 16;
  using Block = std::array<uint8_t, kBlockBytes>;

  /// True for a key of a usable length.
  [[nodiscard]] static bool acceptsKeyOf(qsizetype bytes) {
    return bytes == 16 || bytes == 24 || bytes == 32;
  }
  /// The key must be one that `acceptsKeyOf` takes.
  explicit AesBlockCipher(const QByteArray& key);

  [[nodiscard]] Block encrypt(Block block) const;

 private:
  int rounds_ = 0;
  std::array<uint32_t, 60> roundKeys_{};
};

}  // namespace quorvane::app
