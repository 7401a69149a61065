/*
 * Converts between SocketAddress, the system's sockaddr structures and text. An address is kept as
 * 16 bytes, with IPv4 in its IPv6-mapped form, so the first 12 bytes tell the families apart. Host
 * names go through getaddrinfo, which blocks, while numeric addresses are parsed without it.
 */
#include "platform/socket_address.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <cstring>

#include "base/handle.h"
#include "base/text.h"
#include "platform/linux/net/system_address.h"

namespace quorvane::platform {
namespace {

constexpr std::array<uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

SocketAddress fromIpv4(in_addr ip, uint16_t port) {
  SocketAddress::IpBytes bytes{};
  std::ranges::copy(kMappedPrefix, bytes.begin());
  std::memcpy(&bytes[kMappedPrefix.size()], &ip, sizeof ip);
  return {bytes, port};
}

}  // namespace

SystemAddress toSystemAddress(const SocketAddress& address, bool dualStack) {
  SystemAddress result;
  // A dual-stack socket gets the 16 bytes as they are, mapped IPv4 included. Otherwise IPv4 drops
  // its prefix, and the length must shrink from its initial sockaddr_in6 size.
  if (dualStack || address.isV6()) {
    result.v6 = {
        .sin6_family = AF_INET6, .sin6_port = htons(address.port()), .sin6_scope_id = address.scopeId()};
    std::memcpy(&result.v6.sin6_addr, address.ipBytes().data(), sizeof(in6_addr));
  } else {
    result.v4 = {.sin_family = AF_INET, .sin_port = htons(address.port())};
    std::memcpy(&result.v4.sin_addr, &address.ipBytes()[kMappedPrefix.size()], sizeof(in_addr));
    result.length = sizeof(sockaddr_in);
  }
  return result;
}

std::optional<SocketAddress> fromSystemAddress(const sockaddr* address) {
  if (address == nullptr) return std::nullopt;
  if (address->sa_family == AF_INET) {
    sockaddr_in v4;
    // Copying avoids reading through a pointer whose alignment and real type are unknown; the
    // caller must provide a complete structure for the family it names.
    std::memcpy(&v4, address, sizeof v4);
    return fromIpv4(v4.sin_addr, ntohs(v4.sin_port));
  }
  if (address->sa_family != AF_INET6) return std::nullopt;
  sockaddr_in6 v6;
  std::memcpy(&v6, address, sizeof v6);
  // An IPv4 sender seen by a dual-stack socket arrives here in mapped form, so `isV6()` is still
  // false for it.
  return SocketAddress(std::to_array(v6.sin6_addr.s6_addr), ntohs(v6.sin6_port), v6.sin6_scope_id);
}

std::optional<SocketAddress> SocketAddress::parse(std::string_view ip, uint16_t port) {
  // `inet_pton` needs a terminated string, which a string_view does not promise.
  const std::string text(ip);
  if (in_addr v4; inet_pton(AF_INET, text.c_str(), &v4) == 1) return fromIpv4(v4, port);
  if (IpBytes v6; inet_pton(AF_INET6, text.c_str(), v6.data()) == 1) return SocketAddress(v6, port);
  return std::nullopt;
}

std::vector<SocketAddress> SocketAddress::resolveAll(std::string_view host, uint16_t port) {
  if (const auto numeric = parse(host, port)) return {*numeric};

  // Naming one socket type keeps getaddrinfo from repeating each address for every type. No
  // service is passed, so the port is added to each result below.
  const addrinfo hints{.ai_family = AF_UNSPEC, .ai_socktype = SOCK_DGRAM};
  addrinfo* first = nullptr;
  if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &first) != 0) return {};
  const Handle<addrinfo, freeaddrinfo> list(first);

  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = first; entry != nullptr; entry = entry->ai_next) {
    if (const auto address = fromSystemAddress(entry->ai_addr)) addresses.push_back(address->withPort(port));
  }
  return addresses;
}

// Takes the first IPv4 address if there is one, and otherwise the first address of the list.
std::optional<SocketAddress> SocketAddress::resolve(std::string_view host, uint16_t port) {
  const std::vector<SocketAddress> addresses = resolveAll(host, port);
  if (addresses.empty()) return std::nullopt;
  const auto v4 = std::ranges::find(addresses, false, &SocketAddress::isV6);
  return v4 != addresses.end() ? *v4 : addresses.front();
}

bool SocketAddress::isV6() const {
  return !std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), ip_.begin());
}

std::string SocketAddress::ip() const {
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (isV6()) {
    inet_ntop(AF_INET6, ip_.data(), text.data(), text.size());
  } else {
    inet_ntop(AF_INET, &ip_[kMappedPrefix.size()], text.data(), text.size());
  }
  return text.data();
}

std::string SocketAddress::toString() const {
  return isV6() ? concat('[', ip(), "]:", port_) : concat(ip(), ':', port_);
}

}  // namespace quorvane::platform
