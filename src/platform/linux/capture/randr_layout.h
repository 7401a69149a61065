#pragma once

#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "base/handle.h"
#include "platform/screen_source.h"

namespace quorvane::platform {

/// The outputs of an X server and what they show, as they were when the object was made.
class RandrLayout {
 public:
  /// An output that shows nothing and has no monitor, and a free controller that could drive it.
  struct SpareOutput {
    RROutput output = 0;
    RRCrtc crtc = 0;
  };

  explicit RandrLayout(Display* display);

  /// The primary display first, mirrors once. Empty when no output is lit.
  [[nodiscard]] std::vector<DisplayInfo> displays() const;
  [[nodiscard]] std::vector<SpareOutput> spareOutputs() const;
  [[nodiscard]] XRRScreenResources* resources() const { return resources_.get(); }

 private:
  [[nodiscard]] std::span<const RROutput> outputs() const;

  Display* display_;
  Handle<XRRScreenResources, XRRFreeScreenResources> resources_;
};

/// The size of the whole desktop now. Xlib's own figure dates from when it connected.
[[nodiscard]] Size desktopSize(Display* display);

}  // namespace quorvane::platform
