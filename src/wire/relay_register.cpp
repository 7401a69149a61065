#include "wire/relay_register.h"

namespace quorvane::wire {
namespace {

constexpr uint32_t kMagic = 0x5156524C;  // "QVRL"
constexpr uint8_t kVersion = 1;

}  // namespace

std::optional<RelayRegister> RelayRegister::parse(ByteView datagram) {
  ByteReader in(datagram);
  if (datagram.size() != kSize || in.u32() != kMagic || in.u8() != kVersion) return std::nullopt;
  const RelayRegister registration{.role = RelayRole{in.u8()}, .sessionToken = in.u32()};
  if (registration.role != RelayRole::Host && registration.role != RelayRole::Viewer) return std::nullopt;
  return registration;
}

std::array<uint8_t, RelayRegister::kSize> buildRelayRegister(RelayRole role, uint32_t sessionToken) {
  std::array<uint8_t, RelayRegister::kSize> bytes;
  ByteWriter(bytes).u32(kMagic).u8(kVersion).u8(static_cast<uint8_t>(role)).u32(sessionToken);
  return bytes;
}

}  // namespace quorvane::wire
