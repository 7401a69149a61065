#pragma once

#include <string_view>

#include "base/bytes.h"

// Arithmetic in GF(256) modulo x^8 + x^4 + x^3 + x^2 + 1. Addition is XOR. Any thread.

namespace quorvane::wire::gf256 {

/// Powers of 2 and their logarithms. `exp` goes round twice, so a sum of two logarithms indexes it.
struct Tables {
  std::array<uint8_t, 512> exp{};
  std::array<uint8_t, 256> log{};
};

inline constexpr Tables kTables = [] {
  constexpr unsigned kPolynomial = 0x11D;
  Tables tables;
  unsigned power = 1;
  for (size_t i = 0; i < tables.exp.size(); ++i) {
    tables.exp[i] = static_cast<uint8_t>(power);
    if (i < 255) tables.log[power] = static_cast<uint8_t>(i);
    power = power << 1 ^ (power > 127 ? kPolynomial : 0);
  }
  return tables;
}();

[[nodiscard]] constexpr uint8_t mul(uint8_t a, uint8_t b) {
  return a == 0 || b == 0 ? 0 : kTables.exp[kTables.log[a] + kTables.log[b]];
}

[[nodiscard]] constexpr uint8_t inv(uint8_t a) {
  assert(a != 0);
  return kTables.exp[255 - kTables.log[a]];
}

/// `sum[i] ^= mul(factor, source[i])` as far as both reach, with the widest vectors the processor has.
void multiplyAdd(ByteSpan sum, uint8_t factor, ByteView source);

/// One implementation of `multiplyAdd`.
struct Kernel {
  std::string_view name;
  void (*run)(uint8_t* sum, uint8_t factor, const uint8_t* source, size_t count);
};

/// Those that this processor can run, from the portable one to the fastest.
[[nodiscard]] std::vector<Kernel> supportedKernels();

}  // namespace quorvane::wire::gf256
