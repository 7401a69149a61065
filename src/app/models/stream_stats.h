#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace quorvane::app {

/// One statistics map of the engine's event channel as the screens read it. A value.
struct StreamStats {
  bool connected = false;
  bool failed = false;  ///< The pairing has ended without a session; `statusText` says why.
  QString statusText;
  int fps = 0;
  int rttMs = 0;
  double bitrateMbps = 0;
  QString codecName = QStringLiteral("-");
  bool hdrToneMapped = false;
  bool nativeHdr10 = false;
  bool chroma444Active = false;
  bool virtualDisplayActive = false;
  bool vddInstalled = false;
  int videoWidth = 1920;
  int videoHeight = 1080;
  bool isRelay = false;
  bool isLan = false;
  QString transportMode;
  double remoteCursorX = 0.5;  ///< 0..1 of the width.
  double remoteCursorY = 0.5;  ///< 0..1 of the height.
  bool remoteCursorValid = false;
  int gamepadCount = 0;

  /// Nothing when a number key holds something other than a number: the map is malformed.
  [[nodiscard]] static std::optional<StreamStats> fromMap(const QVariantMap& map);

  friend bool operator==(const StreamStats&, const StreamStats&) = default;
};

}  // namespace quorvane::app
