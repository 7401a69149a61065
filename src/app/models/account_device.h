#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvane::app {

/// One computer of the signed-in account, as the account service lists it. A value.
struct AccountDevice {
  QString deviceId;
  QString deviceName;
  QString platform = QStringLiteral("windows");
  QString gpuInfo;
  QString lanIp;
  bool online = false;
  qint64 lastSeenAt = 0;  ///< Seconds since the Unix epoch.
  QString wallpaperB64;   ///< Base64 of a wallpaper image.
  QString osVersion;
  QString screenInfo;

  /// From one entry of the "devices" list. Nothing when the entry is no object or "last_seen_at" is
  /// present but not a number (which makes the whole list reply invalid).
  [[nodiscard]] static std::optional<AccountDevice> fromJson(const nlohmann::json& entry);
  [[nodiscard]] static std::optional<AccountDevice> fromJson(const nlohmann::ordered_json& entry);

  /// "Windows", "macOS", "Linux", the platform as stored, or "PC" when it is empty.
  [[nodiscard]] QString platformLabel() const;
  /// The code in three groups of three when it has nine characters without whitespace.
  [[nodiscard]] QString formattedId() const;
  /// The decoded wallpaper, or nothing. Main thread: decoded texts are kept in one table for the
  /// life of the process.
  [[nodiscard]] std::optional<QByteArray> wallpaperBytes() const;

  friend bool operator==(const AccountDevice&, const AccountDevice&) = default;
};

}  // namespace quorvane::app
