#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include "platform/linux/capture/rgb_image.h"
#include "platform/screen_source.h"

namespace quorvane::platform {

/// Collects what is drawn on the desktop. What it holds in the server ends with the connection.
class DamageWatch {
 public:
  /// Throws `ScreenError`.
  explicit DamageWatch(Display* display);

  void onEvent(const XEvent& event) { pending_ = pending_ || event.type == eventBase_ + XDamageNotify; }
  /// Adds to `parts` what was drawn on `area` since the last call, in the area's own pixels, and says
  /// whether there was any. Call it before reading the picture, so that what is drawn in between is
  /// reported again and not lost.
  bool take(const DisplayInfo& area, std::vector<Rect>& parts);

 private:
  Display* display_;
  int eventBase_ = 0;
  Damage damage_ = None;
  XserverRegion taken_ = None;
  bool pending_ = false;
};

}  // namespace quorvane::platform
