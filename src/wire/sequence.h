#pragma once

#include <bitset>
#include <cstdint>

// A header carries 32 bits of sequence number; a nonce needs 64 that never repeat. These two keep
// the upper half in step on both ends. Neither is thread-safe.

namespace quorvane::wire {

/// A sender's one counter, shared by plain and sealed packets. It never yields 0.
class SendCounter {
 public:
  SendCounter() = default;
  explicit SendCounter(uint32_t first) : next_(first) {}

  [[nodiscard]] uint32_t takePlain();
  /// The nonce counter. Its lower half is the packet's sequence number.
  [[nodiscard]] uint64_t takeSealed();

 private:
  uint32_t next_ = 1;
  uint64_t lastSealed_ = 0;
};

/// Remembers which of the newest 2048 sequence numbers have been accepted.
class ReplayWindow {
 public:
  static constexpr size_t kSize = 2048;

  /// The 64-bit number nearest to the highest accepted one whose lower half is `seq`.
  [[nodiscard]] uint64_t extend(uint32_t seq) const;
  /// False for a repeat, and for a number too old to tell.
  [[nodiscard]] bool isFresh(uint64_t extended) const;
  /// Only for packets that proved authentic, or a forger could move the window.
  void accept(uint64_t extended);

 private:
  uint64_t highest_ = 0;
  std::bitset<kSize> accepted_;  ///< Bit d stands for `highest_` - d.
};

}  // namespace quorvane::wire
