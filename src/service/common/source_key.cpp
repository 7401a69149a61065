/*
 * Reduces an address to the key under which limits count it. The text form is parsed to bytes,
 * shortened by the binary overload and printed again, so both forms follow one rule.
 */
#include "service/common/source_key.h"

#include <arpa/inet.h>

#include <algorithm>

namespace quorvane::service {
namespace {

constexpr size_t kIpv4Offset = 12;
constexpr size_t kNetworkBytes = 8;

}  // namespace

bool isIpv4(const RelayIp& ip) {
  constexpr RelayIp kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  return std::equal(ip.begin(), ip.begin() + kIpv4Offset, kMappedPrefix.begin());
}

RelayIp sourceKey(RelayIp ip) {
  if (!isIpv4(ip)) std::fill(ip.begin() + kNetworkBytes, ip.end(), 0);
  return ip;
}

std::string sourceKey(const std::string& address) {
  RelayIp ip{};
  // The mapped prefix is set first because the IPv4 parse fills only the last four bytes; an IPv6
  // parse overwrites all sixteen.
  ip[10] = ip[11] = 0xFF;
  if (inet_pton(AF_INET, address.c_str(), ip.data() + kIpv4Offset) != 1 &&
      inet_pton(AF_INET6, address.c_str(), ip.data()) != 1) {
    return address;
  }
  ip = sourceKey(ip);
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (isIpv4(ip)) return inet_ntop(AF_INET, ip.data() + kIpv4Offset, text.data(), text.size());
  return std::string(inet_ntop(AF_INET6, ip.data(), text.data(), text.size())) + "/64";
}

}  // namespace quorvane::service
