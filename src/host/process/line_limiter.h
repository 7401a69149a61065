#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/time.h"

namespace quorvane::host {

/// Keeps a flood of one log line from filling the log: each line passes a few times a second, and
/// the repeats beyond that are counted, and told with the first line that comes after their second.
/// Lines are told apart by their tag and text, without the figures in it: a sender that changes a
/// number on every packet floods the log as surely as one that repeats itself. One thread at a time.
class LineLimiter {
 public:
  static constexpr int kPerSecond = 5;

  struct Line {
    std::string tag;
    std::string message;

    friend bool operator==(const Line&, const Line&) = default;
  };

  /// What to write now, in order: the counts of earlier floods whose second is over, then `line`
  /// unless it is one repeat too many.
  [[nodiscard]] std::vector<Line> admit(const Line& line, Instant now);

 private:
  /// Beyond this many different lines in one second, lines pass uncounted.
  static constexpr size_t kMaxTracked = 256;

  struct Window {
    std::string first;  ///< The first line's own text.
    Instant end;
    int passed = 0;
    int held = 0;
    bool allAlike = true;  ///< Whether every line held back was `first` itself.
  };

  struct Hash {
    size_t operator()(const Line& line) const;
  };

  void closeWindows(Instant now, std::vector<Line>& out);

  std::unordered_map<Line, Window, Hash> windows_;
};

}  // namespace quorvane::host
