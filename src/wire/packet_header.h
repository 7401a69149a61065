#pragma once

#include <optional>

#include "base/bytes.h"

namespace quorvane::wire {

/// Both peers receive into buffers of this size. The largest packet, a sealed parity, has 1182 bytes.
inline constexpr size_t kMaxDatagramSize = 2048;
using DatagramBuffer = std::array<uint8_t, kMaxDatagramSize>;

/// A received header may hold any other value too; dispatchers ignore those.
enum class PacketType : uint8_t {
  Punch = 1,
  PunchAck = 2,
  SessionHello = 3,
  ConfigRequest = 4,
  ConfigAck = 5,
  VideoFragment = 6,
  FecParity = 7,
  KeyframeRequest = 8,
  InputEvent = 9,
  ControlCommand = 10,
  ControlAck = 11,
  KeepAlive = 12,
  Pong = 13,
  Feedback = 14,
  Nack = 15,
  AudioFrame = 16,
  CursorUpdate = 17,
  RefRecoveryRequest = 18,
  DataStream = 19,
  DataAck = 20,
  PathProbe = 21,
  TransportAck = 22,
  GamepadState = 23,
  GamepadRumble = 24,
};

/// The probes find a path before there are keys, so they are never sealed.
[[nodiscard]] constexpr bool isPlainType(PacketType type) {
  return type == PacketType::Punch || type == PacketType::PunchAck || type == PacketType::PathProbe;
}

/// The start of every datagram between viewer and host.
struct PacketHeader {
  static constexpr size_t kSize = 24;

  PacketType type{};
  uint32_t seq = 0;
  uint32_t frameId = 0;  ///< In a probe, the session token.
  uint16_t fragIdx = 0;  ///< In a parity, the index of its group.
  uint16_t fragCount = 0;
  uint64_t timestampUs = 0;  ///< The sender's monotonic clock; an answer echoes the question's.

  /// Nothing for a short datagram, another magic or an unknown version.
  [[nodiscard]] static std::optional<PacketHeader> parse(ByteView datagram);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;
  /// A whole plain packet.
  [[nodiscard]] Bytes build(ByteView payload = {}) const;

  friend bool operator==(const PacketHeader&, const PacketHeader&) = default;
};

/// The payload of a probe (the session token) and of a reference recovery request (a frame id).
[[nodiscard]] std::array<uint8_t, 4> u32Payload(uint32_t value);

}  // namespace quorvane::wire
