#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A fixed yardstick for work on HDR10 pictures: a 10-bit HEVC stream made with settings of its own, and
// a plain decoder of it. Like the session's reference chain, it is written against the libraries
// alone and never follows the product.

namespace quorvane::bench {

/// libx265 through libavcodec at its ultrafast and zerolatency settings (Main 10, BT.2020 and PQ, one
/// frame thread, one keyframe at the start), and libavcodec's HEVC decoder on slice threads, one for
/// each core. Used from one thread.
class ReferenceHevc10 {
 public:
  /// Throws std::runtime_error when the encoder or the decoder cannot be opened.
  ReferenceHevc10(int width, int height, int bitrateKbps);
  ~ReferenceHevc10();
  ReferenceHevc10(const ReferenceHevc10&) = delete;
  ReferenceHevc10& operator=(const ReferenceHevc10&) = delete;

  /// One frame of 10-bit 4:2:0 planes (Y, Cb, Cr), strides in bytes, as an Annex B access unit.
  /// Throws std::runtime_error when it gives nothing.
  [[nodiscard]] std::vector<uint8_t> encode(const uint8_t* const planes[3], const int strides[3]);
  /// Decodes one access unit of that stream, in milliseconds. Throws when it gives no picture.
  [[nodiscard]] double decodeMs(const std::vector<uint8_t>& accessUnit);

 private:
  struct Codecs;
  std::unique_ptr<Codecs> codecs_;
};

}  // namespace quorvane::bench
