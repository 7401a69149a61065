#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "host/session/fragmented_frame.h"

namespace quorvane::host {

/// The frames sent last, for the viewer to ask for again. Any thread.
class RetransmissionCache {
 public:
  static constexpr size_t kCapacity = 64;

  /// Takes the place of the oldest frame.
  void add(std::shared_ptr<const FragmentedFrame> frame) {
    const std::lock_guard lock(mutex_);
    ring_[added_++ % kCapacity].swap(frame);
  }

  /// Null for a frame that was never sent whole, or too long ago.
  [[nodiscard]] std::shared_ptr<const FragmentedFrame> find(uint32_t frameId) const {
    const std::lock_guard lock(mutex_);
    for (const auto& frame : ring_) {
      if (frame && frame->id() == frameId) return frame;
    }
    return nullptr;
  }

 private:
  mutable std::mutex mutex_;
  std::array<std::shared_ptr<const FragmentedFrame>, kCapacity> ring_;
  size_t added_ = 0;
};

}  // namespace quorvane::host
