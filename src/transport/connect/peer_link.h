#pragma once

#include <functional>
#include <mutex>

#include "base/time.h"
#include "platform/socket_address.h"
#include "transport/receive/packet_sender.h"
#include "transport/receive/path_score.h"
#include "wire/session_crypto.h"

namespace quorvane::transport {

/// Puts one datagram on the network, without blocking. A datagram may be lost without notice.
using DatagramSender = std::function<void(ByteView datagram, const platform::SocketAddress& to)>;

/// Where a session's packets go: to the host itself or to the relay.
struct Path {
  platform::SocketAddress address;
  std::string ip;  ///< As the user sees it: a LAN session keeps the name that was typed.
  int score = 0;

  /// "ip:port", or empty for no path.
  [[nodiscard]] std::string endpoint() const;
};

/// One connection's keys, token and active path: all that it takes to send to the host.
/// Any thread may send; the session thread does the rest.
class PeerLink final : public PacketSender {
 public:
  using Clock = std::function<Instant()>;

  /// `clock` stamps the packets.
  PeerLink(DatagramSender send, Clock clock) : send_(std::move(send)), clock_(std::move(clock)) {}

  [[nodiscard]] std::string publicKeyBase64() const { return crypto_.publicKeyBase64(); }
  /// False without a usable key and token: a paired session never runs unsealed.
  [[nodiscard]] bool activate(std::string_view hostKeyBase64, uint32_t sessionToken);
  /// 0 in a LAN session, which has no keys.
  [[nodiscard]] uint32_t sessionToken() const;
  [[nodiscard]] bool isPaired() const { return sessionToken() != 0; }

  [[nodiscard]] Path path() const;
  void setPath(Path path);

  /// Seals the packet when there are keys. It is dropped while there is no path, and after `close`.
  void sendControlPacket(wire::PacketType type, ByteView payload) override;
  void close();

  [[nodiscard]] Bytes buildProbe(wire::PacketType type);
  void sendRaw(ByteView datagram, const platform::SocketAddress& to) const;
  /// Registers with the relay, which forgets a quiet peer, and then sends it `probe`.
  void sendThroughRelay(ByteView probe, const platform::SocketAddress& relay) const;

  /// Whether a probe carries this session's token. In a LAN session every probe will do.
  [[nodiscard]] bool ownsProbe(const wire::PacketHeader& header, ByteView datagram) const;
  [[nodiscard]] std::optional<ByteView> open(ByteSpan datagram, const wire::PacketHeader& header) {
    return crypto_.openPacket(datagram, header);
  }

 private:
  [[nodiscard]] std::optional<platform::SocketAddress> destination() const;

  const DatagramSender send_;
  const Clock clock_;
  wire::AppleSessionCrypto crypto_;

  mutable std::mutex mutex_;
  uint32_t sessionToken_ = 0;
  Path path_;
  bool closed_ = false;
};

}  // namespace quorvane::transport
