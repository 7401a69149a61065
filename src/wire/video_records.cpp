#include "wire/video_records.h"

namespace quorvane::wire {
namespace {

constexpr Micros kTimingStep = 10us;

}  // namespace

std::optional<VideoSubHeader> VideoSubHeader::parse(ByteView payload) {
  ByteReader in(payload);
  return in.ifWhole(
      VideoSubHeader{.codec = VideoCodec{in.u8()}, .frameFlags = in.u8(), .fecGroupSize = in.u16()});
}

std::array<uint8_t, VideoSubHeader::kSize> VideoSubHeader::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter(bytes).u8(static_cast<uint8_t>(codec)).u8(frameFlags).u16(fecGroupSize);
  return bytes;
}

size_t VideoSubHeader::frag0DataOffset() const {
  return kSize + (has(kHasTiming) ? FrameTimingExt::kSize : 0) + (has(kHasLtrId) ? sizeof(uint32_t) : 0);
}

std::optional<FrameTimingExt> FrameTimingExt::parse(ByteView extension) {
  ByteReader in(extension);
  const auto next = [&] { return in.u16() * kTimingStep; };
  return in.ifWhole(FrameTimingExt{.capture = next(), .encode = next(), .pacer = next(), .total = next()});
}

std::array<uint8_t, FrameTimingExt::kSize> FrameTimingExt::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter out(bytes);
  for (const Micros time : {capture, encode, pacer, total}) out.u16(saturate<uint16_t>(time / kTimingStep));
  return bytes;
}

std::optional<uint32_t> parseFrag0LtrRefFrameId(ByteView payload) {
  const auto subHeader = VideoSubHeader::parse(payload);
  if (!subHeader || !subHeader->has(VideoSubHeader::kHasLtrId)) return std::nullopt;
  ByteReader in(payload);
  in.take(subHeader->frag0DataOffset() - sizeof(uint32_t));
  return in.ifWhole(in.u32());
}

}  // namespace quorvane::wire
