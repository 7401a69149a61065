#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvane::platform {

/// The elements of a controller with two sticks, two triggers, a d-pad, four face buttons and
/// shoulders. Sticks run from -1 to 1 with right and up positive; triggers from 0 to 1.
struct GamepadElements {
  bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
  bool buttonA = false, buttonB = false, buttonX = false, buttonY = false;
  bool leftShoulder = false, rightShoulder = false;
  bool menu = false;
  bool options = false;  ///< Only when the controller has one; likewise the next three.
  bool leftThumb = false;
  bool rightThumb = false;
  bool home = false;
  float leftTrigger = 0, rightTrigger = 0;
  float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
};

/// Where a controller can rumble.
struct HapticLocalities {
  bool leftHandle = false;
  bool rightHandle = false;
  bool handles = false;  ///< Both handles together.
  bool defaultLocality = false;

  [[nodiscard]] bool any() const { return leftHandle || rightHandle || handles || defaultLocality; }
};

/// The game controllers attached to this machine. Destroying it stops the watch and every rumble.
class GameControllers {
 public:
  /// Stays the same while the controller is attached; a re-attached controller gets a new one.
  using ControllerId = int64_t;

  /// All are called on the controllers' own thread, never at the same time.
  struct Observers {
    std::function<void(ControllerId, const std::string& vendorName, HapticLocalities)> onAttached;
    std::function<void(ControllerId)> onDetached;
    std::function<void(ControllerId, const GamepadElements&)> onChanged;
  };

  virtual ~GameControllers() = default;

  /// Plays on the motors under the left and the right handle, each 0 to 1 (0 stops it), for
  /// `duration`. An unknown controller is ignored. Any thread.
  virtual void rumble(ControllerId controller, float left, float right,
                      std::chrono::milliseconds duration) = 0;
};

/// Starts watching; the controllers attached already are reported first, in order. Returns nothing
/// when the system offers no controllers.
[[nodiscard]] std::unique_ptr<GameControllers> watchGameControllers(GameControllers::Observers observers);

}  // namespace quorvane::platform
