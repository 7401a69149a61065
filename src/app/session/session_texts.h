#pragma once

#include <QString>

#include "app/models/stream_stats.h"

namespace quorvane::app {

/// The texts that a live session screen derives from its statistics. Pure.
namespace session_texts {

inline const QString kConnecting = QStringLiteral("正在建立 E2EE 直连…");
inline const QString kDisconnecting = QStringLiteral("正在断开…");
/// Shown when a pairing fails without saying why.
inline const QString kFailed = QStringLiteral("连接失败");

/// The capsule's metrics line, e.g. "P2P · 12ms · 60 FPS · HDR10".
[[nodiscard]] QString metricsLine(const StreamStats& stats);
/// The connected card's subtitle, e.g. "LAN 直连 · 3ms · 60fps".
[[nodiscard]] QString connectedCardLine(const StreamStats& stats);
/// The notice of a move from the relay to a direct path.
[[nodiscard]] QString directAgainNotice(const StreamStats& stats);

}  // namespace session_texts
}  // namespace quorvane::app
