#pragma once

#include <cstdio>

// How a benchmark hands its results to scripts/bench: one line for each figure.

namespace quorvane::bench {

struct Target {
  const char* relation;
  double bound;
};

[[nodiscard]] constexpr Target atMost(double bound) {
  return {"at_most", bound};
}
[[nodiscard]] constexpr Target atLeast(double bound) {
  return {"at_least", bound};
}

inline void printFigure(const char* name, double value) {
  std::printf("figure %s %.2f\n", name, value);
}

/// With six digits, so that the target is judged on the figure, not on its rounding: 0.8508 is not
/// at most 0.85.
inline void printFigure(const char* name, double value, Target target) {
  std::printf("figure %s %.6g %s %g\n", name, value, target.relation, target.bound);
}

}  // namespace quorvane::bench
