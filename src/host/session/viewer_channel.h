#pragma once

#include <mutex>
#include <optional>

#include "host/session/surroundings.h"
#include "wire/session_crypto.h"

namespace quorvane::host {

/// Whether the text is an IPv4 address in a private or loopback range.
[[nodiscard]] bool isPrivateLanIp(std::string_view ip);

enum class PathClass { Lan, Wan, Relay };

/// Where a session's media goes.
struct ViewerRoute {
  platform::SocketAddress address;
  PathClass path = PathClass::Wan;

  [[nodiscard]] static ViewerRoute to(const platform::SocketAddress& address,
                                      const std::optional<platform::SocketAddress>& relay);

  [[nodiscard]] bool isLan() const { return path == PathClass::Lan; }
  [[nodiscard]] bool onRelay() const { return path == PathClass::Relay; }
};

/// One session's keys and the route to its viewer. Nothing leaves it unsealed. Any thread.
class ViewerChannel {
 public:
  /// What sealing adds to a payload.
  static constexpr size_t kOverhead = wire::PacketHeader::kSize + wire::kTagSize;

  ViewerChannel(DatagramSink& sink, const wire::Key& hostPrivateKey)
      : sink_(sink), crypto_(wire::Side::Host, hostPrivateKey) {}

  [[nodiscard]] wire::SessionCrypto& crypto() { return crypto_; }

  /// Nothing until the viewer has shown where it is, and after `close`.
  [[nodiscard]] std::optional<ViewerRoute> route() const;
  void setRoute(const std::optional<ViewerRoute>& route);
  /// Drops the keys and the route, which silences the threads that are still sending.
  void close();

  /// The sequence number that the packet left with, if it left.
  std::optional<uint32_t> send(const wire::PacketHeader& header, ByteView payload,
                               const platform::SocketAddress& to);

 private:
  DatagramSink& sink_;
  wire::SessionCrypto crypto_;
  mutable std::mutex mutex_;
  std::optional<ViewerRoute> route_;
};

}  // namespace quorvane::host
