#pragma once

#include <cstdlib>

namespace quorvane::fuzz {

/// Stops the fuzzer, which then saves the input and prints where it happened.
inline void invariant(bool holds) {
  if (!holds) std::abort();
}

}  // namespace quorvane::fuzz
