#pragma once

#include <mutex>
#include <vector>

#include "support/eventually.h"

namespace quorvane::test {

/// Collects what other threads report, for the test's thread to look at.
template <typename T>
class Inbox {
 public:
  void add(T item) {
    const std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }

  [[nodiscard]] std::vector<T> all() const {
    const std::lock_guard lock(mutex_);
    return items_;
  }

  /// False when fewer than `count` items ever came.
  [[nodiscard]] bool waitFor(size_t count) const {
    return eventually([&] { return all().size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> items_;
};

}  // namespace quorvane::test
