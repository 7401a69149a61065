#pragma once

#include "host/session/clipboard_receiver.h"
#include "host/session/session_tokens.h"
#include "host/session/stream_address.h"
#include "host/session/stream_controller.h"
#include "wire/control_records.h"

namespace quorvane::host {

/// One viewer's time with this host, from the activation of its keys on. Destroying it is the teardown:
/// the stream stops, held input comes up and the keys are gone. Used from the receive loop.
class ViewerSession {
 public:
  static constexpr Micros kIdleLimit = 15s;
  /// A viewer sends a keep-alive twice a second, so a silence this long means that its path is down
  /// and that a release it sent meanwhile may be lost.
  static constexpr Micros kHeldInputSilence = 1500ms;

  /// `media` holds the keys that `grant` has activated.
  ViewerSession(const HostMachine& machine, Carryover& carryover, SessionGrant grant,
                std::shared_ptr<SessionMedia> media, Instant now);
  ~ViewerSession();

  /// Opens the datagram in place and acts on it. One that does not open counts for nothing.
  void onSealedPacket(ByteSpan datagram, const wire::PacketHeader& header,
                      const platform::SocketAddress& from, Instant now);
  void onPunchAck(const platform::SocketAddress& from, Instant now);

  [[nodiscard]] uint32_t token() const { return grant_.token; }
  [[nodiscard]] std::optional<ViewerRoute> route() const { return media_->channel.route(); }
  [[nodiscard]] uint32_t nextPlainSeq() { return media_->channel.crypto().nextPlainSeq(); }
  [[nodiscard]] bool hasDisconnected() const { return disconnected_; }
  [[nodiscard]] bool isIdle(Instant now) const { return lastHeard_ + kIdleLimit < now; }
  /// Lets go of held keys and buttons once the viewer has been silent for long; the session goes on.
  void onTimer(Instant now);

 private:
  struct Opened {
    const wire::PacketHeader& header;
    ByteView payload;
    const platform::SocketAddress& from;
    Instant now;
    bool fromNewAddress = false;  ///< The stream went elsewhere before this packet.
  };

  /// Whether the packet shows that the viewer is still there.
  [[nodiscard]] bool dispatch(const Opened& packet);
  void onHello(const Opened& packet);
  [[nodiscard]] bool onConfigRequest(const Opened& packet);
  void onInput(const Opened& packet);
  void onControlCommand(const Opened& packet);
  void obey(const wire::ControlPayloadData& control);
  void obeyLockCommand(uint16_t argument);
  void onFeedback(const Opened& packet);
  void onDataStream(const Opened& packet);

  void heard(Instant now);
  void moveTo(const platform::SocketAddress& address);
  void answer(const Opened& packet, wire::PacketType type, ByteView payload);

  const HostMachine& machine_;
  Carryover& carryover_;
  const SessionGrant grant_;
  const std::shared_ptr<SessionMedia> media_;
  StreamController stream_;
  StreamAddress address_;
  ClipboardReceiver clipboard_;
  Instant lastHeard_;
  bool releasedInSilence_ = false;
  bool disconnected_ = false;
};

}  // namespace quorvane::host
