#pragma once

#include <optional>

#include "base/bytes.h"
#include "base/units.h"

namespace quorvane::wire {

/// The fragments of one frame that the viewer wants again.
struct NackData {
  static constexpr size_t kMaxIndices = 32;

  uint32_t frameId = 0;
  std::vector<uint16_t> missing;

  [[nodiscard]] static std::optional<NackData> parse(ByteView payload);
};

/// Carries the first `NackData::kMaxIndices` of `missing`.
[[nodiscard]] Bytes buildNackPayload(uint32_t frameId, std::span<const uint16_t> missing);

/// The viewer's report on one interval. Parsing holds each figure to what it can mean.
struct FeedbackData {
  static constexpr size_t kSize = 20;
  static constexpr uint16_t kMaxLossPermille = 1000;
  /// A delay grows by at most a second each second, while nothing gets through.
  static constexpr int32_t kMaxOwdSlope = 1'000'000;

  uint16_t rttMs = 0;
  uint16_t lossPermille = 0;
  uint16_t fps = 0;
  uint16_t fecRecovered = 0;
  Kbps rxKbps;
  // The short form of the report ends here.
  int32_t owdSlope = 0;  ///< Trend of the one-way delay, in microseconds per second.
  uint16_t maxLossBurst = 0;
  uint16_t decodeQueueDepth = 0;

  [[nodiscard]] static std::optional<FeedbackData> parse(ByteView payload);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;

  friend bool operator==(const FeedbackData&, const FeedbackData&) = default;
};

/// Which of the packets up to `baseSeq` have arrived.
struct TransportAckData {
  static constexpr size_t kSize = 28;

  // Bits of `flags`. Bits 2 to 7 count the frames that wait for the decoder.
  static constexpr uint16_t kQueueDelayHigh = 0x0001;
  static constexpr uint16_t kSawLoss = 0x0002;
  static constexpr uint16_t kExtendedMasks = 0x0100;
  static constexpr int kPendingDecodeShift = 2;
  static constexpr int kMaxPendingDecodes = 63;

  uint32_t baseSeq = 0;
  std::array<uint32_t, 4> masks{};  ///< Bit k - 1, counted through all four, stands for `baseSeq` - k.
  int32_t queueDelayUs = 0;         ///< Never negative once parsed.
  uint16_t rxKiB = 0;
  uint16_t flags = 0;

  /// The last three masks may be left off.
  [[nodiscard]] static std::optional<TransportAckData> parse(ByteView payload);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;

  [[nodiscard]] bool has(uint16_t flag) const { return (flags & flag) != 0; }
  [[nodiscard]] int pendingDecodes() const { return flags >> kPendingDecodeShift & kMaxPendingDecodes; }
  /// How far behind `baseSeq` the masks reach.
  [[nodiscard]] int32_t window() const { return has(kExtendedMasks) ? 128 : 32; }
  /// Whether `baseSeq` - `offset` has arrived.
  [[nodiscard]] bool isOffsetAcked(int32_t offset) const;

  friend bool operator==(const TransportAckData&, const TransportAckData&) = default;
};

}  // namespace quorvane::wire
