#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace quorvane::engine {

/// Turns 16-bit little-endian PCM into interleaved 48 kHz stereo: stereo at 48 kHz as it stands, mono
/// at 48 kHz doubled to both sides, mono at 24 kHz doubled and stretched to twice as many frames.
/// Nothing for fewer than two bytes, and for any other rate or channel count, which would play at the
/// wrong speed. A trailing odd byte, or a last half frame, is ignored.
[[nodiscard]] std::optional<std::vector<int16_t>> decodePcm16ToStereo48k(ByteView samples, uint8_t channels,
                                                                         uint16_t sampleRateDiv100);

}  // namespace quorvane::engine
