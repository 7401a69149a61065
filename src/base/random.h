#pragma once

#include "base/bytes.h"

namespace quorvane {

/// Fills `buffer` from the system's secure generator. Any thread.
void fillRandom(ByteSpan buffer);

template <size_t Count>
[[nodiscard]] std::array<uint8_t, Count> randomBytes() {
  std::array<uint8_t, Count> bytes;
  fillRandom(bytes);
  return bytes;
}

}  // namespace quorvane
