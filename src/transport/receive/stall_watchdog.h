#pragma once

#include "base/log.h"
#include "transport/receive/reference_chain.h"
#include "transport/receive/video_progress.h"

namespace quorvane::transport {

/// Escalates when the picture stands still although the host is there: it repeats the request for a
/// keyframe, and in the end calls for a restart of the stream. Session thread only.
class StallWatchdog {
 public:
  enum class Verdict { CarryOn, RestartStream };

  StallWatchdog(const LinkState& link, ReferenceChain& chain, VideoProgress& progress, LogSink log,
                Instant now);

  /// The wait for a keyframe begins now.
  void startWait(Instant now) { waitStart_ = now; }
  /// The same, and earlier attempts no longer count.
  void restart(Instant now);

  /// A still desktop sends no frames, so a long gap is a stall only while a picture is expected: the
  /// user is doing something, or part of a frame has arrived.
  [[nodiscard]] Verdict onReportTick(std::optional<Instant> lastUserInput, bool hasPendingFrames,
                                     Instant now);

 private:
  void repeatKeyframeRequest(Instant now);
  [[nodiscard]] Verdict recoverLongStall(Micros gap, Instant now);
  void logStall(Micros gap, std::string_view action) const;

  const LinkState& link_;
  ReferenceChain& chain_;
  VideoProgress& progress_;
  LogSink log_;
  Instant waitStart_;
  int attempts_ = 0;
  int64_t repairsSeen_ = 0;
  std::optional<Instant> lastAttempt_;
  std::optional<Instant> lastSoftRecovery_;
};

}  // namespace quorvane::transport
