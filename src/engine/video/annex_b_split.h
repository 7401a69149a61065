#pragma once

#include <vector>

#include "base/bytes.h"

namespace quorvane::engine {

/// The NAL units of an Annex-B access unit, without their start codes, in order. Bytes before the first
/// start code are dropped, and so are empty units. The four-byte start code is tried before the
/// three-byte one, so a unit never ends in the first zero of the next start code.
[[nodiscard]] std::vector<ByteView> splitAnnexB(ByteView annexB);

}  // namespace quorvane::engine
