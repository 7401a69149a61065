/*
 * Writes a report's fields in the order the host reads them: 1 + 1 + 2 + 1 + 1 + 8 + 4 bytes fill
 * `kSize` exactly.
 */
#include "engine/gamepad/gamepad_state_data.h"

namespace quorvane::engine {

std::array<uint8_t, GamepadStateData::kSize> GamepadStateData::serialize() const {
  std::array<uint8_t, kSize> bytes{};
  ByteWriter(bytes)
      .u8(slot)
      .u8(connected ? 1 : 0)
      .u16(buttons)
      .u8(leftTrigger)
      .u8(rightTrigger)
      .i16(leftX)
      .i16(leftY)
      .i16(rightX)
      .i16(rightY)
      .u32(seq);
  return bytes;
}

}  // namespace quorvane::engine
