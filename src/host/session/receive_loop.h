#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "host/session/surroundings.h"
#include "platform/udp_socket.h"

namespace quorvane::host {

class PacketDispatcher;

/// The real world behind the session logic: the socket, the clock, and the one thread that owns all
/// session state. Other threads reach that state by posting tasks, so it needs no lock.
class ReceiveLoop final : public DatagramSink, public Clock {
 public:
  explicit ReceiveLoop(platform::UdpSocket& socket) : socket_(socket) {}

  /// Returns after `stop`.
  void run(PacketDispatcher& dispatcher, const std::function<void(ByteView)>& onStunResponse);

  // Any thread may call the rest.
  void stop();
  void post(Task task);

  /// Tries again for a few milliseconds while the socket's buffers are full.
  void sendRaw(ByteView datagram, const platform::SocketAddress& to) override;
  [[nodiscard]] Instant now() const override { return monotonicNow(); }
  void sleepFor(Micros duration) override;

 private:
  void runPostedTasks();

  platform::UdpSocket& socket_;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::vector<Task> posted_;
};

}  // namespace quorvane::host
