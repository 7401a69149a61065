#pragma once

#include <map>
#include <string>

#include "service/common/wall_time.h"

namespace quorvane::service {

/// Allows each key so many strikes in a window that opens with its first. Used from one thread.
class Throttle {
 public:
  Throttle(int limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  [[nodiscard]] bool blocks(const std::string& key, WallTime now) const {
    return strikes(key, now) >= limit_;
  }

  /// Those in the key's present window.
  [[nodiscard]] int strikes(const std::string& key, WallTime now) const {
    const auto found = tallies_.find(key);
    return found != tallies_.end() && now < found->second.until ? found->second.strikes : 0;
  }

  void strike(const std::string& key, WallTime now) {
    std::erase_if(tallies_, [now](const auto& entry) { return entry.second.until <= now; });
    ++tallies_.try_emplace(key, Tally{.until = now + window_}).first->second.strikes;
  }

 private:
  struct Tally {
    WallTime until;
    int strikes = 0;
  };

  int limit_;
  std::chrono::seconds window_;
  std::map<std::string, Tally> tallies_;
};

}  // namespace quorvane::service
