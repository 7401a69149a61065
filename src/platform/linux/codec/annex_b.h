#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"
#include "platform/compression_session.h"

namespace quorvane::platform {

/// What begins every NAL unit in the streams that viewers are given, and in a decoder's parameter sets.
inline constexpr std::array<uint8_t, 4> kStartCode{0, 0, 0, 1};

/// An encoder's output in the form that viewers expect: a four-byte start code before every NAL unit,
/// where encoders mix three and four, and no SEI, in which they only advertise themselves.
[[nodiscard]] Bytes normalizeAnnexB(ByteView stream, VideoFormat format);

}  // namespace quorvane::platform
