#include "base/band_pool.h"

#include <sched.h>

#include <algorithm>
#include <string>

#include "base/serial_queue.h"

namespace quorvane {

// A program held to some cores (a container's CPU set, `taskset`) would crowd them with threads if it
// counted all that the machine has. The encoders and decoders count the same way.
int coreCount() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

BandPool::BandPool(std::string_view name, int bands) {
  for (int index = 1; index < std::max(bands, 1); ++index) {
    workers_.emplace_back([this, index, name = std::string(name)](const std::stop_token& stop) {
      nameThisThread(name);
      serve(index, stop);
    });
  }
}

void BandPool::run(const Band& band) {
  {
    const std::lock_guard lock(mutex_);
    job_ = &band;
    ++jobNumber_;
    unfinished_ = static_cast<int>(workers_.size());
  }
  changed_.notify_all();
  const Instant started = monotonicNow();
  band(0, bands());
  std::unique_lock lock(mutex_);
  // The other bands are as large as this one: they end about when it did.
  const Instant finished = monotonicNow();
  constexpr Micros kLeastPoll = 200us;
  doneAhead_.expect(finished, finished + std::max(finished - started, kLeastPoll));
  while (unfinished_ != 0) {
    doneAhead_.waitOn(changed_, lock, std::nullopt);
  }
  doneAhead_.met();
  job_ = nullptr;
}

void BandPool::serve(int index, const std::stop_token& stop) {
  uint64_t done = 0;
  std::unique_lock lock(mutex_);
  while (changed_.wait(lock, stop, [&] { return jobNumber_ != done; })) {
    done = jobNumber_;
    const Band& band = *job_;
    lock.unlock();
    band(index, bands());
    lock.lock();
    if (--unfinished_ == 0) {
      lock.unlock();
      doneAhead_.signal();
      changed_.notify_all();
      lock.lock();
    }
  }
}

}  // namespace quorvane
