/*
 * Turns one block of samples into stereo by a path chosen from channel count and rate, keeping
 * nothing between calls, so smoothing starts afresh with each block.
 */
#include "engine/audio/pcm_decoding.h"

namespace quorvane::engine {
namespace {

// Rates are in hundreds of hertz: 480 means 48000.
constexpr uint16_t kRate48k = 480;
constexpr uint16_t kRate24k = 240;

int16_t sampleAt(ByteView samples, size_t index) {
  return static_cast<int16_t>(samples[2 * index] | samples[2 * index + 1] << 8);
}

}  // namespace

std::optional<std::vector<int16_t>> decodePcm16ToStereo48k(ByteView samples, uint8_t channels,
                                                           uint16_t sampleRateDiv100) {
  const size_t count = samples.size() / 2;
  if (count == 0) return std::nullopt;
  std::vector<int16_t> out;
  if (channels == 1 && sampleRateDiv100 == kRate24k) {
    out.reserve(4 * count);
    int16_t previous = sampleAt(samples, 0);
    for (size_t i = 0; i < count; ++i) {
      const int16_t current = sampleAt(samples, i);
      // The sum is an int, so it cannot overflow. Samples 100 then 201 give mean 150 and the
      // frames 150, 150, 201, 201; the first sample is averaged with itself.
      const auto mean = static_cast<int16_t>((previous + current) >> 1);
      out.insert(out.end(), {mean, mean, current, current});
      previous = current;
    }
  } else if (channels == 1 && sampleRateDiv100 == kRate48k) {
    out.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), 2, sampleAt(samples, i));
  } else if (channels == 2 && sampleRateDiv100 == kRate48k) {
    // Clearing the lowest bit rounds down to whole frames: 5 samples reserve 4.
    out.reserve(count & ~size_t{1});
    for (size_t i = 0; i + 1 < count; i += 2)
      out.insert(out.end(), {sampleAt(samples, i), sampleAt(samples, i + 1)});
  } else {
    return std::nullopt;
  }
  return out;
}

}  // namespace quorvane::engine
