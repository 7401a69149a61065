#pragma once

#include <memory>

#include "platform/compression_session.h"

namespace quorvane::platform {

/// An H.264 encoder of 8-bit pictures; null when x264 cannot open at that size.
[[nodiscard]] std::unique_ptr<CompressionSession> openX264Session(const CompressionSettings& settings);

}  // namespace quorvane::platform
