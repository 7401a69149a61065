#pragma once

#include <optional>

#include "base/time.h"
#include "transport/receive/path_score.h"

namespace quorvane::transport {

/// What the receiving parts know of the link. `StreamReceiver` writes it and the others read it, all
/// on the session thread.
struct LinkState {
  bool p2pMode = true;  ///< False for a LAN session, which has no signalling, relay or keys.
  int pathScore = 0;
  bool connected = false;    ///< The host has answered.
  bool configAcked = false;  ///< It has confirmed the configuration, if only by sending video.
  Millis rtt{0};
  Instant lastHeard;                  ///< The last datagram with a valid header, whoever sent it.
  std::optional<Instant> lastOpened;  ///< The last packet that proved to be the host's.
};

/// Whether `interval` has gone by since `last`. What never happened is long ago.
[[nodiscard]] constexpr bool hasElapsed(Micros interval, std::optional<Instant> last, Instant now) {
  return !last || now >= *last + interval;
}

}  // namespace quorvane::transport
