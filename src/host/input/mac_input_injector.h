#pragma once

#include <atomic>
#include <mutex>
#include <set>

#include "platform/input_device.h"

namespace quorvane::wire {
struct InputEventData;
}

namespace quorvane::host {

/// Plays the viewer's input records on the desktop, and remembers what they hold down. Any thread.
class MacInputInjector {
 public:
  /// `device` outlives the injector.
  explicit MacInputInjector(platform::InputDevice& device) : device_(device) {}
  ~MacInputInjector() { releaseAllInputs(); }

  void handle(const wire::InputEventData& event);
  /// Lets go of every held button and key. The desktop has seen it when this returns.
  void releaseAllInputs();

  /// The display that pointer positions refer to; the main one until this is called.
  void setTargetDisplayId(uint32_t displayId) { targetDisplayId_ = displayId; }

 private:
  /// What one session's records leave behind.
  struct Held {
    std::set<platform::MouseButton> buttons;
    std::set<platform::KeyCode> keys;
    uint32_t lastEventId = 0;
    char16_t highSurrogate = 0;
    int wheelUp = 0;  ///< Wheel units short of a notch.
    int wheelRight = 0;
  };

  void moveBy(int16_t right, int16_t down);
  void click(const wire::InputEventData& event);
  void touch(const wire::InputEventData& event);
  void pointAt(uint16_t normalisedX, uint16_t normalisedY);
  void postMouseMove() { device_.movePointer(cursor_); }
  void setButton(platform::MouseButton button, bool pressed);
  void turnWheel(int16_t up, int16_t right);
  void setKey(uint16_t virtualKey, bool pressed);
  void type(char16_t unit);

  platform::InputDevice& device_;
  std::atomic<uint32_t> targetDisplayId_ = 0;

  /// Held while posting too: else a release could overtake the press that it is meant to undo.
  std::mutex lock_;
  platform::DesktopPoint cursor_;
  Held held_;
};

}  // namespace quorvane::host
