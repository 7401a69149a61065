#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorvane::service {

/// An IP address; IPv4 in its IPv6-mapped form.
using RelayIp = std::array<uint8_t, 16>;

[[nodiscard]] bool isIpv4(const RelayIp& ip);

/// What every limit per source counts by: an IPv4 address as it is, and an IPv6 address by its /64,
/// the least that a network is given, so that one machine cannot pass for millions of sources.
[[nodiscard]] RelayIp sourceKey(RelayIp ip);
/// The same for an address in text, as a socket gives it ("::ffff:" ones count as IPv4). A text that
/// is no address stands for itself.
[[nodiscard]] std::string sourceKey(const std::string& address);

}  // namespace quorvane::service
