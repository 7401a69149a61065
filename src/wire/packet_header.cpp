#include "wire/packet_header.h"

namespace quorvane::wire {
namespace {

constexpr uint16_t kMagic = 0x5156;  // "QV"
constexpr uint8_t kOldestVersion = 1;
constexpr uint8_t kVersion = 2;

}  // namespace

std::optional<PacketHeader> PacketHeader::parse(ByteView datagram) {
  ByteReader in(datagram);
  const uint16_t magic = in.u16();
  const uint8_t version = in.u8();
  if (magic != kMagic || version < kOldestVersion || version > kVersion) return std::nullopt;
  return in.ifWhole(PacketHeader{.type = PacketType{in.u8()},
                                 .seq = in.u32(),
                                 .frameId = in.u32(),
                                 .fragIdx = in.u16(),
                                 .fragCount = in.u16(),
                                 .timestampUs = in.u64()});
}

std::array<uint8_t, PacketHeader::kSize> PacketHeader::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter out(bytes);
  out.u16(kMagic).u8(kVersion).u8(static_cast<uint8_t>(type));
  out.u32(seq).u32(frameId).u16(fragIdx).u16(fragCount).u64(timestampUs);
  return bytes;
}

Bytes PacketHeader::build(ByteView payload) const {
  return joined(serialize(), payload);
}

std::array<uint8_t, 4> u32Payload(uint32_t value) {
  std::array<uint8_t, 4> bytes;
  ByteWriter(bytes).u32(value);
  return bytes;
}

}  // namespace quorvane::wire
