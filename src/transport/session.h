#pragma once

#include "transport/connect/peer_routes.h"
#include "transport/key_loss_watch.h"
#include "transport/receive/link_health.h"
#include "transport/session_controls.h"
#include "transport/session_status.h"
#include "wire/control_records.h"

namespace quorvane::transport {

/// A connection from the moment it has a path: it asks for the stream, keeps the path alive, moves
/// to a better one and hands each packet to the part that wants it. It does no I/O and reads no
/// clock. Session thread only.
///
/// A pass is `beginPass`, at most one datagram, and `endPass`.
class Session {
 public:
  /// What establishing the path found out.
  struct Setup {
    PeerRoutes routes;
    Kbps relayMax;
    ConnectTimes times;
    std::string statusText;  ///< Stands until the host answers a keep-alive.
  };

  /// All must be set.
  struct Outputs {
    LogSink log;
    std::function<void(const SessionStatus&)> status;
    std::function<void(ByteView payload)> audio;
    std::function<void(ByteView payload)> dataStream;
    std::function<void(const wire::CursorUpdateData&)> cursor;
    std::function<void(const wire::GamepadRumbleData&)> rumble;
  };

  /// Greets the host and sends the first configuration request.
  Session(Setup setup, PeerLink& link, SessionControls& controls, FrameSink& frames, Outputs outputs,
          Instant now);

  void beginPass(Instant now);
  void onDatagram(ByteSpan datagram, const platform::SocketAddress& from, Instant now);
  void endPass(Instant now);

  [[nodiscard]] bool isConnected() const { return receiver_.link().connected; }
  /// The keys or the path are lost for good. The session is over, and its owner should pair again.
  [[nodiscard]] bool needsNewPairing() const { return needsNewPairing_; }

 private:
  [[nodiscard]] StreamReceiver::Setup openStream();
  void sendProbes(const LinkHealth::Probes& due);
  void punchEveryRoute();
  void proposeAddress(Instant now);
  void sendToCandidates(ByteView probe) const;

  void onProbe(const wire::PacketHeader& header, const platform::SocketAddress& from, Instant now);
  void onSealed(const wire::PacketHeader& header, ByteSpan datagram, bool fromActivePeer, Instant now);
  void dispatch(wire::PacketType type, ByteView payload);

  void giveUp(std::string_view logTag, std::string_view reason, std::string_view statusText);
  void publish(const IntervalFigures& figures = {}) const;

  const Setup setup_;
  PeerLink& link_;
  SessionControls& controls_;
  const Outputs outputs_;

  Path path_;
  std::string statusText_;
  PathRule rule_;
  bool needsNewPairing_ = false;
  std::optional<Instant> proposingSince_;  ///< Since the last network change, for a while.
  std::optional<Instant> lastProposal_;
  KeyLossWatch keyLoss_;
  StreamReceiver receiver_;
  LinkHealth health_;
};

}  // namespace quorvane::transport
