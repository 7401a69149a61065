/*
 * Builds the two device lists of the tab from the store and the account service, and sends edits
 * and connection requests back out. The lists are computed afresh at each read, through
 * showsAccountDevice() and showsSavedDevice(), which apply the shared `query_` and `filter_`. A
 * change in either service, the query or the filter emits the one `changed` signal, which makes
 * QML read all the properties again. Actions take an id and look the device up at that moment, so
 * they work on present data and not on what a card was drawn with.
 */
#include "app/shell/devices_tab_view_model.h"

#include <QDateTime>
#include <QSet>
#include <QVariantMap>

#include "app/design/capsule_look.h"
#include "app/models/account_device.h"
#include "app/models/saved_device.h"
#include "app/services/auth_service.h"
#include "app/services/local_store.h"
#include "app/shell/account_device_card.h"
#include "app/shell/remote_tab_view_model.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {

// Lowers the fields but not the needle, so callers must pass it in lower case already.
bool anyContains(std::initializer_list<QString> fields, const QString& needle) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const QString& field) { return field.toLower().contains(needle); });
}

}  // namespace

DevicesTabViewModel::DevicesTabViewModel(QObject* parent)
    : DevicesTabViewModel(*ShellServices::current().store, *ShellServices::current().auth, parent) {}

DevicesTabViewModel::DevicesTabViewModel(LocalStore& store, AuthService& auth, QObject* parent)
    : QObject(parent), store_(&store), auth_(&auth) {
  connect(store_, &LocalStore::changed, this, &DevicesTabViewModel::changed);
  connect(auth_, &AuthService::changed, this, &DevicesTabViewModel::changed);
}

void DevicesTabViewModel::setQuery(const QString& query) {
  // Trimmed before the comparison, so typing a blank after "mac" changes nothing and emits
  // nothing.
  const QString trimmed = query.trimmed();
  if (trimmed == query_) return;
  query_ = trimmed;
  emit changed();
}

void DevicesTabViewModel::setFilter(int filter) {
  // Relies on kAll being the lowest and kLan the highest filter value; a number outside them, such
  // as 3, leaves the present filter in place.
  if (filter == filter_ || filter < kAll || filter > kLan) return;
  filter_ = filter;
  emit changed();
}

bool DevicesTabViewModel::loading() const {
  return auth_->devicesLoading();
}

// `hostCode` must come without whitespace, since only the device's own id is cleaned here. This
// computer is ruled out before the filter and the query are looked at, so no search brings it up.
bool DevicesTabViewModel::showsAccountDevice(const AccountDevice& device, const QString& hostCode) const {
  if (withoutWhitespace(device.deviceId) == hostCode) return false;
  if (filter_ == kOnline && !device.online) return false;
  if (filter_ == kLan && device.lanIp.isEmpty()) return false;
  const QString needle = query_.toLower();
  return needle.isEmpty() ||
         anyContains({device.deviceName, device.deviceId, device.gpuInfo, device.lanIp}, needle);
}

// Saved devices carry no online state here, so kOnline shows the same entries as kAll; only kLan
// narrows the list, to those that are not P2P.
bool DevicesTabViewModel::showsSavedDevice(const SavedDevice& device) const {
  if (filter_ == kLan && device.isP2p) return false;
  const QString needle = query_.toLower();
  return needle.isEmpty() || anyContains({device.name, device.hostIp, device.deviceId}, needle);
}

QVariantList DevicesTabViewModel::accountDevices() const {
  const QString hostCode = withoutWhitespace(store_->hostDeviceId());
  QSet<QString> wallpaperTags;
  QSet<QString> capsuleTags;
  QVariantList list;
  for (const AccountDevice& device : auth_->accountDevices()) {
    // Only a device's first card may fly into the viewer, so no two elements share a tag.
    const QString wallpaperTag = design::QvCapsuleLook::wallpaperTagFor(device.deviceId);
    const QString capsuleTag = design::QvCapsuleLook::heroTagFor(device.deviceId);
    const bool wallpaperFirst = !wallpaperTags.contains(wallpaperTag);
    const bool capsuleFirst = !capsuleTags.contains(capsuleTag);
    // Recorded before the filter is applied, so when a device's first card is hidden, a repeated
    // card of the same device still gets no tag.
    wallpaperTags.insert(wallpaperTag);
    capsuleTags.insert(capsuleTag);
    if (!showsAccountDevice(device, hostCode)) continue;
    // Devices with a blank id cannot be told apart by tag, so their cards get none.
    const bool hasId = !device.deviceId.trimmed().isEmpty();
    // The separator comes with the system version: "Windows 11" and "2560x1440" give "Windows 11 ·
    // 2560x1440". Without screen data the formatted id takes its place, and without a version the
    // line starts with that second part.
    QString detail = device.osVersion.isEmpty() ? QString() : device.osVersion + QStringLiteral(" · ");
    detail += device.screenInfo.isEmpty() ? device.formattedId() : device.screenInfo;
    QString identity = QStringLiteral("ID ") + device.formattedId();
    if (!device.gpuInfo.isEmpty()) identity += QStringLiteral(" · ") + device.gpuInfo;
    if (!device.lanIp.isEmpty()) identity += QStringLiteral(" · LAN ") + device.lanIp;
    const AccountDeviceCardEntry entry{
        .device = device,
        .lines = {{detail, false}, {identity, true}},
        .button = device.online ? QStringLiteral("一键免密远控（自动选路）") : QStringLiteral("设备当前离线"),
        .removable = !device.online,
        .wallpaperTag = wallpaperFirst && hasId,
        .capsuleTag = capsuleFirst && hasId ? capsuleTag : QString()};
    list.append(entry.toMap());
  }
  return list;
}

