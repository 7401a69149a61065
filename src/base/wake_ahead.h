#pragma once

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

#include "base/time.h"

namespace quorvane {

/// Lets a thread that waits for work be woken before the work comes, and poll for it meanwhile.
///
/// A thread that sleeps in the kernel wakes late once it is signalled: 50 to 100 µs on a virtual
/// machine, whose hypervisor has to run the processor again first, and a frame pays that at every
/// hand-off between the threads of its path. Where a producer knows that work is on its way, it says
/// so beforehand; the waiter wakes in the meantime, off the frame's path, and then polls without its
/// lock until the work is there or the expectation has run out. Polling costs a core for that long,
/// so a producer expects work only near the end of a step whose length it knows, and without an
/// expectation the waiter sleeps as before.
///
/// The owner's lock guards it, except `signal`. The owner notifies its waiter after `expect`, and
/// signals after every change that its waiter waits for, once the lock is let go: a poller that woke
/// to a lock still held would sleep on it, and wake late.
class WakeAhead {
 public:
  struct Window {
    Instant from;
    Instant until;
  };
  /// When to expect the end of a step that began at `start` and usually takes `typical`: early enough
  /// for a sleeping thread to be awake by then, and late enough for a slow step to be waited out.
  [[nodiscard]] static Window around(Instant start, Micros typical) {
    constexpr Micros kWakeLead = 300us;
    constexpr Micros kSlack = 1ms;
    const Micros lead = std::max(typical / 8, kWakeLead);
    return {start + std::max(typical - lead, Micros{}), start + 2 * typical + kSlack};
  }
  /// A step's usual length once one more has taken `taken`: each new one counts for an eighth.
  [[nodiscard]] static Micros smoothed(Micros typical, Micros taken) { return (typical * 7 + taken) / 8; }

  /// Work is expected from `from` until `until`; a later expectation replaces an earlier one.
  void expect(Instant from, Instant until) {
    from_ = from;
    until_ = until;
  }
  /// The work came, or will not: polling ends.
  void met() { until_ = {}; }
  void signal() { signals_.fetch_add(1); }

  /// Waits once under `lock`, for a signal or until `deadline`: by polling while work is expected, or
  /// else by `sleep(wakeAt)`, which sleeps on the owner's condition until notified or, when `wakeAt`
  /// holds a time, until then. The caller checks what it waits for and calls again.
  template <class Sleep>
  void waitOnce(std::unique_lock<std::mutex>& lock, std::optional<Instant> deadline, Sleep&& sleep) {
    const Instant now = monotonicNow();
    if (from_ <= now && now < until_) return poll(lock, deadline ? std::min(*deadline, until_) : until_);
    std::optional<Instant> wakeAt = deadline;
    if (now < from_ && from_ < until_) wakeAt = wakeAt ? std::min(*wakeAt, from_) : from_;
    sleep(wakeAt);
  }
  /// The same, sleeping on `changed`, a condition variable of the owner's lock.
  template <class Condition>
  void waitOn(Condition& changed, std::unique_lock<std::mutex>& lock, std::optional<Instant> deadline) {
    waitOnce(lock, deadline, [&](std::optional<Instant> wakeAt) {
      if (wakeAt) {
        changed.wait_until(lock, *wakeAt);
      } else {
        changed.wait(lock);
      }
    });
  }

 private:
  /// Lets go of `lock` until a signal or `limit`.
  void poll(std::unique_lock<std::mutex>& lock, Instant limit);

  Instant from_;
  Instant until_;
  std::atomic<uint64_t> signals_ = 0;
};

}  // namespace quorvane
