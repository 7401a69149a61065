#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "base/wake_ahead.h"

namespace quorvane {

/// The cores that the calling thread may run on, at least one.
[[nodiscard]] int coreCount();

/// Threads that share one job out in bands and wait until every band is done. Made once for the life
/// of its user: starting threads for every picture would cost more than the work. One caller at a time.
class BandPool {
 public:
  /// The work of band `index` of `count`.
  using Band = std::function<void(int index, int count)>;

  /// `bands` is the most a job is cut into; the caller's own thread does one of them.
  BandPool(std::string_view name, int bands);
  /// The workers see the stop at once: they wait on it as on a job.
  ~BandPool() = default;
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  [[nodiscard]] int bands() const { return static_cast<int>(workers_.size()) + 1; }
  /// Runs `band` once for each band, in parallel, and returns when all have returned.
  void run(const Band& band);

 private:
  void serve(int index, const std::stop_token& stop);

  std::mutex mutex_;
  std::condition_variable_any changed_;
  const Band* job_ = nullptr;
  uint64_t jobNumber_ = 0;
  int unfinished_ = 0;
  WakeAhead doneAhead_;                ///< For the caller, who waits for the last band.
  std::vector<std::jthread> workers_;  ///< Last, so that they stop before what they use goes.
};

}  // namespace quorvane
