#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/game_controllers.h"
#include "wire/control_records.h"

namespace quorvane::engine {

/// One stick axis, -1 to 1, to -32767 to 32767 with a dead zone in the middle.
[[nodiscard]] int16_t mapAppleStick(float value);
/// One trigger, 0 to 1, to 0 to 255.
[[nodiscard]] uint8_t mapTrigger(float value);
/// The XInput button word of the pressed elements.
[[nodiscard]] uint16_t buttonWord(const platform::GamepadElements& elements);

/// One side of a rumble: where it plays and how strongly, 0 to 1.
struct RumbleSide {
  enum class Locality { LeftHandle, RightHandle, Handles, Default };

  Locality locality = Locality::Default;
  float intensity = 0;
  float sharpness = 0;
  /// So weak that it only stops what plays on that side.
  [[nodiscard]] bool stops() const;

  friend bool operator==(const RumbleSide&, const RumbleSide&) = default;
};

/// How a host's rumble command plays on a controller: a left and a right side, either of which may be
/// missing, for one duration.
struct RumblePlan {
  std::optional<RumbleSide> left;
  std::optional<RumbleSide> right;
  std::chrono::milliseconds duration{};

  [[nodiscard]] static RumblePlan of(const wire::GamepadRumbleData& rumble,
                                     platform::HapticLocalities haptics);

  friend bool operator==(const RumblePlan&, const RumblePlan&) = default;
};

}  // namespace quorvane::engine
