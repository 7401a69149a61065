#pragma once

#include "host/media/screen_capturer.h"

namespace quorvane::host {

/// The requested bounds, lowered for a display beyond 4K unless the viewer may have all of it.
[[nodiscard]] platform::Size cappedBounds(const CaptureRequest& request, platform::Size backing);

/// The largest even size of the display's shape inside `bounds`: never enlarged, but at least 640x360.
[[nodiscard]] platform::Size fitCapture(platform::Size bounds, platform::Size backing);

}  // namespace quorvane::host
