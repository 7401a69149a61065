#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace quorvane::test {

/// Looks at the two pictures as a user would: the piece belongs where the background is darkest under it.
[[nodiscard]] int findGap(ByteView backgroundPng, ByteView piecePng);

/// A position as the app sends it.
[[nodiscard]] std::string encodeCaptchaPoint(std::string_view secretKey, int x);

}  // namespace quorvane::test
