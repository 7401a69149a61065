#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

/// An http, https, ws or wss address, taken apart.
struct Url {
  std::string scheme;  ///< Lower case.
  std::string host;    ///< Without the brackets of an IPv6 address.
  uint16_t port = 0;   ///< The scheme's usual port when the address names none.
  std::string target;  ///< Path and query; at least "/".

  [[nodiscard]] static std::optional<Url> parse(std::string_view text);

  [[nodiscard]] bool isSecure() const { return scheme == "https" || scheme == "wss"; }
  /// Whether the host is this computer: "localhost", 127.0.0.0/8 or ::1.
  [[nodiscard]] bool isLoopback() const;
  /// Whether a password or a token may be sent there: encrypted, or without leaving this computer.
  [[nodiscard]] bool keepsSecrets() const { return isSecure() || isLoopback(); }
  /// Host and port as an address or a Host header writes them.
  [[nodiscard]] std::string authority() const;
  [[nodiscard]] std::string toString() const { return scheme + "://" + authority() + target; }
};

}  // namespace quorvane
