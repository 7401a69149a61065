#pragma once

#include <string>

#include "service/common/source_key.h"
#include "service/common/throttle.h"

namespace quorvane::service {

/// Counts wrong passwords for one kind of target (an account, a device) by source and target, so that a
/// guesser locks out only itself. When a target is guessed at from many sources, each source is allowed
/// one wrong try in place of several: guessing is slowed, and its owner still gets in from anywhere that
/// has not guessed wrong. Used from one thread.
class WrongPasswords {
 public:
  struct Limits {
    int perSource;
    std::chrono::seconds sourceWindow;
    int beforeSlowing;  ///< Wrong tries from all sources together.
    std::chrono::seconds targetWindow;
  };

  explicit WrongPasswords(Limits limits)
      : limits_(limits),
        bySource_(limits.perSource, limits.sourceWindow),
        byTarget_(limits.beforeSlowing, limits.targetWindow) {}

  /// The refusal to give before the password is even checked.
  [[nodiscard]] bool blocks(const std::string& source, const std::string& target, WallTime now) const {
    const int allowed = byTarget_.blocks(target, now) ? 1 : limits_.perSource;
    return bySource_.strikes(key(source, target), now) >= allowed;
  }

  void strike(const std::string& source, const std::string& target, WallTime now) {
    bySource_.strike(key(source, target), now);
    byTarget_.strike(target, now);
  }

 private:
  static std::string key(const std::string& source, const std::string& target) {
    return sourceKey(source) + ' ' + target;
  }

  Limits limits_;
  Throttle bySource_;
  Throttle byTarget_;
};

}  // namespace quorvane::service
