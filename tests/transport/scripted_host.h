#pragma once

#include "platform/udp_socket.h"
#include "transport/running_client.h"

namespace quorvane::transport {

/// A WebSocket server on loopback that answers the first message of each connection.
class ScriptedSignaling {
 public:
  /// No answer leaves the caller waiting; a null one hangs up on it.
  using Script = std::function<std::optional<nlohmann::json>(const nlohmann::json& request)>;

  explicit ScriptedSignaling(Script script);
  ~ScriptedSignaling();

  [[nodiscard]] PairedTarget target() const;

  Recording<nlohmann::json> requests;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

/// A host on loopback that answers punches and keep-alives, and otherwise says what the test tells it
/// to. Until it is paired it speaks plain, as in a LAN session.
class ScriptedHost {
 public:
  using Packet = std::pair<wire::PacketType, Bytes>;

  static constexpr uint32_t kFirstToken = 987654321;

  [[nodiscard]] uint16_t port() const { return socket_.localPort(); }
  /// Where the viewer's packets came from, 0 before the first.
  [[nodiscard]] uint16_t viewerPort() const { return viewerPort_; }
  /// Takes the keys of a pair request, and gives the service's reply to it.
  [[nodiscard]] nlohmann::json pair(const nlohmann::json& request);

  void send(const wire::PacketHeader& header, ByteView payload);
  void sendResetNotice();

  Recording<Packet> received;  ///< Every packet that opened.

 private:
  void serve(const std::stop_token& stop);
  void sendRaw(ByteView datagram);

  const platform::UdpSocket socket_ = platform::UdpSocket::open().value();
  wire::HostSessionCrypto keys_;
  std::atomic<uint32_t> nextToken_ = kFirstToken;
  std::atomic<uint16_t> viewerPort_ = 0;
  std::jthread thread_{[this](const std::stop_token& stop) { serve(stop); }};
};

}  // namespace quorvane::transport
