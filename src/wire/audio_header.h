#pragma once

#include <optional>

#include "base/bytes.h"

namespace quorvane::wire {

enum class AudioCodec : uint8_t { Pcm16 = 0, ImaAdpcm = 1 };

/// Describes the block of samples that follows it in an audio packet.
struct AudioFrameHeaderData {
  static constexpr size_t kSize = 8;
  static constexpr uint16_t kSilence = 0x0001;  ///< A bit of `flags`.

  AudioCodec codec = AudioCodec::ImaAdpcm;
  uint8_t channels = 0;
  uint16_t sampleRateDiv100 = 0;
  uint16_t frames = 0;  ///< For each channel.
  uint16_t flags = 0;

  [[nodiscard]] static std::optional<AudioFrameHeaderData> parse(ByteView payload);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;

  friend bool operator==(const AudioFrameHeaderData&, const AudioFrameHeaderData&) = default;
};

}  // namespace quorvane::wire
