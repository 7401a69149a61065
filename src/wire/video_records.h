#pragma once

#include <optional>

#include "base/bytes.h"
#include "base/time.h"
#include "wire/stream_config.h"

namespace quorvane::wire {

/// The most that a fragment carries, sub-header and extensions included.
inline constexpr size_t kMaxFragmentPayload = 1136;

/// The start of every video fragment. Fragment 0 goes on with the timing extension and the
/// long-term-reference id, each when its flag is set; Annex-B bytes follow.
struct VideoSubHeader {
  static constexpr size_t kSize = 4;

  // Bits of `frameFlags`.
  static constexpr uint8_t kKeyframe = 0x01;
  static constexpr uint8_t kToneMapped = 0x02;
  static constexpr uint8_t kHasLtrId = 0x04;
  static constexpr uint8_t kHdr10 = 0x08;
  static constexpr uint8_t kLtrRecovery = 0x10;
  static constexpr uint8_t kRefinement = 0x20;
  static constexpr uint8_t kHasTiming = 0x40;  ///< In fragment 0 only.

  VideoCodec codec = VideoCodec::H264;
  uint8_t frameFlags = 0;
  uint16_t fecGroupSize = 0;

  [[nodiscard]] static std::optional<VideoSubHeader> parse(ByteView payload);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;

  [[nodiscard]] bool has(uint8_t flag) const { return (frameFlags & flag) != 0; }
  /// Where the Annex-B bytes begin, given that this is fragment 0's sub-header.
  [[nodiscard]] size_t frag0DataOffset() const;
};

/// Where a frame's time went on the host. It travels in steps of 10 µs, saturated at 655 ms.
struct FrameTimingExt {
  static constexpr size_t kSize = 8;

  Micros capture{};
  Micros encode{};
  Micros pacer{};
  Micros total{};

  /// From the bytes behind the sub-header.
  [[nodiscard]] static std::optional<FrameTimingExt> parse(ByteView extension);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;
};

/// The long-term-reference frame that fragment 0 names, if it names one.
[[nodiscard]] std::optional<uint32_t> parseFrag0LtrRefFrameId(ByteView payload);

}  // namespace quorvane::wire
