#pragma once

#include "base/log.h"
#include "transport/receive/link_state.h"
#include "transport/receive/video_progress.h"
#include "wire/stream_config.h"

namespace quorvane::transport {

/// The configurations that a session starts with.
struct StartupConfigs {
  wire::StreamConfigData requested;  ///< What the user asked for, with the session's token.
  wire::StreamConfigData sent;       ///< What the host was asked for first.
  wire::StreamConfigData relayCap;   ///< The most of `requested` that a relay may carry.
  bool fastFirstFrame = false;       ///< `sent` is a lighter stand-in, to be raised in stages.
};

/// Raises the quality in stages after a light first frame, and never overrules a choice that the user
/// made meanwhile. Each step returns the configuration to ask for, if any. Session thread only.
class QualityRamp {
 public:
  using Config = wire::StreamConfigData;

  QualityRamp(const StartupConfigs& configs, const LinkState& link, LogSink log);

  [[nodiscard]] std::optional<Config> onReportTick(const Config& active, const VideoProgress& progress,
                                                   Instant now);
  [[nodiscard]] std::optional<Config> onPathSwitched(const Config& active, int oldScore, Instant now);

 private:
  enum class Stage { Done, FastFirstFrame, WideArea };

  std::optional<Config> leaveFastFirstFrame(const VideoProgress& progress, Instant now);
  std::optional<Config> leaveWideArea(const VideoProgress& progress, Instant now);
  Config enterWideArea(std::optional<Millis> bestRtt, Instant now);
  Config finishWith(const Config& config);
  void announce(std::string_view step, const Config& config) const;

  const LinkState& link_;
  LogSink log_;
  Config requested_;
  Config relayCap_;
  Config stageConfig_;  ///< The last one that the ramp put in force.
  Stage stage_;
  Instant wideAreaStart_;
  std::optional<Millis> bestRtt_;
  std::optional<Instant> lastRttInflation_;
};

}  // namespace quorvane::transport
