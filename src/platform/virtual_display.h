#pragma once

#include "platform/screen_source.h"

namespace quorvane::platform {

struct DisplayMode {
  Size size;
  int fps = 60;

  friend constexpr bool operator==(DisplayMode, DisplayMode) = default;
};

/// A display without a monitor, to the right of the others. It goes away with the object.
class VirtualDisplay {
 public:
  virtual ~VirtualDisplay() = default;
  [[nodiscard]] virtual DisplayId id() const = 0;
  /// False when the mode is refused; the display is then fit only to be destroyed.
  [[nodiscard]] virtual bool apply(DisplayMode mode) = 0;
};

/// Makes virtual displays. One thread at a time, for the displays too.
class VirtualDisplayDriver {
 public:
  virtual ~VirtualDisplayDriver() = default;
  /// Whether the desktop could take one more display.
  [[nodiscard]] virtual bool canCreate() = 0;
  /// Null when it is refused.
  [[nodiscard]] virtual std::unique_ptr<VirtualDisplay> create(DisplayMode mode) = 0;
};

/// Lights a spare output of the desktop that DISPLAY names.
[[nodiscard]] std::unique_ptr<VirtualDisplayDriver> makeVirtualDisplayDriver();

}  // namespace quorvane::platform
