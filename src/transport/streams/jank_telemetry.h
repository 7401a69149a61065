#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "base/time.h"
#include "transport/receive/media_sinks.h"
#include "transport/receive/packet_sender.h"

namespace quorvane::transport {

/// Blames each noticeably slow frame on a stage of its journey, logs that now and then, and sums it up
/// for the host every few seconds. It only measures. One serves all sessions; any thread may call it.
class JankTelemetry {
 public:
  JankTelemetry(PacketSender& sender, LogSink log);

  /// For a picture that came with the host's times.
  void evaluateAndRecord(const DecodeFrameResult& result);

 private:
  /// Capture, encode, transport, decode and render.
  static constexpr size_t kStageCount = 5;
  using StageTimes = std::array<double, kStageCount>;

  struct Window {
    Instant start;
    std::array<int64_t, kStageCount> janksByCause{};
    std::vector<StageTimes> samples;

    [[nodiscard]] std::string toJson() const;
  };

  struct Report {
    uint32_t seq = 0;
    std::string json;
  };

  /// Gives a report when this jank closes a window.
  std::optional<Report> recordLocked(const StageTimes& times, size_t cause, Instant now);

  PacketSender& sender_;
  LogSink log_;
  std::mutex mutex_;
  std::optional<Instant> lastLog_;
  std::optional<Window> window_;
  uint32_t nextSeq_ = 1;
};

}  // namespace quorvane::transport
