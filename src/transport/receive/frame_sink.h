#pragma once

#include "transport/receive/media_sinks.h"

namespace quorvane::transport {

/// A whole frame whose references the decoder has.
struct DecodableFrame {
  uint8_t codec = 0;
  Bytes annexB;
  uint64_t timestampUs = 0;
  bool nativeHdr10 = false;
  DecodeFrameContext context;
};

/// Takes frames from the session thread without holding it up.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void submit(DecodableFrame frame) = 0;
  /// A frame's first fragment has come, and the frame will likely be submitted between `from` and
  /// `until`.
  virtual void expectFrame(Instant from, Instant until) {
    (void)from;
    (void)until;
  }
  /// Frames submitted and not finished yet.
  [[nodiscard]] virtual int pendingDecodeCount() const = 0;
};

}  // namespace quorvane::transport
