/*
 * Runs posted tasks on one thread of its own. Posting threads insert a task into a map sorted by
 * due time, under the mutex, and wake the thread; its loop takes the earliest due task from `next`
 * and runs it with the lock released. Closing goes through the same wake, after which the loop
 * ends once nothing is due.
 */
#include "base/serial_queue.h"

#include <pthread.h>

#include <future>
#include <string>

namespace quorvane {

void nameThisThread(std::string_view name) {
  constexpr size_t kLongestName = 15;
  // The kernel takes 15 characters and a terminator; pthread_setname_np refuses a longer name and
  // sets nothing.
  if (name.size() > kLongestName) name.remove_prefix(name.size() - kLongestName);
  pthread_setname_np(pthread_self(), std::string(name).c_str());
}

SerialQueue::SerialQueue(std::string_view name)
    : thread_([this, name = std::string(name)] {
        nameThisThread(name);
        while (const Task task = next()) task();
      }) {}

SerialQueue::~SerialQueue() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ahead_.signal();
  changed_.notify_one();
  thread_.join();
}

void SerialQueue::postAfter(Micros delay, Task task) {
  {
    const std::lock_guard lock(mutex_);
    // A multimap keeps equal keys in order of insertion, so tasks due at the same microsecond run
    // as they were posted.
    tasks_.emplace(monotonicNow() + delay, std::move(task));
  }
  ahead_.signal();
  changed_.notify_one();
}

void SerialQueue::expect(Instant from, Instant until) {
  {
    const std::lock_guard lock(mutex_);
    ahead_.expect(from, until);
  }
  changed_.notify_one();
}

void SerialQueue::run(const Task& task) {
  if (isCurrent()) return task();
  // A packaged task cannot be copied, but a std::function must be, hence the shared pointer. `get`
  // below also rethrows what the task threw.
  const auto waited = std::make_shared<std::packaged_task<void()>>(task);
  std::future<void> done = waited->get_future();
  post([waited] { (*waited)(); });
  done.get();
}

void SerialQueue::drain() {
  if (isCurrent()) return;
  std::unique_lock lock(mutex_);
  const Instant now = monotonicNow();
  // `now` is read once, so waiting tasks that fall due later do not hold the caller up; one
  // already running does.
  idle_.wait(lock, [&] { return !running_ && (tasks_.empty() || tasks_.begin()->first > now); });
}

SerialQueue::Task SerialQueue::next() {
  std::unique_lock lock(mutex_);
  // The thread comes back here only after a task has returned, so this marks its end and lets
  // `drain` look again.
  running_ = false;
  idle_.notify_all();
  while (tasks_.empty() || tasks_.begin()->first > monotonicNow()) {
    if (closing_) return {};
    const std::optional<Instant> due = tasks_.empty() ? std::nullopt : std::optional(tasks_.begin()->first);
    ahead_.waitOn(changed_, lock, due);
  }
  ahead_.met();
  running_ = true;
  return std::move(tasks_.extract(tasks_.begin()).mapped());
}

}  // namespace quorvane
