#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "app/models/saved_device.h"
#include "app/models/stream_config.h"

namespace quorvane::app {

enum class ThemeMode { System, Light, Dark };

/// Every value that the state file holds, with its default. Secrets in plain text.
struct StoreState {
  ThemeMode themeMode = ThemeMode::System;
  bool useP2pMode = false;
  QString lanIp = QStringLiteral("192.168.1.100");
  int lanPort = 23800;
  QString lastDeviceId;
  QString lastPassword;
  QString authToken;
  QString authPhone;
  QString authNickname;
  int acceptedTermsVersion = 0;
  QStringList dismissedNotices;
  QList<std::pair<QString, QString>> popupSeenDates;  ///< In the map's order.
  QString dismissedUpdateVersion;
  ControlMode defaultControlMode = ControlMode::Mouse;
  double touchpadSensitivity = 1.45;
  bool showLocalCursor = true;
  bool forceRelay = false;
  QPointF virtualMouseLeftPos{0.08, 0.72};
  QPointF virtualMouseRightPos{0.24, 0.72};
  QString hostDeviceId;
  QString hostPassword;
  int hostUdpPort = 23800;
  bool hostAutoStart = true;
  QString closeBehavior = QStringLiteral("ask");
  QString vddPlugCmd;
  QString vddUnplugCmd;
  StreamConfig streamConfig;
  QList<SavedDevice> devices;
};

/// What the file holds for one secret, and for which plain text. A value the engine could not open
/// is kept as it stood, so that a run with a locked key store does not erase it.
struct SecretSlot {
  QString plain;   ///< The secret that `stored` seals; empty for an unopened value.
  QString stored;  ///< The file form, "enc:v1:..." or empty.
  bool unopened = false;

  /// The secret changed: what the file held no longer stands for it.
  void follow(const QString& newPlain) {
    if (newPlain != plain) *this = {};
  }
  /// The file form for `current`, given what sealing it gave (nothing when it failed or was not
  /// asked).
  [[nodiscard]] QString storedFormFor(const QString& current, const std::optional<QString>& sealed);
};

/// The slots of every secret of the state file.
struct SecretBook {
  SecretSlot lastPassword;
  SecretSlot authToken;
  SecretSlot hostPassword;
  QHash<QString, SecretSlot> devices;  ///< By device id.
};

}  // namespace quorvane::app
