#pragma once

#include <memory>
#include <string>

#include "base/bytes.h"

namespace quorvane::platform {

/// What a look-up in the key store found.
struct SecretLookup {
  enum class Outcome {
    Found,
    Missing,      ///< The store answered, and holds no such item.
    Unavailable,  ///< No store, a locked one, a refusal: whether the item exists is unknown.
  };
  Outcome outcome = Outcome::Unavailable;
  Bytes secret;  ///< With `Found`.
};

/// The user's key store, holding small secrets under a service and an account name. Any thread; a call
/// may wait for the store, or for the user to unlock it.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  [[nodiscard]] virtual SecretLookup find(const std::string& service, const std::string& account) = 0;
  /// Replaces what was stored under the same names. False when the store did not take it.
  [[nodiscard]] virtual bool store(const std::string& service, const std::string& account,
                                   ByteView secret) = 0;
  /// True also when there was nothing to remove.
  virtual bool remove(const std::string& service, const std::string& account) = 0;
};

/// The desktop's Secret Service on the session bus. Never null: without one, every call answers
/// that the store is unavailable.
[[nodiscard]] std::unique_ptr<SecretStore> openSecretStore();

}  // namespace quorvane::platform
