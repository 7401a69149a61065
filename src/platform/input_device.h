#pragma once

#include <cstdint>
#include <memory>

namespace quorvane::platform {

/// A pixel of the desktop that all displays share.
struct DesktopPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(DesktopPoint, DesktopPoint) = default;
};

struct DesktopArea {
  DesktopPoint origin;
  int width = 0;
  int height = 0;
};

enum class MouseButton : uint8_t { Left = 1, Right, Middle, Back, Forward };

/// A key by its place on the keyboard: a KEY_ code of <linux/input-event-codes.h>.
using KeyCode = uint16_t;

/// A keyboard and a mouse that the desktop takes for local ones. Any thread.
class InputDevice {
 public:
  virtual ~InputDevice() = default;

  /// Whether the desktop accepts our input. While it does not, the other calls do nothing.
  [[nodiscard]] virtual bool isAvailable() = 0;
  /// Where a display lies now. The main display stands in for 0 and for one that has gone.
  [[nodiscard]] virtual DesktopArea displayBounds(uint32_t displayId) = 0;

  virtual void movePointer(DesktopPoint point) = 0;
  virtual void setButton(MouseButton button, bool pressed) = 0;
  /// Turns the wheels by whole notches.
  virtual void scroll(int up, int right) = 0;
  /// The desktop repeats a key for as long as it is down.
  virtual void setKey(KeyCode key, bool pressed) = 0;
  /// Types a character, whether or not the keyboard layout has it.
  virtual void typeCharacter(char32_t character) = 0;
};

/// The device for the user's desktop. Never null: without a desktop it is not available.
[[nodiscard]] std::unique_ptr<InputDevice> openInputDevice();

}  // namespace quorvane::platform
