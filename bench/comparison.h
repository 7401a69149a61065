#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quorvane::bench {

/// A benchmark that measured the wrong thing must not print a figure.
inline void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "benchmark failed: %s\n", what);
  std::exit(EXIT_FAILURE);
}

struct Comparison {
  double nanoseconds;  ///< For one call of our code.
  double ratio;        ///< Our time over the reference's.
};

/// Times two operations in short alternating batches and takes medians, so that a busy machine or a
/// changing clock speed treats both alike.
[[nodiscard]] Comparison compare(auto ours, auto reference) {
  constexpr int kRounds = 2'001;
  constexpr int kCallsPerBatch = 50;
  const auto timeOneCall = [](auto& operation) {
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < kCallsPerBatch; ++call) operation();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / kCallsPerBatch;
  };

  std::vector<double> times;
  std::vector<double> ratios;
  for (int round = 0; round < kRounds; ++round) {
    times.push_back(timeOneCall(ours));
    ratios.push_back(times.back() / timeOneCall(reference));
  }
  std::ranges::sort(times);
  std::ranges::sort(ratios);
  return {.nanoseconds = times[kRounds / 2], .ratio = ratios[kRounds / 2]};
}

}  // namespace quorvane::bench
