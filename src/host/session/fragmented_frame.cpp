/*
 * Lays an encoded frame out as payloads of the largest size, of which only the last may be
 * shorter. Each opens with a sub-header, and the first also carries the timing record. The
 * constructor does all the copying; later calls find a payload by multiplication and return views
 * into the buffer, which must not outlive the frame.
 */
#include "host/session/fragmented_frame.h"

#include "wire/rs_fec.h"
#include "wire/video_records.h"

namespace quorvane::host {
namespace {

using wire::FrameTimingExt;
using wire::kMaxFragmentPayload;
using wire::VideoSubHeader;

constexpr size_t kBodySize = kMaxFragmentPayload - VideoSubHeader::kSize;

// Rounds up, with the timing record counted as part of the first body. If a body held 100 bytes
// and the record took 10, 190 bytes of video would make 2 fragments and 191 would make 3.
size_t countFragments(const EncodedMacFrame& frame) {
  return (FrameTimingExt::kSize + frame.annexB.size() + kBodySize - 1) / kBodySize;
}

uint8_t flagsOf(const EncodedMacFrame& frame) {
  return static_cast<uint8_t>((frame.keyframe ? VideoSubHeader::kKeyframe : 0) |
                              (frame.nativeHdr10 ? VideoSubHeader::kHdr10 : 0) |
                              (frame.isRefinement ? VideoSubHeader::kRefinement : 0));
}

FrameTimingExt timingOf(const EncodedMacFrame& frame, Instant now) {
  // A capture stamp later than `now` would give a negative age, so the encoding time stands in for
  // it. With an age of 9 ms and 4 ms of encoding, 5 ms count as capture.
  const Micros age = now >= frame.timestamp ? now - frame.timestamp : frame.encodeTime;
  return {.capture = std::max(age - frame.encodeTime, 0us), .encode = frame.encodeTime, .total = age};
}

}  // namespace

// The packet header holds the count in 16 bits, so 65535 fragments are the most. Check this before
// constructing a frame, since `header` narrows the count without a test.
bool FragmentedFrame::fits(const EncodedMacFrame& frame) {
  return std::in_range<uint16_t>(countFragments(frame));
}

// `count_` must stay declared before `payloads_`, whose size is computed from it.
FragmentedFrame::FragmentedFrame(const EncodedMacFrame& frame, uint32_t id, Instant now)
    : id_(id),
      captured_(frame.timestamp),
      count_(countFragments(frame)),
      payloads_(count_ * VideoSubHeader::kSize + FrameTimingExt::kSize + frame.annexB.size()) {
  const VideoSubHeader later{.codec = static_cast<wire::VideoCodec>(frame.codec),
                             .frameFlags = flagsOf(frame),
                             .fecGroupSize = static_cast<uint16_t>(std::min(count_, kFecGroupSize))};
  VideoSubHeader first = later;
  first.frameFlags |= VideoSubHeader::kHasTiming;

  ByteReader source(frame.annexB);
  const auto upTo = [&](size_t size) { return source.take(std::min(size, source.remaining())); };

  ByteWriter out(payloads_);
  out.bytes(first.serialize()).bytes(timingOf(frame, now).serialize());
  // The first body gives up the bytes that the timing record took, so the second payload starts
  // exactly at `kMaxFragmentPayload`, where `payload` looks for it.
  out.bytes(upTo(kBodySize - FrameTimingExt::kSize));
  while (source.remaining() > 0) out.bytes(later.serialize()).bytes(upTo(kBodySize));
}

ByteView FragmentedFrame::payload(size_t index) const {
  const ByteView rest = ByteView(payloads_).subspan(index * kMaxFragmentPayload);
  return rest.first(std::min(rest.size(), kMaxFragmentPayload));
}

wire::PacketHeader FragmentedFrame::header(wire::PacketType type, size_t index) const {
  return {.type = type,
          .frameId = id_,
          .fragIdx = static_cast<uint16_t>(index),
          .fragCount = static_cast<uint16_t>(count_),
          .timestampUs = toTimestampUs(captured_)};
}

// The last group may be short: of 30 fragments, group 2 starts at 24 and has 6. `group` must name
// an existing group, or the subtraction wraps round.
std::vector<Bytes> FragmentedFrame::buildParities(size_t group, int parityCount) const {
  if (parityCount == 0) return {};
  const size_t first = group * kFecGroupSize;
  const size_t size = std::min(kFecGroupSize, count_ - first);
  std::array<ByteView, kFecGroupSize> shards;
  for (size_t i = 0; i < size; ++i) shards[i] = payload(first + i);
  return wire::HostRsFec::buildParities(std::span(shards).first(size), parityCount);
}

}  // namespace quorvane::host
