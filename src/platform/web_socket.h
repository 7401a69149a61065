#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/time.h"

namespace quorvane::platform {

/// One blocking WebSocket connection, for ws:// and wss:// addresses. A wss:// server must show a
/// certificate for its name that the system, or `Settings::caFile`, vouches for.
///
/// One thread connects and receives. Any thread may send or cancel.
class WebSocket {
 public:
  struct Received {
    enum class Status { kMessage, kTimedOut, kClosed };

    Status status = Status::kClosed;
    std::string text;
  };

  WebSocket();
  ~WebSocket();

  /// Once for each object. False when it failed, timed out or was cancelled.
  [[nodiscard]] bool connect(std::string_view url, Micros timeout);
  /// Queues a text message and returns at once. False when the connection is not open.
  bool send(std::string text);
  /// The next message, text or binary. After a timeout the connection is still good.
  [[nodiscard]] Received receive(Micros timeout);
  /// Ends the connection for good: present and later calls return at once.
  void cancel();

  /// Why the connection failed or ended. Empty until then.
  [[nodiscard]] std::string error() const;

 private:
  class Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace quorvane::platform
