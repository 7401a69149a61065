#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::platform {

/// An IP address and a port. An IPv4 address is always held in its IPv6-mapped form, so one peer
/// has one value whichever kind of socket it was seen on.
class SocketAddress {
 public:
  using IpBytes = std::array<uint8_t, 16>;

  constexpr SocketAddress() = default;
  constexpr SocketAddress(const IpBytes& ip, uint16_t port, uint32_t scopeId = 0)
      : ip_(ip), port_(port), scopeId_(scopeId) {}

  /// From an address in digits. It never asks a name server.
  [[nodiscard]] static std::optional<SocketAddress> parse(std::string_view ip, uint16_t port);
  /// Every address of a host name or an address in digits, in the system's order. It may block.
  [[nodiscard]] static std::vector<SocketAddress> resolveAll(std::string_view host, uint16_t port);
  /// The host's first IPv4 address, or else its first one. It may block.
  [[nodiscard]] static std::optional<SocketAddress> resolve(std::string_view host, uint16_t port);

  /// Dotted IPv4, or IPv6 in its standard form.
  [[nodiscard]] std::string ip() const;
  [[nodiscard]] uint16_t port() const { return port_; }
  [[nodiscard]] bool isV6() const;
  /// "10.0.0.5:23800" or "[2001:db8::1]:23800".
  [[nodiscard]] std::string toString() const;

  [[nodiscard]] SocketAddress withPort(uint16_t port) const { return {ip_, port, scopeId_}; }
  [[nodiscard]] const IpBytes& ipBytes() const { return ip_; }
  /// The interface of a link-local IPv6 address, or 0.
  [[nodiscard]] uint32_t scopeId() const { return scopeId_; }

  friend auto operator<=>(const SocketAddress&, const SocketAddress&) = default;

 private:
  IpBytes ip_{};
  uint16_t port_ = 0;
  uint32_t scopeId_ = 0;
};

}  // namespace quorvane::platform
