#pragma once

#include <algorithm>
#include <vector>

#include "base/time.h"

// Where the time of one frame went, from the start of its capture to its decoded picture.

namespace quorvane::bench {

struct FrameJourney {
  Instant captured;  ///< Capture began.
  double captureMs = 0;
  double convertMs = 0;  ///< Zero where it cannot be told from capture: it is counted there.
  double encodeMs = 0;
  double sendReceiveMs = 0;  ///< From the encoder's output to the decoder's queue.
  double arrivalMs = 0;      ///< Of that, from the frame's first fragment to its last.
  double decodeMs = 0;  ///< Waiting for the decoder and decoding, until the picture is ready for the window.
  double decodeWaitMs = 0;  ///< Of that, in the transport's queue before the decoder took the frame.
  double totalMs = 0;
};

[[nodiscard]] inline double percentile(std::vector<double> values, int percent) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

/// One stage's median over the journeys.
[[nodiscard]] inline double medianOf(const std::vector<FrameJourney>& journeys, double FrameJourney::*stage) {
  std::vector<double> values;
  for (const FrameJourney& journey : journeys) values.push_back(journey.*stage);
  return percentile(std::move(values), 50);
}

[[nodiscard]] inline double totalPercentile(const std::vector<FrameJourney>& journeys, int percent) {
  return percentile(
      [&] {
        std::vector<double> totals;
        for (const FrameJourney& journey : journeys) totals.push_back(journey.totalMs);
        return totals;
      }(),
      percent);
}

}  // namespace quorvane::bench
