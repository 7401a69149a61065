#pragma once

#include "transport/receive/packet_sender.h"
#include "wire/data_stream.h"

namespace quorvane::transport {

inline void sendChunk(PacketSender& sender, const wire::DataStreamHeader& header, ByteView body) {
  Bytes payload(wire::DataStreamHeader::kSize + body.size());
  ByteWriter(payload).bytes(header.serialize()).bytes(body);
  sender.sendControlPacket(wire::PacketType::DataStream, payload);
}

inline void sendDataAck(PacketSender& sender, const wire::DataAckPayloadData& ack) {
  sender.sendControlPacket(wire::PacketType::DataAck, ack.serialize());
}

}  // namespace quorvane::transport
