#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "service/captcha/puzzle.h"
#include "service/common/source_key.h"
#include "service/common/throttle.h"

namespace quorvane::service {

struct CaptchaChallenge {
  std::string token;
  std::string secretKey;
  Bytes backgroundPng;
  Bytes piecePng;
};

/// The slider captchas that are out. Each allows one try, and once passed, one sign-in or registration.
/// Used from one thread.
class Captchas {
 public:
  /// A little longer than the app shows an untouched puzzle.
  static constexpr auto kLifetime = 180s;
  static constexpr int kTolerancePixels = 5;

  /// Throws a Refusal when `source` asks too often. A puzzle drawn beforehand saves drawing one here.
  [[nodiscard]] CaptchaChallenge issue(const std::string& source, WallTime now,
                                       std::optional<Puzzle> puzzle = {});
  /// Whether `issue` would draw a puzzle for `source`.
  [[nodiscard]] bool wouldIssue(const std::string& source, WallTime now) const {
    return !requests_.blocks(sourceKey(source), now);
  }
  /// Whether `redeem` would take `verification`.
  [[nodiscard]] bool hasPassed(const std::string& verification, WallTime now) const {
    const auto found = passedUntil_.find(verification);
    return found != passedUntil_.end() && now < found->second;
  }
  /// `encodedPoint` is the piece's position, encrypted with the challenge's key.
  [[nodiscard]] bool check(const std::string& token, std::string_view encodedPoint, WallTime now);
  /// Uses up "token---encodedPoint" of a passed check. Throws a Refusal for anything else.
  void redeem(const std::string& verification, WallTime now);

 private:
  struct Open {
    std::string secretKey;
    int solution;
    WallTime expiresAt;
  };

  void dropExpired(WallTime now);

  std::map<std::string, Open> open_;
  std::map<std::string, WallTime> passedUntil_;
  Throttle requests_{60, 1min};
};

}  // namespace quorvane::service
