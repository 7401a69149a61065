#pragma once

#include <array>
#include <optional>
#include <thread>

#include "base/bytes.h"
#include "base/handle.h"
#include "base/time.h"
#include "platform/socket_address.h"

namespace quorvane::platform {

struct ReceivedDatagram {
  ByteSpan bytes;  ///< The front of the caller's buffer. A longer datagram is cut to fit.
  SocketAddress from;
};

enum class SendResult {
  kSent,
  kBuffersFull,  ///< Worth another try in a moment.
  kFailed,
};

/// How long a send that found the buffers full waits before it tries again. After the last pause it
/// is given up: a datagram late by more than a few milliseconds is of no more use.
inline constexpr std::array kFullBufferPauses = {250us, 400us, 550us, 700us, 850us, 1000us};

/// Makes `attempt` until it does not find the buffers full, with `pause` between the tries. Any other
/// failure gives up at once.
template <typename Attempt, typename Pause>
SendResult sendPatiently(const Attempt& attempt, const Pause& pause) {
  SendResult result = SendResult::kBuffersFull;
  for (const Micros wait : kFullBufferPauses) {
    result = attempt();
    if (result != SendResult::kBuffersFull) break;
    pause(wait);
  }
  return result;
}

/// A UDP socket on every interface, with large buffers and marked for expedited forwarding. One
/// thread receives; any thread may send or wake it.
class UdpSocket {
 public:
  /// Dual-stack, or IPv4 only where that cannot be had. Port 0 takes any free one.
  [[nodiscard]] static std::optional<UdpSocket> open(uint16_t port = 0);

  [[nodiscard]] uint16_t localPort() const { return localPort_; }

  /// One attempt, which never blocks.
  SendResult send(ByteView datagram, const SocketAddress& to) const;
  /// Tries again while the buffers are full, as the agent sends everything; a few milliseconds at most.
  SendResult sendPatiently(ByteView datagram, const SocketAddress& to) const {
    return platform::sendPatiently([&] { return send(datagram, to); },
                                   [](Micros wait) { std::this_thread::sleep_for(wait); });
  }
  /// Nothing when `timeout` passes or `wake` is called first. A timeout of zero only polls.
  [[nodiscard]] std::optional<ReceivedDatagram> receive(ByteSpan buffer, Micros timeout) const;
  /// Ends the present wait in `receive`, or else the next one.
  void wake() const;

 private:
  UdpSocket(UniqueFd socket, bool dualStack);

  UniqueFd socket_;
  UniqueFd wakeEvent_;
  uint16_t localPort_ = 0;
  bool dualStack_ = false;
};

}  // namespace quorvane::platform
