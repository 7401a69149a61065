#pragma once

#include <nlohmann/json_fwd.hpp>

#include "transport/connect/peer_link.h"
#include "transport/receive/stream_receiver.h"

namespace quorvane::transport {

/// One moment of a connection, as the user interface shows it.
struct SessionStatus {
  std::string statusText = "未连接";
  bool connected = false;
  bool failed = false;  ///< The attempt is over, and `statusText` says why.
  Path path;
  Millis rtt{0};
  Millis firstFrame{0};
  VideoFormat format{.width = 1920, .height = 1080};
  IntervalFigures figures;  ///< Zero outside the periodic report.

  /// Before the host has said anything, the picture is taken to have the size that was asked for.
  [[nodiscard]] static SessionStatus connecting(std::string text, const wire::StreamConfigData& config);
  /// The same connection once the user has ended it.
  [[nodiscard]] SessionStatus disconnected() const;

  /// The statistics map.
  [[nodiscard]] nlohmann::json toMap(int64_t gamepadCount) const;
};

}  // namespace quorvane::transport
