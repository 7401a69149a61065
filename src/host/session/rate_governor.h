#pragma once

#include <mutex>

#include "host/rate/congestion_window.h"
#include "host/rate/rate_controller.h"

namespace quorvane::host {

/// How one frame is to be sent.
struct SendPlan {
  int fecLevel = 0;
  Kbps pacingTarget;
};

/// Where the receive loop, which hears the viewer's reports, meets the thread that sends the frames:
/// the rate controller and the congestion window under one lock. Any thread.
class RateGovernor {
 public:
  explicit RateGovernor(LogSink log) : controller_(std::move(log)) {}

  void setTuning(const WindowTuning& tuning);
  void setRelay(bool onRelay, Kbps relayMax);
  /// Starts again from the bit rate of a new stream.
  void restart(Kbps configured, bool transportAcks);
  /// Moves the ceiling of the running stream without starting rate control again. The rate drops to
  /// it at once, but has to climb to it.
  void reconfigure(Kbps configured, bool transportAcks);

  /// The encoder's new bit rate, if the report changes it.
  [[nodiscard]] std::optional<Kbps> onReport(const wire::FeedbackData& report, Instant now);
  void onTransportAck(const wire::TransportAckData& ack, Instant now);
  void onPacketSent(uint32_t seq, size_t bytes, Instant now);

  [[nodiscard]] SendBudget budget(Instant now) const;
  [[nodiscard]] SendPlan plan(Instant now) const;

 private:
  mutable std::mutex mutex_;
  RateController controller_;
  CongestionWindow window_;
  PathLimits limits_;
  WindowTuning tuning_;
};

}  // namespace quorvane::host
