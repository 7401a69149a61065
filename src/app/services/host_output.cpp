#include "app/services/host_output.h"

#include <QRegularExpression>

namespace quorvane::app {
namespace {

const QString kOnlinePrefix = QStringLiteral("信令已在线 · ");

void readSignaling(const QString& line, HostReadings& readings, HostLineEffects& effects) {
  if (line.contains(u"[Signaling] Connected to")) {
    readings.signalingOnline = true;
    if (!readings.natLabel.contains(u"信令已在线")) readings.natLabel = kOnlinePrefix + readings.natLabel;
    effects.signalingConnected = true;
  } else if (line.contains(u"[Signaling] Disconnected") || line.contains(u"[Signaling] Connect failed")) {
    readings.signalingOnline = false;
  }
}

/// Our agent writes its NAT type in lower case ("NAT=cone"), other agents capitalised: either counts.
void readNat(const QString& line, HostReadings& readings) {
  if (!line.contains(u"[NAT]") && !line.contains(u"STUN")) return;
  const QString prefix = readings.signalingOnline ? kOnlinePrefix : QString();
  const auto has = [&](QStringView word) { return line.contains(word, Qt::CaseInsensitive); };
  if (has(u"Symmetric")) {
    readings.natLabel = prefix + QStringLiteral("对称型 NAT");
  } else if (has(u"Cone")) {
    readings.natLabel = prefix + QStringLiteral("锥型 NAT");
  } else if (has(u"IPv6")) {
    readings.natLabel = prefix + QStringLiteral("IPv6 直连就绪");
  }
}

void readPort(const QString& line, HostReadings& readings) {
  if (!line.contains(u"[Network] Listening UDP port:")) return;
  static const QRegularExpression port(QStringLiteral("Listening UDP port:\\s*(\\d+)"));
  const int number = port.match(line).captured(1).toInt();
  if (number <= 0) return;
  readings.activeUdpPort = number;
  readings.statusText = runningStatus(number);
}

void readPipeline(const QString& line, HostReadings& readings) {
  if (!line.contains(u"[Pipeline] Ready")) return;
  const qsizetype bar = line.indexOf(u'|');
  if (bar >= 1 && bar + 1 < line.size()) readings.pipelineLabel = line.mid(bar + 1).trimmed();
}

void readDrivers(const QString& line, HostReadings& readings) {
  if (line.contains(u"Running as Administrator: YES")) {
    readings.runningAsAdmin = true;
  } else if (line.contains(u"Running as Administrator: NO")) {
    readings.runningAsAdmin = false;
  }
  if (line.contains(u"No Virtual Display Driver detected") ||
      line.contains(u"No IddCx virtual display driver detected")) {
    readings.vddActive = false;
  } else if (line.contains(u"Virtual Display Driver detected") ||
             line.contains(u"Virtual display physical screen-off ACTIVE")) {
    readings.vddActive = true;
  }
  if (line.contains(u"[Gamepad] ViGEmBus driver ready") ||
      line.contains(u"[Gamepad] Connected to ViGEmBus")) {
    readings.gamepadDriverReady = true;
  } else if (line.contains(u"[Gamepad] ViGEmBus not installed")) {
    readings.gamepadDriverReady = false;
  }
}

}  // namespace

QString runningStatus(int udpPort) {
  return QStringLiteral("运行中 · UDP %1").arg(udpPort);
}

HostLineEffects readHostLine(const QString& line, HostReadings& readings) {
  HostLineEffects effects;
  constexpr QStringView kHudMarker = u"[HUD_EVENT]";
  if (const qsizetype marker = line.indexOf(kHudMarker); marker >= 0) {
    effects.hudEvent = line.mid(marker + kHudMarker.size()).trimmed();
    return effects;
  }
  readDrivers(line, readings);
  readPort(line, readings);
  readSignaling(line, readings, effects);
  readNat(line, readings);
  readPipeline(line, readings);
  if (line.contains(u"Graceful Disconnect received")) {
    effects.hostEvent = QStringLiteral("host_disconnect");
  } else if (line.contains(u"[Watchdog] Client timed out") || line.contains(u"Client idle >15s")) {
    effects.hostEvent = QStringLiteral("host_timeout");
  }
  return effects;
}

}  // namespace quorvane::app
