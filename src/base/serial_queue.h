#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "base/time.h"
#include "base/wake_ahead.h"

namespace quorvane {

/// Names the calling thread for debuggers and profilers. Linux keeps 15 characters: the last ones.
void nameThisThread(std::string_view name);

/// A thread that runs tasks one at a time, in the order in which they are due. Any thread may post.
class SerialQueue {
 public:
  using Task = std::function<void()>;

  explicit SerialQueue(std::string_view name);
  /// Runs the tasks that are due, drops the others, and joins. Not from the queue's own thread.
  ~SerialQueue();

  void post(Task task) { postAfter(0us, std::move(task)); }
  void postAfter(Micros delay, Task task);
  /// Waits until `task` has run. On the queue's own thread it runs at once.
  void run(const Task& task);
  /// Waits until the tasks that are due have run, as `run` of an empty task does, but posts nothing:
  /// an idle queue costs no round trip to its thread, where a wake costs tens of microseconds, and an
  /// expected task is still expected. On the queue's own thread it returns at once.
  void drain();
  /// A task will likely be posted between `from` and `until`: the thread wakes by `from` and polls for
  /// it, so that it starts at once. The first task taken ends the expectation.
  void expect(Instant from, Instant until);

  [[nodiscard]] bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  /// Waits for the next task that is due. Empty once the queue is closing and none is.
  Task next();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable idle_;  ///< For `drain`.
  std::multimap<Instant, Task> tasks_;
  bool running_ = false;  ///< The thread is in a task.
  bool closing_ = false;
  WakeAhead ahead_;
  std::thread thread_;
};

}  // namespace quorvane
