#include "app/session/session_texts.h"

namespace quorvane::app::session_texts {

QString metricsLine(const StreamStats& stats) {
  const QString route = stats.isLan     ? QStringLiteral("LAN")
                        : stats.isRelay ? QStringLiteral("Relay")
                                        : QStringLiteral("P2P");
  QString line = QStringLiteral("%1 · %2ms · %3 FPS").arg(route).arg(stats.rttMs).arg(stats.fps);
  if (stats.nativeHdr10 || stats.hdrToneMapped) line += QStringLiteral(" · HDR10");
  return line;
}

QString connectedCardLine(const StreamStats& stats) {
  const QString route = stats.isLan     ? QStringLiteral("LAN 直连")
                        : stats.isRelay ? QStringLiteral("UDP 中继")
                                        : QStringLiteral("P2P 直连");
  return QStringLiteral("%1 · %2ms · %3fps").arg(route).arg(stats.rttMs).arg(stats.fps);
}

QString directAgainNotice(const StreamStats& stats) {
  return QStringLiteral("已从 UDP 中继无缝热切至 P2P 直连（%1ms）").arg(stats.rttMs);
}

}  // namespace quorvane::app::session_texts
