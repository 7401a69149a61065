#pragma once

#include <memory>

#include "base/log.h"
#include "host/media/screen_capturer.h"
#include "host/media/video_encoder.h"

namespace quorvane::host {

/// Captures this machine's desktop and sound. Destroying it removes its virtual display.
[[nodiscard]] std::unique_ptr<ScreenCapturer> makeSystemCapturer(const LogSink& log);

/// Encodes with this machine's codecs, on a thread of its own.
[[nodiscard]] std::unique_ptr<VideoEncoder> makeSystemEncoder();

}  // namespace quorvane::host
