#pragma once

#include <map>
#include <set>
#include <vector>

#include "host/media/video_encoder.h"
#include "transport/receive/frame_sink.h"

namespace quorvane::test {

/// An encoder whose access units say which picture they are and which one they build on. Each has the
/// size that the bit rate allows, and bytes of its own, so that any damage shows. One thread.
class TracedEncoder final : public host::VideoEncoder {
 public:
  struct Encoded {
    Bytes annexB;
    bool keyframe = false;
    std::optional<uint32_t> reference;  ///< The picture before it, unless it is a keyframe.
  };

  std::optional<host::EncoderInfo> start(const host::EncoderRequest& request, OnEncoded output) override;
  void stop() override { onEncoded_ = nullptr; }
  void encode(platform::SharedPicture picture, Instant captured, bool isRefinement) override;
  void forceKeyframe() override { keyframeDue_ = true; }
  void updateBitrate(Kbps bitrate) override { bitrate_ = bitrate; }

  [[nodiscard]] Kbps bitrate() const { return bitrate_; }
  [[nodiscard]] const std::vector<host::EncoderRequest>& starts() const { return starts_; }
  /// What it made, by the number that each access unit carries.
  [[nodiscard]] const std::map<uint32_t, Encoded>& encoded() const { return encoded_; }

  static constexpr size_t kHeaderSize = 12;

 private:
  OnEncoded onEncoded_;
  std::vector<host::EncoderRequest> starts_;
  std::map<uint32_t, Encoded> encoded_;
  Kbps bitrate_;
  int fps_ = 60;
  bool keyframeDue_ = true;
  uint32_t nextNumber_ = 1;
};

/// A decoder that checks every frame against what the encoder made: the same bytes, and a reference
/// that it was given before. It decodes at once. One thread.
class CheckingDecoder final : public transport::FrameSink {
 public:
  explicit CheckingDecoder(const TracedEncoder& encoder) : encoder_(encoder) {}

  void submit(transport::DecodableFrame frame) override;
  [[nodiscard]] int pendingDecodeCount() const override { return 0; }

  [[nodiscard]] int64_t decoded() const { return decoded_; }
  [[nodiscard]] int64_t keyframes() const { return keyframes_; }
  /// Frames that differ from every access unit that was made.
  [[nodiscard]] int64_t damaged() const { return damaged_; }
  /// Frames whose reference the decoder lacked, or that came twice or out of order.
  [[nodiscard]] int64_t unreferenced() const { return unreferenced_; }
  [[nodiscard]] std::optional<Instant> lastPicture() const { return lastPicture_; }
  /// Whether the frame with this capture time reached the decoder whole.
  [[nodiscard]] bool decodedFrameOf(uint64_t timestampUs) const {
    return decodedTimes_.contains(timestampUs);
  }

  /// The time, taken when a frame is submitted.
  Instant now;

 private:
  const TracedEncoder& encoder_;
  std::set<uint32_t> held_;
  std::set<uint64_t> decodedTimes_;
  uint32_t newest_ = 0;
  int64_t decoded_ = 0;
  int64_t keyframes_ = 0;
  int64_t damaged_ = 0;
  int64_t unreferenced_ = 0;
  std::optional<Instant> lastPicture_;
};

}  // namespace quorvane::test
