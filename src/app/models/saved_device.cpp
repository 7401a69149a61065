#include "app/models/saved_device.h"

#include "app/models/json_values.h"

namespace quorvane::app {

QString withoutWhitespace(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (QChar character : text) {
    if (!character.isSpace()) result.append(character);
  }
  return result;
}

SavedDevice SavedDevice::copyWith(const SavedDeviceChanges& changes) const {
  SavedDevice next = *this;
  next.favorite = changes.favorite.value_or(favorite);
  next.lastConnectedMs = changes.lastConnectedMs.value_or(lastConnectedMs);
  next.name = changes.name.value_or(name);
  next.password = changes.password.value_or(password);
  return next;
}

nlohmann::ordered_json SavedDevice::toJson(const QString& storedPassword) const {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["id"] = id.toStdString();
  object["name"] = name.toStdString();
  object["isP2p"] = isP2p;
  object["hostIp"] = hostIp.toStdString();
  object["hostPort"] = hostPort;
  object["deviceId"] = deviceId.toStdString();
  object["password"] = storedPassword.toStdString();
  object["favorite"] = favorite;
  object["lastConnectedMs"] = lastConnectedMs;
  return object;
}

std::optional<SavedDevice> SavedDevice::fromJson(const nlohmann::ordered_json& object) {
  using namespace json_values;
  SavedDevice device;
  device.id = text(object, "id");
  device.name = text(object, "name", device.name);
  device.isP2p = isTrue(object, "isP2p");
  device.hostIp = text(object, "hostIp");
  const auto port = integer<int>(object, "hostPort", kDefaultPort);
  if (!port) return std::nullopt;
  device.hostPort = *port;
  device.deviceId = text(object, "deviceId");
  device.password = text(object, "password");
  device.favorite = isTrue(object, "favorite");
  const auto lastConnected = integer<qint64>(object, "lastConnectedMs", 0);
  if (!lastConnected) return std::nullopt;
  device.lastConnectedMs = *lastConnected;
  return device;
}

QString SavedDevice::subtitle() const {
  if (isP2p) return QStringLiteral("ID ") + formatDeviceId(deviceId) + QStringLiteral(" · 公网 P2P");
  return hostIp + u':' + QString::number(hostPort) + QStringLiteral(" · 局域网");
}

QString SavedDevice::formatDeviceId(const QString& code) {
  const QString compact = withoutWhitespace(code);
  if (compact.size() != 9) return compact;
  return compact.mid(0, 3) + u' ' + compact.mid(3, 3) + u' ' + compact.mid(6, 3);
}

QString SavedDevice::placeholderName(bool isP2p, const QString& code, const QString& hostIp) {
  return isP2p ? QStringLiteral("远程主机 ") + withoutWhitespace(code)
               : QStringLiteral("局域网主机 ") + hostIp;
}

QString SavedDevice::idFor(bool isP2p, const QString& code, const QString& hostIp, int hostPort) {
  if (isP2p) return QStringLiteral("p2p:") + withoutWhitespace(code);
  return QStringLiteral("lan:") + hostIp + u':' + QString::number(hostPort);
}

}  // namespace quorvane::app
