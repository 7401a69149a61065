#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"

namespace quorvane::engine {

/// A controller's state as hosts of other platforms read it: the payload of a game-pad state packet.
struct GamepadStateData {
  static constexpr size_t kSize = 18;

  uint8_t slot = 0;
  bool connected = true;  ///< False in the report that the controller has gone.
  uint16_t buttons = 0;   ///< The XInput button word.
  uint8_t leftTrigger = 0;
  uint8_t rightTrigger = 0;
  int16_t leftX = 0;
  int16_t leftY = 0;  ///< Up is positive, as for `rightY`.
  int16_t rightX = 0;
  int16_t rightY = 0;
  uint32_t seq = 0;

  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;

  friend bool operator==(const GamepadStateData&, const GamepadStateData&) = default;
};

}  // namespace quorvane::engine
