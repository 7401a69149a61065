#pragma once

#include <QString>
#include <optional>

namespace quorvane::app {

/// What the host agent has said about itself, as the desktop shell shows it.
struct HostReadings {
  static constexpr int kDefaultUdpPort = 23800;

  bool runningAsAdmin = false;
  bool vddActive = false;
  bool gamepadDriverReady = false;
  bool signalingOnline = false;
  int activeUdpPort = kDefaultUdpPort;
  QString natLabel = QStringLiteral("探测中...");
  QString pipelineLabel = QStringLiteral("X11 SHM · x264 / x265");
  QString statusText = QStringLiteral("未启动");
};

/// What a line asks of the manager beyond its readings.
struct HostLineEffects {
  std::optional<QString> hudEvent;   ///< The JSON after "[HUD_EVENT]"; then the readings are untouched.
  std::optional<QString> hostEvent;  ///< "host_disconnect" or "host_timeout".
  bool signalingConnected = false;   ///< The account's device list is worth fetching again.
};

/// The status text of a running agent.
[[nodiscard]] QString runningStatus(int udpPort);

/// Applies one trimmed, non-empty output line of the agent. Pure.
HostLineEffects readHostLine(const QString& line, HostReadings& readings);

}  // namespace quorvane::app
