#include "host/input/mac_input_injector.h"

#include <algorithm>
#include <utility>

#include "host/input/key_table.h"
#include "wire/control_records.h"

namespace quorvane::host {
namespace {

using platform::MouseButton;

enum Kind : uint8_t { kAbsoluteMove = 1, kButton, kWheel, kKey, kRelativeMove, kCharacter, kTouch };
enum TouchPhase : uint8_t { kTouchDown = 1, kTouchMove, kTouchUp, kTouchLeave, kTouchCancel };

constexpr uint8_t kPressed = 0x01;
constexpr uint8_t kHasPosition = 0x02;
constexpr uint8_t kPhaseBits = 0x0F;

constexpr int kWheelUnitsPerLine = 20;
/// The desktop knows only notches, and its programs scroll three lines for each.
constexpr int kLinesPerNotch = 3;

/// 65535 is the last pixel, not the first one of the next display.
int toPixel(uint16_t normalised, int extent) {
  const int pixel = static_cast<int>(int64_t{normalised} * extent / 65535);
  return std::min(pixel, std::max(extent - 1, 0));
}

int keepWithin(int position, int start, int extent) {
  return std::clamp(position, start, start + std::max(extent - 1, 0));
}

/// Adds wheel travel to what is left short of a notch and takes the whole notches out again. The
/// rest waits for more travel the same way, so that a wheel moved in small steps scrolls as far as
/// one moved in large ones.
int takeNotches(int& units, int16_t travel) {
  constexpr int kUnitsPerNotch = kWheelUnitsPerLine * kLinesPerNotch;
  if (units * travel < 0) units = 0;
  units += travel;
  return std::exchange(units, units % kUnitsPerNotch) / kUnitsPerNotch;
}

bool isHighSurrogate(char16_t unit) {
  return (unit & 0xFC00) == 0xD800;
}

bool isLowSurrogate(char16_t unit) {
  return (unit & 0xFC00) == 0xDC00;
}

}  // namespace

void MacInputInjector::handle(const wire::InputEventData& event) {
  const std::lock_guard lock(lock_);
  if (std::exchange(held_.lastEventId, event.eventId) == event.eventId && event.eventId != 0) return;

  switch (event.kind) {
    case kAbsoluteMove:
      pointAt(event.d1, event.d2);
      postMouseMove();
      break;
    case kButton:
      click(event);
      break;
    case kWheel:
      turnWheel(static_cast<int16_t>(event.d1), static_cast<int16_t>(event.d2));
      break;
    case kKey:
      setKey(event.d1, (event.flags & kPressed) != 0);
      break;
    case kRelativeMove:
      moveBy(static_cast<int16_t>(event.d1), static_cast<int16_t>(event.d2));
      break;
    case kCharacter:
      type(event.d1);
      break;
    case kTouch:
      touch(event);
      break;
    default:
      break;
  }
}

void MacInputInjector::releaseAllInputs() {
  const std::lock_guard lock(lock_);
  const Held held = std::exchange(held_, {});
  for (const MouseButton button : held.buttons) device_.setButton(button, false);
  for (const platform::KeyCode key : held.keys) device_.setKey(key, false);
}

void MacInputInjector::pointAt(uint16_t normalisedX, uint16_t normalisedY) {
  const platform::DesktopArea display = device_.displayBounds(targetDisplayId_);
  cursor_ = {display.origin.x + toPixel(normalisedX, display.width),
             display.origin.y + toPixel(normalisedY, display.height)};
}

void MacInputInjector::moveBy(int16_t right, int16_t down) {
  const platform::DesktopArea display = device_.displayBounds(targetDisplayId_);
  cursor_ = {keepWithin(cursor_.x + right, display.origin.x, display.width),
             keepWithin(cursor_.y + down, display.origin.y, display.height)};
  postMouseMove();
}

void MacInputInjector::click(const wire::InputEventData& event) {
  if ((event.flags & kHasPosition) != 0) pointAt(event.d2, event.d3);
  if (event.d1 < static_cast<int>(MouseButton::Left) || event.d1 > static_cast<int>(MouseButton::Forward))
    return;
  setButton(static_cast<MouseButton>(event.d1), (event.flags & kPressed) != 0);
}

void MacInputInjector::touch(const wire::InputEventData& event) {
  const bool touching = held_.buttons.contains(MouseButton::Left);
  if ((event.flags & kPhaseBits) == kTouchCancel) {
    if (touching) setButton(MouseButton::Left, false);
    return;
  }
  // The upper bits number the finger, and only the first one moves the pointer.
  if (event.flags > kPhaseBits) return;

  pointAt(event.d1, event.d2);
  switch (event.flags) {
    case kTouchDown:
      setButton(MouseButton::Left, true);
      break;
    case kTouchMove:
      postMouseMove();
      break;
    case kTouchUp:
    case kTouchLeave:
      if (touching) setButton(MouseButton::Left, false);
      break;
    default:
      break;
  }
}

void MacInputInjector::setButton(MouseButton button, bool pressed) {
  if (pressed) {
    held_.buttons.insert(button);
  } else {
    held_.buttons.erase(button);
  }
  // Someone at the machine may have moved the pointer since the viewer did.
  postMouseMove();
  device_.setButton(button, pressed);
}

void MacInputInjector::turnWheel(int16_t up, int16_t right) {
  device_.scroll(takeNotches(held_.wheelUp, up), takeNotches(held_.wheelRight, right));
}

void MacInputInjector::setKey(uint16_t virtualKey, bool pressed) {
  const std::optional<platform::KeyCode> key = windowsVkToMacKeyCode(virtualKey);
  if (!key) return;
  if (pressed) {
    held_.keys.insert(*key);
  } else {
    held_.keys.erase(*key);
  }
  device_.setKey(*key, pressed);
}

/// Half of a surrogate pair, whose other half was lost on the way, types nothing.
void MacInputInjector::type(char16_t unit) {
  const char16_t high = std::exchange(held_.highSurrogate, isHighSurrogate(unit) ? unit : 0);
  if (isLowSurrogate(unit)) {
    if (high != 0) device_.typeCharacter(0x10000 + ((high & 0x3FF) << 10 | (unit & 0x3FF)));
  } else if (!isHighSurrogate(unit) && unit != 0) {
    device_.typeCharacter(unit);
  }
}

}  // namespace quorvane::host
