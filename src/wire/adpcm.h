#pragma once

#include <optional>

#include "base/bytes.h"

// IMA ADPCM audio blocks. Each starts with the state of its channels (predictor i16, step index, a zero
// byte), so it decodes by itself and a lost block damages no other. Codes follow, low nibble first.

namespace quorvane::wire {

struct AdpcmChannelState {
  int16_t predictor = 0;
  uint8_t stepIndex = 0;

  friend bool operator==(AdpcmChannelState, AdpcmChannelState) = default;
};

/// Compresses interleaved 48 kHz stereo, carrying its state from block to block. One thread at a time.
class MacImaAdpcmEncoder {
 public:
  using ChannelState = AdpcmChannelState;

  /// One byte a frame, after 8 bytes of header. Only the zero header when there is no whole frame.
  [[nodiscard]] Bytes encodeStereo(std::span<const int16_t> pcm);
  /// One byte for every four frames, after 4 bytes of header. Only the zero header below four frames.
  [[nodiscard]] Bytes encodeMono24kFromStereo48k(std::span<const int16_t> pcm);
  void reset() { *this = {}; }

  /// Returns the 4-bit code and moves `state` to where the decoder's will be.
  static uint8_t encodeSample(int16_t sample, ChannelState& state);

 private:
  ChannelState left_;
  ChannelState right_;
  ChannelState mono_;
};

/// Turns one block into interleaved 48 kHz stereo, or nothing when it holds no codes. Any thread.
struct AppleImaAdpcmDecoder {
  [[nodiscard]] static std::optional<std::vector<int16_t>> decodeStereo(ByteView block);
  [[nodiscard]] static std::optional<std::vector<int16_t>> decodeMono24kToStereo48k(ByteView block);
};

}  // namespace quorvane::wire
