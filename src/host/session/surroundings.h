#pragma once

#include <functional>

#include "base/bytes.h"
#include "base/time.h"
#include "platform/socket_address.h"

// What the session logic needs of the world. The server supplies a socket, the monotonic clock and
// threads; a simulation supplies its own.

namespace quorvane::host {

/// Any thread may send. A datagram that cannot be sent is lost, like any other.
class DatagramSink {
 public:
  virtual ~DatagramSink() = default;
  virtual void sendRaw(ByteView datagram, const platform::SocketAddress& to) = 0;
};

/// For the threads that send media, which are not told the time. Any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual Instant now() const = 0;
  virtual void sleepFor(Micros duration) = 0;
};

using Task = std::function<void()>;
/// Runs tasks later, one at a time and in order.
using Executor = std::function<void(Task)>;

}  // namespace quorvane::host
