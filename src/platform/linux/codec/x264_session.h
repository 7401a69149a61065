#pragma once

#include <memory>

#include "platform/compression_session.h"

namespace quorvane::platform {

/// An H.264 session on x264 itself, which takes a quantiser for a single picture: libavcodec's would
/// only give a boost through adaptive quantisation, which costs every picture.
[[nodiscard]] std::unique_ptr<CompressionSession> openX264Session(const CompressionSettings& settings);

}  // namespace quorvane::platform
