#include "base/wake_ahead.h"

namespace quorvane {
namespace {

/// Tells the processor that this is a wait loop, so that it spends less on it and lets a sibling
/// thread on the same core run.
void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void WakeAhead::poll(std::unique_lock<std::mutex>& lock, Instant limit) {
  // Read under the lock: a change made after it was let go is signalled after this reading.
  const uint64_t seen = signals_.load();
  lock.unlock();
  // A clock reading costs tens of nanoseconds, so the signal is looked at more often.
  constexpr int kLooksPerReading = 16;
  while (monotonicNow() < limit) {
    for (int look = 0; look < kLooksPerReading; ++look) {
      if (signals_.load(std::memory_order_relaxed) != seen) {
        lock.lock();
        return;
      }
      relax();
    }
  }
  lock.lock();
}

}  // namespace quorvane
