#pragma once

#include <optional>

#include "host/rate/path_limits.h"
#include "wire/inflight_ack_tracker.h"

namespace quorvane::host {

/// The window's share of the transport policy.
struct WindowTuning {
  uint32_t cwndMinKb = 64;
  double cwndBdpMultiplier = 1.8;
};

/// Keeps a byte window from the viewer's transport acknowledgements and turns it into an advisory rate.
/// It never holds a packet back: the advice slows the pacer and lowers the rate controller's ceiling.
/// One thread at a time.
class CongestionWindow {
 public:
  /// Forgets the packets in flight and the window, but not what the peer supports.
  void reset();
  void setPeerSupportsTransportAck(bool supported) { peerSupportsTransportAck_ = supported; }

  void onPacketSent(uint32_t seq, uint32_t bytes, Instant now) { tracker_.onPacketSent(seq, bytes, now); }
  /// `minRtt` is the rate controller's.
  void handleTransportAck(const wire::TransportAckData& tack, const PathLimits& path,
                          std::optional<Millis> minRtt, const WindowTuning& tuning, Instant now);

  /// Nothing unless acknowledgements keep arriving.
  [[nodiscard]] std::optional<Kbps> advisory(Instant now) const;
  /// The rate to pace at: `current`, lowered by the relay's cap and by the advisory.
  [[nodiscard]] Kbps pacingTarget(Kbps current, const PathLimits& path, Instant now) const;
  [[nodiscard]] uint64_t cwndBytes() const { return cwndBytes_; }

 private:
  static constexpr uint64_t kInitialBytes = 256 * 1024;

  void grow(uint64_t ackedBytes, uint64_t cap);
  void cut(double factor, const WindowTuning& tuning, Instant now);

  wire::MacInflightAckTracker tracker_;
  bool peerSupportsTransportAck_ = false;
  uint64_t cwndBytes_ = kInitialBytes;
  Instant nextCut_ = Instant::min();
  Kbps advisory_;
  Instant advisoryUntil_ = Instant::min();
};

}  // namespace quorvane::host
