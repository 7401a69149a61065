#pragma once

#include "base/bytes.h"
#include "wire/packet_header.h"

namespace quorvane::transport {

/// The way to the host. Any thread may send.
class PacketSender {
 public:
  virtual ~PacketSender() = default;
  /// Seals the payload and sends it on the active path. Without a path it is dropped.
  virtual void sendControlPacket(wire::PacketType type, ByteView payload) = 0;
};

}  // namespace quorvane::transport
