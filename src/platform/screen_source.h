#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/time.h"
#include "platform/picture.h"

namespace quorvane::platform {

/// On X11, the RandR output that shows the display. Never 0.
using DisplayId = uint32_t;

/// A display and its place on the desktop, in pixels.
struct DisplayInfo {
  DisplayId id = 0;
  int x = 0;
  int y = 0;
  Size size;
  bool hdr = false;  ///< It shows HDR, and can be captured as `PixelFormat::Hdr10`.

  [[nodiscard]] constexpr bool overlaps(int left, int top, Size extent) const {
    return left < x + size.width && x < left + extent.width && top < y + size.height &&
           y < top + extent.height;
  }
};

/// Why the screen cannot be listed or captured.
struct ScreenError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// A running capture. Its callbacks come one at a time on its own thread, and end with the object.
class ScreenStream {
 public:
  struct Options {
    DisplayId display = 0;
    Size size;
    PixelFormat format = PixelFormat::Sdr8;
    Micros minFrameInterval{};
    Micros stillAfter{};
  };

  /// A consumer may keep a picture after the call: while it does, the stream makes the next ones in
  /// others. It lets go of the pictures before the one it waits to use, or the stream waits for them.
  struct Callbacks {
    /// The first picture, and one whenever the display or the cursor on it has changed.
    std::function<void(SharedPicture picture, Instant captured)> onFrame;
    /// A picture is being read, and `onFrame` will likely follow between `from` and `until`.
    std::function<void(Instant from, Instant until)> onCapture;
    /// The newest picture again, once, when `stillAfter` has passed without another.
    std::function<void(SharedPicture picture, Instant now)> onStill;
    /// The system ended the capture.
    std::function<void(std::string_view reason)> onStopped;
  };

  virtual ~ScreenStream() = default;
  /// Has `onFrame` called in the next frame slot even if nothing changes. Any thread; never blocks.
  virtual void requestFrame() = 0;
};

/// The desktop's displays and their pictures. One thread at a time. Failures throw `ScreenError`.
class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  /// The main display first.
  [[nodiscard]] virtual std::vector<DisplayInfo> displays() = 0;
  [[nodiscard]] virtual std::unique_ptr<ScreenStream> open(const ScreenStream::Options& options,
                                                           ScreenStream::Callbacks callbacks) = 0;
};

/// The desktop that DISPLAY names. It is first contacted when it is used.
[[nodiscard]] std::unique_ptr<ScreenSource> makeScreenSource();

}  // namespace quorvane::platform
