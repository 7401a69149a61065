#pragma once

#include <X11/Xlib.h>

namespace quorvane::platform {

/// Tells when the pointer may have moved. The input extension's raw motion reaches the root window
/// whoever owns the window under the pointer, but comes only from devices, the agent's own injected
/// input among them. A pointer that a program warps moves the root window's pointer motion only when no
/// window above it takes that motion: so the pointer is also asked for now and then. A server without
/// the extension sends nothing, and the pointer must be asked for at every frame slot.
class PointerWatch {
 public:
  explicit PointerWatch(Display* display);

  [[nodiscard]] bool sendsEvents() const { return opcode_ != 0; }
  /// Whether `event` says that the pointer moved.
  [[nodiscard]] bool isMotion(const XEvent& event) const;

 private:
  int opcode_ = 0;
};

}  // namespace quorvane::platform