// The "id" in each map is the key that toggleFavorite(), removeSaved() and connectSaved() expect,
// while "deviceId" is the code and may be empty for a LAN entry.
QVariantList DevicesTabViewModel::savedDevices() const {
  QVariantList list;
  for (const SavedDevice& device : store_->devices()) {
    if (!showsSavedDevice(device)) continue;
    list.append(QVariantMap{
        {"id", device.id},
        {"name", device.name},
        {"subtitle", device.subtitle()},
        {"favorite", device.favorite},
        {"isP2p", device.isP2p},
        {"connectLabel", device.isP2p ? QStringLiteral("智能远控") : QStringLiteral("离线 IP 直连")},
        {"deviceId", device.deviceId},
        {"password", device.password},
    });
  }
  return list;
}

void DevicesTabViewModel::refresh() {
  (void)auth_->refreshAccountDevices();
}

void DevicesTabViewModel::toggleFavorite(const QString& id) {
  store_->toggleFavorite(id);
}

void DevicesTabViewModel::removeSaved(const QString& id) {
  store_->removeDevice(id);
}

// Success has no message of its own. A failure skips the empty continuation and reaches
// onFailed(); both are bound to this object, so neither runs once it is destroyed.
void DevicesTabViewModel::removeAccountDevice(const QString& deviceId) {
  auth_->removeAccountDevice(deviceId).then(this, [] {}).onFailed(this, [this](const std::exception& error) {
    emit failed(failureText(error, QStringLiteral("移除设备失败，请稍后重试")));
  });
}

QString DevicesTabViewModel::saveDevice(const QString& existingId, const QString& name, const QString& code,
                                        const QString& password, bool passwordEdited) {
  const QString cleanCode = withoutWhitespace(code);
  if (cleanCode.isEmpty()) return RemoteTabViewModel::kEmptyCode;
  // Stays empty for a new device and also for an id that the store no longer holds, in which case
  // the entry is added as a new one.
  std::optional<SavedDevice> existing;
  if (!existingId.isEmpty()) {
    for (const SavedDevice& device : store_->devices()) {
      if (device.id == existingId) {
        existing = device;
        break;
      }
    }
  }
  SavedDevice device;
  // Derived from the code with an empty address and the default port, even when the entry keeps
  // another address and port below. Editing those would therefore not move the entry to another
  // id.
  device.id = SavedDevice::idFor(true, cleanCode, {}, SavedDevice::kDefaultPort);
  device.name = name.trimmed().isEmpty() ? QStringLiteral("远程主机 ") + cleanCode : name.trimmed();
  // Saving here turns a LAN entry into one reached by code; its address and port are kept along
  // with it.
  device.isP2p = true;
  device.hostIp = existing ? existing->hostIp : QString();
  device.hostPort = existing ? existing->hostPort : SavedDevice::kDefaultPort;
  device.deviceId = cleanCode;
  // A field left alone stands for the password as it is now, which may have been opened since the
  // dialog was filled.
  device.password = existing && !passwordEdited ? existing->password : password.trimmed();
  // A new device starts as a favorite with the present time as its last connection, while an edit
  // leaves both as they were.
  device.favorite = existing ? existing->favorite : true;
  device.lastConnectedMs = existing ? existing->lastConnectedMs : QDateTime::currentMSecsSinceEpoch();
  // An entry whose code changed takes the id of its new code in its own place, so two entries never
  // hold one code and a later connection to the old code never lands on it.
  if (existing) {
    store_->rekeyDevice(existing->id, device);
  } else {
    store_->upsertDevice(device);
  }
  return {};
}

// Does nothing when the id is unknown or the device has gone offline since its card was drawn. The
// id must match exactly as the service gives it, blanks included. The password is passed on empty.
void DevicesTabViewModel::connectAccountDevice(const QString& deviceId) {
  for (const AccountDevice& device : auth_->accountDevices()) {
    if (device.deviceId == deviceId && device.online) {
      emit connectRequested(device.deviceId, device.deviceName, device.lanIp, SavedDevice::kDefaultPort, true,
                            {});
      return;
    }
  }
}

// Passes the entry on as stored, so a LAN entry goes out with its own address and port and isP2p
// false. An id that was removed in the meantime does nothing.
void DevicesTabViewModel::connectSaved(const QString& id) {
  for (const SavedDevice& device : store_->devices()) {
    if (device.id == id) {
      emit connectRequested(device.deviceId, device.name, device.hostIp, device.hostPort, device.isP2p,
                            device.password);
      return;
    }
  }
}

}  // namespace quorvane::app
