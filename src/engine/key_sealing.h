#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/secret_store.h"

namespace quorvane::engine {

/// Seals the app's secrets for its state file under one master key that only the key store holds.
/// The sealed text is base64 of nonce (12 bytes), AES-256-GCM ciphertext and tag (16 bytes). Every
/// failure answers the empty text. Any thread; a call may wait for the key store.
class KeySealer {
 public:
  using MasterKey = std::array<uint8_t, 32>;

  static constexpr const char* kService = "com.quorvane.credentials";
  static constexpr const char* kAccount = "hmnmj_udcbo_bodqdm_jln_o2";

  explicit KeySealer(platform::SecretStore& store) : store_(store) {}

  [[nodiscard]] QString protect(const QString& plain);
  [[nodiscard]] QString unprotect(const QString& sealedBase64);

  /// The stored key, or a new one stored in its place when there is none or it is malformed. Nothing
  /// when the store cannot be asked: a key that may still exist is never replaced.
  [[nodiscard]] std::optional<MasterKey> loadOrCreateMasterKey();

 private:
  platform::SecretStore& store_;
};

}  // namespace quorvane::engine
