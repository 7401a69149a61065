#include "support/link/traced_video.h"

namespace quorvane::test {
namespace {

constexpr size_t kSmallestFrame = 64;
constexpr size_t kKeyframeFactor = 4;

/// Never zero, so that no filler byte can be taken for a start code.
uint8_t fillerByte(uint32_t number, size_t index) {
  uint64_t mixed = (uint64_t{number} << 32 | index) * 0x9E3779B97F4A7C15ULL;
  mixed ^= mixed >> 29;
  return static_cast<uint8_t>(1 + mixed % 255);
}

}  // namespace

std::optional<host::EncoderInfo> TracedEncoder::start(const host::EncoderRequest& request, OnEncoded output) {
  starts_.push_back(request);
  onEncoded_ = std::move(output);
  bitrate_ = request.bitrate;
  fps_ = std::max(request.fps, 1);
  keyframeDue_ = true;
  return host::EncoderInfo{.activeCodec = 2};
}

void TracedEncoder::encode(platform::SharedPicture /*picture*/, Instant captured, bool /*isRefinement*/) {
  if (!onEncoded_) return;
  const bool keyframe = std::exchange(keyframeDue_, false);
  const uint32_t number = nextNumber_++;
  const std::optional<uint32_t> reference = keyframe ? std::nullopt : std::optional(number - 1);

  size_t size =
      std::max<size_t>(uint64_t{bitrate_.value} * 1000 / 8 / static_cast<size_t>(fps_), kSmallestFrame);
  if (keyframe) size *= kKeyframeFactor;
  Bytes annexB(size);
  ByteWriter writer(annexB);
  writer.u32(1).u32(number).u32(reference.value_or(0));
  for (size_t index = kHeaderSize; index < size; ++index) annexB[index] = fillerByte(number, index);

  encoded_[number] = {annexB, keyframe, reference};
  onEncoded_({.codec = 2, .keyframe = keyframe, .timestamp = captured, .annexB = std::move(annexB)});
}

void CheckingDecoder::submit(transport::DecodableFrame frame) {
  ++decoded_;
  lastPicture_ = now;
  if (frame.annexB.size() < TracedEncoder::kHeaderSize) {
    ++damaged_;
    return;
  }
  ByteReader reader(frame.annexB);
  reader.u32();
  const uint32_t number = reader.u32();
  const auto made = encoder_.encoded().find(number);
  if (made == encoder_.encoded().end() || made->second.annexB != frame.annexB) {
    ++damaged_;
    return;
  }
  if (made->second.keyframe) ++keyframes_;
  const auto reference = made->second.reference;
  if (number <= newest_ || (reference && !held_.contains(*reference))) ++unreferenced_;
  newest_ = std::max(newest_, number);
  held_.insert(number);
  decodedTimes_.insert(frame.timestampUs);
}

}  // namespace quorvane::test
