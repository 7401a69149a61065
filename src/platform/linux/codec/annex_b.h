#pragma once

#include "base/bytes.h"
#include "platform/compression_session.h"

namespace quorvane::platform {

/// An encoder's output in the form that viewers expect: a four-byte start code before every NAL unit,
/// where encoders mix three and four, and no SEI, in which they only advertise themselves.
[[nodiscard]] Bytes normalizeAnnexB(ByteView stream, VideoFormat format);

}  // namespace quorvane::platform
