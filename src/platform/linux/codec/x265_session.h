#pragma once

#include <memory>

#include "platform/compression_session.h"

namespace quorvane::platform {

/// An HEVC encoder of 8-bit or HDR10 pictures, through libavcodec's x265; null when it cannot open.
[[nodiscard]] std::unique_ptr<CompressionSession> openX265Session(const CompressionSettings& settings);

}  // namespace quorvane::platform
