#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <optional>

namespace quorvane::app {

/// The fields that `SavedDevice::copyWith` may replace.
struct SavedDeviceChanges {
  std::optional<bool> favorite;
  std::optional<qint64> lastConnectedMs;
  std::optional<QString> name;
  std::optional<QString> password;
};

/// One remembered remote computer, reached by device code or by LAN address. A value.
struct SavedDevice {
  static constexpr int kDefaultPort = 23800;

  QString id;  ///< "p2p:" and the device code, or "lan:", the address, ":" and the port.
  QString name = QStringLiteral("Windows 主机");
  bool isP2p = false;
  QString hostIp;
  int hostPort = kDefaultPort;
  QString deviceId;  ///< Without whitespace.
  QString password;  ///< In plain text; the store seals it in the file.
  bool favorite = false;
  qint64 lastConnectedMs = 0;  ///< Milliseconds since the Unix epoch.

  [[nodiscard]] SavedDevice copyWith(const SavedDeviceChanges& changes) const;

  /// The nine keys, in field order, with `password` as given (the store passes the sealed form).
  [[nodiscard]] nlohmann::ordered_json toJson(const QString& storedPassword) const;
  /// Nothing when a number key holds something other than a number. The password is taken as
  /// it stands; the store opens it.
  [[nodiscard]] static std::optional<SavedDevice> fromJson(const nlohmann::ordered_json& object);

  /// "ID 123 456 789 · 公网 P2P" or "10.0.0.5:23800 · 局域网".
  [[nodiscard]] QString subtitle() const;
  /// Whitespace removed; exactly nine characters come in three groups of three.
  [[nodiscard]] static QString formatDeviceId(const QString& code);
  /// The name that the shell gives a connection made without one: "远程主机 " and the code, or
  /// "局域网主机 " and the address.
  [[nodiscard]] static QString placeholderName(bool isP2p, const QString& code, const QString& hostIp);
  /// "p2p:" and the code without whitespace, or "lan:", the address, ":" and the port.
  [[nodiscard]] static QString idFor(bool isP2p, const QString& code, const QString& hostIp, int hostPort);

  friend bool operator==(const SavedDevice&, const SavedDevice&) = default;
};

/// All whitespace removed, not only at the ends.
[[nodiscard]] QString withoutWhitespace(const QString& text);

}  // namespace quorvane::app
