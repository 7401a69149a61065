#include "app/models/account_device.h"

#include <QHash>

#include "app/models/json_values.h"
#include "app/models/saved_device.h"

namespace quorvane::app {
namespace {

constexpr int kWallpaperCacheLimit = 32;

template <typename Json>
std::optional<AccountDevice> readDevice(const Json& entry) {
  using namespace json_values;
  if (!entry.is_object()) return std::nullopt;
  AccountDevice device;
  device.deviceId = text(entry, "device_id");
  device.deviceName = text(entry, "device_name");
  device.platform = text(entry, "platform", device.platform);
  device.gpuInfo = text(entry, "gpu_info");
  device.lanIp = text(entry, "lan_ip");
  device.online = isTrue(entry, "online");
  const auto lastSeen = integer<qint64>(entry, "last_seen_at", 0);
  if (!lastSeen) return std::nullopt;
  device.lastSeenAt = *lastSeen;
  device.wallpaperB64 = text(entry, "wallpaper_b64");
  device.osVersion = text(entry, "os_version");
  device.screenInfo = text(entry, "screen_info");
  return device;
}

QHash<QString, QByteArray>& wallpaperCache() {
  static QHash<QString, QByteArray> cache;
  return cache;
}

}  // namespace

std::optional<AccountDevice> AccountDevice::fromJson(const nlohmann::json& entry) {
  return readDevice(entry);
}

std::optional<AccountDevice> AccountDevice::fromJson(const nlohmann::ordered_json& entry) {
  return readDevice(entry);
}

QString AccountDevice::platformLabel() const {
  const QString lower = platform.toLower();
  if (lower == u"windows") return QStringLiteral("Windows");
  if (lower == u"macos") return QStringLiteral("macOS");
  if (lower == u"linux") return QStringLiteral("Linux");
  if (platform.isEmpty()) return QStringLiteral("PC");
  return platform;
}

QString AccountDevice::formattedId() const {
  const QString compact = withoutWhitespace(deviceId);
  if (compact.size() != 9) return deviceId;
  return SavedDevice::formatDeviceId(compact);
}

std::optional<QByteArray> AccountDevice::wallpaperBytes() const {
  if (wallpaperB64.isEmpty()) return std::nullopt;
  const QString key = QString::number(wallpaperB64.size()) + u':' + QString::number(qHash(wallpaperB64));
  auto& cache = wallpaperCache();
  if (const auto found = cache.constFind(key); found != cache.constEnd()) return *found;
  const auto decoded =
      QByteArray::fromBase64Encoding(wallpaperB64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  if (cache.size() > kWallpaperCacheLimit) cache.clear();
  cache.insert(key, decoded.decoded);
  return decoded.decoded;
}

}  // namespace quorvane::app
