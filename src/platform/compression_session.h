#pragma once

#include <memory>
#include <optional>

#include "base/time.h"
#include "base/units.h"
#include "platform/picture.h"

namespace quorvane::platform {

enum class VideoFormat { H264, Hevc, HevcHdr10 };

struct CompressionSettings {
  VideoFormat format = VideoFormat::H264;
  Size size;
  int fps = 60;
  Kbps bitrate;
};

/// How one picture is to be compressed.
struct FrameOptions {
  Instant time;
  Kbps bitrate;  ///< The average to keep from here on. No second's worth of frames exceeds it by a fifth.
  bool forceKeyframe = false;
  bool boostQuality = false;
};

struct AccessUnit {
  bool keyframe = false;
  Bytes annexB;  ///< 00 00 00 01 before every NAL unit; a keyframe begins with the parameter sets.
};

/// A real-time encoder: one picture in, its access unit out, without reordering and without keyframes
/// of its own timing. One thread at a time.
class CompressionSession {
 public:
  virtual ~CompressionSession() = default;
  /// Nothing when the picture could not be compressed. An HDR10 session takes only HDR10 pictures.
  [[nodiscard]] virtual std::optional<AccessUnit> compress(const Picture& picture,
                                                           const FrameOptions& options) = 0;
};

/// Null when this machine cannot encode that format at that size.
[[nodiscard]] std::unique_ptr<CompressionSession> openCompressionSession(const CompressionSettings& settings);

}  // namespace quorvane::platform
