#include "app/shell/account_device_card.h"

#include <QVariantList>

namespace quorvane::app {

QVariantMap wallpaperDeviceMap(const AccountDevice& device) {
  return {{QStringLiteral("deviceId"), device.deviceId},
          {QStringLiteral("deviceName"), device.deviceName},
          {QStringLiteral("online"), device.online},
          {QStringLiteral("wallpaperB64"), device.wallpaperB64}};
}

QString accountDeviceTitle(const AccountDevice& device) {
  return device.deviceName.isEmpty() ? QStringLiteral("远程主机 ") + device.deviceId : device.deviceName;
}

QVariantMap AccountDeviceCardEntry::toMap() const {
  QVariantList shownLines;
  for (const CardLine& line : lines)
    shownLines.append(QVariantMap{{QStringLiteral("text"), line.text}, {QStringLiteral("mono"), line.mono}});
  return {{QStringLiteral("device"), wallpaperDeviceMap(device)},
          {QStringLiteral("deviceId"), device.deviceId},
          {QStringLiteral("name"), accountDeviceTitle(device)},
          {QStringLiteral("online"), device.online},
          {QStringLiteral("isSelf"), isSelf},
          {QStringLiteral("badge"), badge},
          {QStringLiteral("lines"), shownLines},
          {QStringLiteral("button"), button},
          {QStringLiteral("canConnect"), device.online && !isSelf},
          {QStringLiteral("removable"), removable},
          {QStringLiteral("wallpaperTag"), wallpaperTag},
          {QStringLiteral("capsuleTag"), capsuleTag}};
}

}  // namespace quorvane::app
