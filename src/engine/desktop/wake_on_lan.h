#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane::engine::desktop {

inline constexpr size_t kMagicPacketSize = 102;
using MagicPacket = std::array<uint8_t, kMagicPacketSize>;

/// Six 0xFF bytes, then the hardware address 16 times. The address is its hexadecimal digits, with
/// any separators or none; nothing unless exactly 12 digits are found.
[[nodiscard]] std::optional<MagicPacket> magicPacket(std::string_view mac);

/// Broadcasts the packet to ports 9 and 7 of 255.255.255.255. True when either send went out whole.
[[nodiscard]] bool sendWakePacket(std::string_view mac);

}  // namespace quorvane::engine::desktop
