#pragma once

#include "host/session/pairing.h"
#include "host/session/punch_schedule.h"
#include "host/session/viewer_session.h"

namespace quorvane::host {

/// The host's side of the protocol, without a socket or a thread: it speaks the plain packets that find
/// a path, begins and ends the one session, and hands that session its sealed packets. One thread.
class PacketDispatcher {
 public:
  PacketDispatcher(const HostMachine& machine, const wire::Key& hostPrivateKey)
      : machine_(machine), hostPrivateKey_(hostPrivateKey) {}

  void onPairing(const Pairing& pairing, Instant now);
  /// A sealed datagram is opened in place.
  void handlePacket(ByteSpan datagram, const platform::SocketAddress& from, Instant now);
  /// Punches, and ends a session that has gone quiet. Call it at `nextPunch`, and often enough for that.
  void onTimer(Instant now);
  [[nodiscard]] Instant nextPunch() const { return punches_.nextDue(); }

  void triggerActiveRouteReprobe(Instant now);
  void teardownActiveSession(bool lockIfConfigured);

 private:
  [[nodiscard]] bool validateAndActivateToken(uint32_t token, Instant now);
  void onPathProbe(const wire::PacketHeader& header, uint32_t token, const platform::SocketAddress& from);
  void noticeMissingKeys(const wire::PacketHeader& header, size_t bodySize,
                         const platform::SocketAddress& from, Instant now);
  void punch(const PunchSchedule::Round& round, Instant now);
  void registerWithRelay(uint32_t token);

  [[nodiscard]] Bytes buildPlain(wire::PacketHeader header, ByteView payload = {});
  [[nodiscard]] Bytes buildPunch(wire::PacketType type, uint32_t token, Instant now);

  const HostMachine& machine_;
  const wire::Key hostPrivateKey_;
  Carryover carryover_;
  SessionTokens tokens_;
  PunchSchedule punches_;
  std::vector<platform::SocketAddress> lastPeerCandidates_;
  wire::SendCounter counterBetweenSessions_;
  Instant nextResetNotice_ = Instant::min();
  std::unique_ptr<ViewerSession> session_;
};

}  // namespace quorvane::host
