#pragma once

#include <string>

#include "base/bytes.h"

namespace quorvane::test {

/// The bytes that `digits` spells. Blanks may set fields apart.
[[nodiscard]] inline Bytes hex(std::string digits) {
  std::erase(digits, ' ');
  Bytes bytes;
  for (size_t i = 0; i < digits.size(); i += 2) bytes.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace quorvane::test
