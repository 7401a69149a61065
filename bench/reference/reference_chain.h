#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// A fixed yardstick for the session's latency: the plainest chain that turns what a screen shows into
// a decoded picture. It is written against the libraries alone and never follows the product, so
// that the product's figures against it say whether the product is fast, not only whether it changed.

namespace quorvane::bench {

/// Where one frame's time went, in milliseconds.
struct FrameTimes {
  std::chrono::steady_clock::time_point captured;  ///< The grab began.
  double grabMs = 0;
  double convertMs = 0;
  double encodeMs = 0;
  double decodeMs = 0;
  double totalMs = 0;
};

/// On one thread and back to back: an XShm grab of the root window, libyuv's ARGB to I420 conversion
/// on one thread, libx264 through libavcodec (ultrafast, zerolatency, four slice threads, a one-frame
/// VBV at the given rate, one keyframe at the start) and libavcodec's H.264 decoder on four slice
/// threads. Used from one thread.
class ReferenceChain {
 public:
  /// Throws std::runtime_error when the display, the encoder or the decoder cannot be opened.
  ReferenceChain(const std::string& display, int width, int height, int bitrateKbps);
  ~ReferenceChain();
  ReferenceChain(const ReferenceChain&) = delete;
  ReferenceChain& operator=(const ReferenceChain&) = delete;

  /// One frame of what the display shows now. Nothing when a stage failed or gave no picture.
  [[nodiscard]] std::optional<FrameTimes> runFrame();

  static constexpr int kFps = 60;
  static constexpr int kSliceThreads = 4;

 private:
  struct Grabber;
  struct Codecs;

  std::unique_ptr<Grabber> grabber_;
  std::unique_ptr<Codecs> codecs_;
};

}  // namespace quorvane::bench
