#pragma once

#include <cstddef>

#include "base/time.h"
#include "base/units.h"

namespace quorvane::host {

/// Spaces the datagrams of a frame on a wide-area path, a little above the target rate so that it adds no
/// queue of its own. For each datagram the sender sleeps for `waitBeforeSend`, reads the clock again and
/// calls `onSend`. Used from the sending thread.
class Pacer {
 public:
  /// Never past the frame's deadline; zero when the wait is too short to be worth a sleep.
  [[nodiscard]] Micros waitBeforeSend(Instant now, Instant deadline) const;
  void onSend(size_t packetBytes, Kbps target, bool isRelay, Instant now);

 private:
  Instant nextSend_ = Instant::min();
};

}  // namespace quorvane::host
