#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/units.h"
#include "engine/video/video_toolbox_decoder.h"
#include "frame_journey.h"
#include "platform/compression_session.h"

namespace quorvane::bench {

/// What a session does to a frame, with nothing else: the agent's capture and conversion, its encoder
/// with the same settings and the viewer's decoder, back to back on the calling thread, with no
/// network, no queues and no pacing between them. Used from one thread.
class BareChain {
 public:
  BareChain(const std::string& display, platform::Size size, platform::VideoFormat format, Kbps bitrate);
  ~BareChain();

  /// One frame of what the display shows now. Nothing when it could not be encoded or decoded.
  [[nodiscard]] std::optional<FrameJourney> runFrame();

 private:
  struct Capture;

  std::unique_ptr<Capture> capture_;
  platform::Picture picture_;
  platform::CompressionSettings settings_;
  std::unique_ptr<platform::CompressionSession> encoder_;
  engine::VideoToolboxDecoder decoder_;
  bool keyframeDue_ = true;
};

}  // namespace quorvane::bench
