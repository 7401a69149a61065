/*
 * Turns raw controller readings into the integers a state report carries, and a host's rumble
 * command into a plan for the motors a controller has. The functions keep no state, so they may be
 * called in any order. Sticks and triggers are brought into range before the narrowing cast, so no
 * reading can overflow it.
 */
#include "engine/gamepad/gamepad_mapping.h"

#include <algorithm>
#include <cmath>

namespace quorvane::engine {
namespace {

constexpr float kDeadZone = 0.08F;
constexpr double kStickRange = 32767;
constexpr double kTriggerRange = 255;
constexpr float kSilentIntensity = 0.001F;
constexpr float kLeftSharpness = 0.25F;
constexpr float kRightSharpness = 0.85F;
constexpr auto kDefaultRumble = std::chrono::milliseconds(1500);
constexpr auto kShortestRumble = std::chrono::milliseconds(20);
constexpr auto kLongestRumble = std::chrono::milliseconds(2000);

}  // namespace

int16_t mapAppleStick(float value) {
  const float magnitude = std::abs(value);
  // The negated test also sends NaN to 0, which a plain `<` would let through.
  if (!(magnitude >= kDeadZone)) return 0;
  // Stretched so that output starts near 0 at the edge of the dead zone instead of jumping: 0.54
  // gives 0.46 / 0.92 = 0.5, and then 16384.
  const double normalised =
      std::clamp((static_cast<double>(magnitude) - kDeadZone) / (1.0 - kDeadZone), 0.0, 1.0);
  const double scaled = std::round(std::copysign(normalised * kStickRange, static_cast<double>(value)));
  return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

uint8_t mapTrigger(float value) {
  // Infinity counts as 0 here, whereas a stick takes it as full travel. In range, 0.5 gives 127.5
  // and rounds to 128.
  if (!std::isfinite(value)) return 0;
  return static_cast<uint8_t>(
      std::clamp(std::round(static_cast<double>(value) * kTriggerRange), 0.0, kTriggerRange));
}

uint16_t buttonWord(const platform::GamepadElements& e) {
  const std::pair<bool, uint16_t> bits[] = {
      {e.dpadUp, 0x0001},       {e.dpadDown, 0x0002},      {e.dpadLeft, 0x0004},  {e.dpadRight, 0x0008},
      {e.menu, 0x0010},         {e.options, 0x0020},       {e.leftThumb, 0x0040}, {e.rightThumb, 0x0080},
      {e.leftShoulder, 0x0100}, {e.rightShoulder, 0x0200}, {e.home, 0x0400},      {e.buttonA, 0x1000},
      {e.buttonB, 0x2000},      {e.buttonX, 0x4000},       {e.buttonY, 0x8000}};
  uint16_t word = 0;
  for (const auto& [pressed, bit] : bits)
    if (pressed) word |= bit;
  return word;
}

// Amplitude 1 of 255 is about 0.004 and still plays, so in a plan made from a command only
// amplitude 0 stops a side.
bool RumbleSide::stops() const {
  return intensity <= kSilentIntensity;
}

RumblePlan RumblePlan::of(const wire::GamepadRumbleData& rumble, platform::HapticLocalities haptics) {
  using Locality = RumbleSide::Locality;
  RumblePlan plan;
  // 0 is replaced by 1500 ms, not clamped to 20; otherwise 5 becomes 20 and 5000 becomes 2000.
  plan.duration = rumble.durationMs == 0 ? kDefaultRumble
                                         : std::clamp(std::chrono::milliseconds(rumble.durationMs),
                                                      kShortestRumble, kLongestRumble);
  const auto intensity = [](uint8_t amplitude) { return static_cast<float>(amplitude) / 255.0F; };
  if (haptics.leftHandle) {
    plan.left = RumbleSide{Locality::LeftHandle, intensity(rumble.largeMotor), kLeftSharpness};
  } else if (haptics.handles || haptics.defaultLocality) {
    // Without a right handle the one side plays whichever motor is the stronger.
    const uint8_t amplitude =
        haptics.rightHandle ? rumble.largeMotor : std::max(rumble.largeMotor, rumble.smallMotor);
    // With large 40, small 200 and no right handle, this side gets 200 / 255, about 0.78.
    plan.left = RumbleSide{haptics.handles ? Locality::Handles : Locality::Default, intensity(amplitude),
                           kLeftSharpness};
  }
  if (haptics.rightHandle)
    plan.right = RumbleSide{Locality::RightHandle, intensity(rumble.smallMotor), kRightSharpness};
  return plan;
}

}  // namespace quorvane::engine
