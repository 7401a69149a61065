/*
 * Opens a non-blocking UDP socket on all local addresses, as one dual-stack socket if possible and
 * otherwise for IPv4 only. Sending never waits for room but reports full buffers, while receiving
 * can sleep until a datagram, the timeout or a wake from another thread. The socket remembers
 * which kind it is, because outgoing addresses must be converted to match.
 */
#include "platform/udp_socket.h"

#include <netinet/ip.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>

#include "platform/linux/net/system_address.h"

namespace quorvane::platform {
namespace {

/// Room for a keyframe's burst of fragments. The system may grant less.
constexpr int kBufferBytes = 4 * 1024 * 1024;

void setOption(const UniqueFd& socket, int level, int name, int value) {
  setsockopt(socket.get(), level, name, &value, sizeof value);
}

UniqueFd bindToAnyAddress(bool dualStack, uint16_t port) {
  UniqueFd socket(::socket(dualStack ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) return {};
  // The system's default for this is configurable, so it is set explicitly, and before `bind`,
  // after which Linux refuses the change.
  if (dualStack) setOption(socket, IPPROTO_IPV6, IPV6_V6ONLY, 0);
  const SystemAddress any =
      toSystemAddress(*SocketAddress::parse(dualStack ? "::" : "0.0.0.0", port), dualStack);
  if (bind(socket.get(), &any.any, any.length) != 0) return {};
  return socket;
}

std::optional<ReceivedDatagram> takeWaitingDatagram(const UniqueFd& socket, ByteSpan buffer) {
  SystemAddress from;
  const ssize_t size = recvfrom(socket.get(), buffer.data(), buffer.size(), 0, &from.any, &from.length);
  // Covers an empty queue as well as real errors. A size of 0 is not a failure, since UDP allows
  // empty datagrams.
  if (size < 0) return std::nullopt;
  return ReceivedDatagram{buffer.first(static_cast<size_t>(size)),
                          fromSystemAddress(&from.any).value_or(SocketAddress())};
}

}  // namespace

std::optional<UdpSocket> UdpSocket::open(uint16_t port) {
  for (const bool dualStack : {true, false}) {
    if (UniqueFd socket = bindToAnyAddress(dualStack, port)) return UdpSocket(std::move(socket), dualStack);
  }
  return std::nullopt;
}

UdpSocket::UdpSocket(UniqueFd socket, bool dualStack)
    : socket_(std::move(socket)), wakeEvent_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), dualStack_(dualStack) {
  setOption(socket_, SOL_SOCKET, SO_RCVBUF, kBufferBytes);
  setOption(socket_, SOL_SOCKET, SO_SNDBUF, kBufferBytes);
  setOption(socket_, IPPROTO_IP, IP_TOS, IPTOS_DSCP_EF);

  // With port 0 the system chooses the port during `bind`, so the real one has to be read back.
  SystemAddress local;
  getsockname(socket_.get(), &local.any, &local.length);
  localPort_ = fromSystemAddress(&local.any).value_or(SocketAddress()).port();
}

SendResult UdpSocket::send(ByteView datagram, const SocketAddress& to) const {
  const SystemAddress address = toSystemAddress(to, dualStack_);
  if (sendto(socket_.get(), datagram.data(), datagram.size(), 0, &address.any, address.length) >= 0) {
    return SendResult::kSent;
  }
  // Full buffers pass with time, so they are told apart from failures that concern the address or
  // the socket.
  return errno == EAGAIN || errno == ENOBUFS ? SendResult::kBuffersFull : SendResult::kFailed;
}

std::optional<ReceivedDatagram> UdpSocket::receive(ByteSpan buffer, Micros timeout) const {
  // Inside a burst the next datagram is already there, and one system call is enough.
  if (auto datagram = takeWaitingDatagram(socket_, buffer); datagram || timeout <= 0us) return datagram;

  std::array<pollfd, 2> sources{
      {{.fd = socket_.get(), .events = POLLIN}, {.fd = wakeEvent_.get(), .events = POLLIN}}};
  // 2,500,000 µs becomes 2 s and 500,000,000 ns. `ppoll` keeps timeouts below a millisecond, which
  // `poll` could not express.
  const timespec limit{.tv_sec = timeout / 1s, .tv_nsec = (timeout % 1s) / 1ns};
  if (ppoll(sources.data(), sources.size(), &limit, nullptr) <= 0) return std::nullopt;
  // Reading resets the counter; left alone, it would make every later `ppoll` return at once.
  // Several wakes before this read count as one.
  if (eventfd_t count = 0; sources[1].revents != 0) eventfd_read(wakeEvent_.get(), &count);
  // A datagram that arrives together with a wake is still delivered. An empty result may mean a
  // wake, a timeout or an interrupted wait.
  return sources[0].revents != 0 ? takeWaitingDatagram(socket_, buffer) : std::nullopt;
}

void UdpSocket::wake() const {
  // The count stays until it is read, so a wake sent just before `receive` starts to wait is not
  // lost.
  eventfd_write(wakeEvent_.get(), 1);
}

}  // namespace quorvane::platform
