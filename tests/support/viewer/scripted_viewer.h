#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/udp_socket.h"
#include "support/eventually.h"
#include "wire/control_records.h"
#include "wire/session_crypto.h"
#include "wire/video_records.h"

namespace quorvane::test {

struct ReceivedPacket {
  wire::PacketHeader header;
  Bytes payload;
  Instant arrived;
};

struct ReceivedFrame {
  uint32_t id = 0;
  wire::VideoSubHeader subHeader;
  Bytes annexB;
};

/// A viewer that does only what a test tells it to, over real sockets, and keeps all that the host
/// sends. It has no thread: it receives, answers probes and keeps the session alive while the test
/// waits in one of its calls.
class ScriptedViewer {
 public:
  struct Pairing {
    std::string signalingUrl;
    std::string deviceId;
    std::string password;
    std::string assistToken;
  };

  /// Asks the service for a session, until the host is registered. False when it never was.
  [[nodiscard]] bool pair(const Pairing& pairing);
  /// For a test that plays the service itself.
  [[nodiscard]] std::string publicKey() const { return crypto_.publicKeyBase64(); }
  [[nodiscard]] bool adoptSession(uint32_t token, std::string_view hostKey);

  /// Opens the path to a host's port on this machine, and says hello.
  [[nodiscard]] bool connectDirectly(uint16_t hostPort, Micros limit = kPatience);
  [[nodiscard]] bool connectThroughRelay();
  /// The host's acknowledgement.
  [[nodiscard]] std::optional<wire::StreamConfigData> configure(wire::StreamConfigData wanted);

  void send(wire::PacketType type, ByteView payload = {});
  void input(const wire::InputEventData& event) { send(wire::PacketType::InputEvent, event.serialize()); }
  void command(wire::ControlCommandCode code, uint16_t argument = 0);
  void paste(std::string_view text);
  /// The datagram that `send` would send.
  [[nodiscard]] Bytes seal(wire::PacketType type, ByteView payload = {});
  void sendRaw(ByteView datagram) { socket_.send(datagram, peer_); }

  [[nodiscard]] bool until(const std::function<bool()>& condition, Micros limit = kPatience);
  void listenFor(Micros duration);
  /// Waits until the host has handled all that was sent so far.
  [[nodiscard]] bool roundTrip();

  [[nodiscard]] uint32_t token() const { return token_; }
  /// In the order of their arrival.
  [[nodiscard]] const std::vector<ReceivedPacket>& packets(wire::PacketType type) { return packets_[type]; }
  /// Those of which every fragment has arrived.
  [[nodiscard]] const std::vector<ReceivedFrame>& frames() const { return frames_; }
  [[nodiscard]] bool sawSessionReset() const { return sawSessionReset_; }

 private:
  /// Does `action` now and then until one more packet of type `answer` has come.
  bool repeatUntilAnswered(wire::PacketType answer, const std::function<void()>& action,
                           Micros limit = kPatience);
  bool greet();
  void probe(wire::PacketType type);
  void receive(ByteSpan datagram);
  void assemble(const ReceivedPacket& fragment);
  void acknowledge(uint32_t seq);

  platform::UdpSocket socket_ = platform::UdpSocket::open().value();
  platform::SocketAddress peer_;
  wire::AppleSessionCrypto crypto_;
  uint32_t token_ = 0;
  platform::SocketAddress relay_;
  uint32_t lastRequestId_ = 0;
  std::optional<Instant> nextKeepAlive_;

  std::map<wire::PacketType, std::vector<ReceivedPacket>> packets_;
  std::map<uint32_t, std::map<uint16_t, Bytes>> fragments_;
  std::vector<ReceivedFrame> frames_;
  bool sawSessionReset_ = false;
};

}  // namespace quorvane::test
