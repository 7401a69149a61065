#pragma once

#include <memory>

#include "host/session/session_media.h"
#include "wire/stream_config.h"

namespace quorvane::host {

/// Keeps the pipeline serving the stream that a session's viewer last asked for, and tells the viewer
/// what came of it. The pipeline stops with this object. Used from the receive loop.
class StreamController {
 public:
  StreamController(const HostMachine& machine, Carryover& carryover, std::shared_ptr<SessionMedia> media)
      : machine_(machine), carryover_(carryover), media_(std::move(media)) {}
  StreamController(const StreamController&) = delete;
  ~StreamController() { machine_.pipeline.stop(); }

  /// `moved` says that the request came from a new address, which calls for a new stream.
  void onRequest(const wire::StreamConfigData& request, bool moved, Instant now);
  void selectDisplay(size_t index);
  void sendTccPermissionStatus();

 private:
  enum class Phase { Idle, Starting, Running };

  void onRepeatedRequest(Instant now);
  void startPipeline();
  void onOutcome(const MediaPipeline::Outcome& outcome);
  void logReady(const MediaPipeline::Running& running) const;
  void keepEncoderWithinBudget(Instant now);
  void acknowledge();
  void acknowledgeAgain();
  void send(wire::PacketType type, ByteView payload);

  const HostMachine& machine_;
  Carryover& carryover_;
  std::shared_ptr<SessionMedia> media_;

  Phase phase_ = Phase::Idle;
  wire::StreamConfigData config_;
  Kbps startBitrate_;
  MediaPipeline::Outcome outcome_;
  std::optional<wire::StreamConfigData> lastAck_;
  Instant nextRepeatLog_ = Instant::min();
};

}  // namespace quorvane::host
