#pragma once

#include "base/log.h"
#include "transport/receive/link_state.h"
#include "transport/receive/packet_sender.h"

namespace quorvane::transport {

/// Notices silence and answers it in steps, and looks for a direct path while on the relay. It sends
/// keep-alives itself and leaves plain probes to whoever knows the addresses. Session thread only.
class LinkHealth {
 public:
  /// What the user and the system have asked for since the last pass.
  struct Requests {
    bool reprobe = false;
    bool forceRelay = false;
  };

  enum class ProbeRound { None, PathProbe, Punch };

  /// The plain packets that are due, in the order in which they go out.
  struct Probes {
    bool activePath = false;  ///< A path probe to the address in use.
    bool repunch = false;     ///< A punch to the relay and, unless it is forced, to every candidate.
    ProbeRound round = ProbeRound::None;  ///< To the relay alone when it is forced, else to the candidates.
  };

  LinkHealth(const LinkState& link, PacketSender& sender, LogSink log, bool hasCandidates, Instant now);

  /// Starts the watch that `lostAfterNetworkChange` reports on.
  void onNetworkChanged(Instant when) { networkChanged_ = when; }
  /// True, once, when the host has not been heard since the network changed: time to pair again.
  [[nodiscard]] bool lostAfterNetworkChange(Instant now);

  [[nodiscard]] Probes poll(Requests requests, Instant now);

 private:
  void answerSilence(Probes& probes, Instant now);
  [[nodiscard]] ProbeRound dueRound(Requests requests, Instant now);

  const LinkState& link_;
  PacketSender& sender_;
  LogSink log_;
  bool hasCandidates_;
  std::optional<Instant> networkChanged_;
  std::optional<Instant> lastSilencePing_;
  std::optional<Instant> lastRepunch_;
  Instant lastRound_;
};

}  // namespace quorvane::transport
