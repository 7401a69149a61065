#pragma once

namespace quorvane::transport {

/// How good a path is. A higher score replaces a lower one; 0 means that there is no path.
inline constexpr int kRelayScore = 5;
inline constexpr int kRelayLikeScore = 10;  ///< A proxy's stand-in address, no better than a relay.
inline constexpr int kPublicScore = 200;
inline constexpr int kIpv6Score = 300;
inline constexpr int kLanScore = 400;

[[nodiscard]] constexpr bool isRelayed(int score) {
  return score > 0 && score <= kRelayLikeScore;
}
[[nodiscard]] constexpr bool isDirect(int score) {
  return score > kRelayLikeScore;
}
[[nodiscard]] constexpr bool isLan(int score) {
  return score >= kLanScore;
}

}  // namespace quorvane::transport
