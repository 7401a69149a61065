#include "engine/desktop/wake_on_lan.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <string>

namespace quorvane::engine::desktop {
namespace {

constexpr uint16_t kWakePorts[] = {9, 7};
constexpr size_t kAddressDigits = 12;

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<MagicPacket> magicPacket(std::string_view mac) {
  std::string digits;
  for (const char c : mac) {
    if (digitValue(c) >= 0) digits += c;
  }
  if (digits.size() != kAddressDigits) return std::nullopt;
  std::array<uint8_t, 6> address;
  for (size_t i = 0; i < address.size(); ++i) {
    address[i] = static_cast<uint8_t>(digitValue(digits[2 * i]) << 4 | digitValue(digits[2 * i + 1]));
  }
  MagicPacket packet;
  packet.fill(0xFF);
  for (size_t copy = 0; copy < 16; ++copy) {
    std::copy(address.begin(), address.end(), packet.begin() + 6 + copy * address.size());
  }
  return packet;
}

bool sendWakePacket(std::string_view mac) {
  const auto packet = magicPacket(mac);
  if (!packet) return false;
  const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  const int on = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  bool sent = false;
  for (const uint16_t port : kWakePorts) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    const ssize_t written = ::sendto(socket, packet->data(), packet->size(), 0,
                                     reinterpret_cast<const sockaddr*>(&to), sizeof to);
    sent = sent || written == static_cast<ssize_t>(packet->size());
  }
  ::close(socket);
  return sent;
}

}  // namespace quorvane::engine::desktop
