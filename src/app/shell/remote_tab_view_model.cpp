/*
 * Computes what the Remote tab shows from the local store and the account service on each call,
 * and turns its buttons into targets for the connect flow. A change in either service is passed on
 * as one signal, upon which the view reads the lists again. The recent rows and the button behind
 * them use the same filter, so a row index means the same in both as long as neither service has
 * changed in between.
 */
#include "app/shell/remote_tab_view_model.h"

#include <QSet>

#include "app/design/capsule_look.h"
#include "app/services/auth_service.h"
#include "app/services/local_store.h"
#include "app/shell/account_device_card.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {

struct Preset {
  int width;
  int height;
  int fps;
};
// The position in this table is the preset index. choosePreset reads the table by it, while
// presetFor returns the same numbers from conditions of its own, so the two must be changed
// together.
constexpr Preset kPresets[] = {{1920, 1080, 60}, {2560, 1440, 120}, {3840, 2160, 120}};

/// The record a saved device's thumbnail shows: the account device whose code differs from it only
/// in whitespace, else one made from the saved entry, shown as online.
AccountDevice shownRecord(const SavedDevice& saved, const QList<AccountDevice>& account) {
  const QString code = ConnectFlow::normalizedCode(saved.deviceId);
  if (!code.isEmpty()) {
    for (const AccountDevice& device : account) {
      if (ConnectFlow::normalizedCode(device.deviceId) == code) return device;
    }
  }
  // No account device matched. A blank code falls back to the id of the saved entry, and the
  // division turns milliseconds into whole seconds: 1700000000500 gives 1700000000.
  return AccountDevice{.deviceId = code.isEmpty() ? saved.id : code,
                       .deviceName = saved.name,
                       .platform = QStringLiteral("windows"),
                       .lanIp = saved.hostIp,
                       .online = true,
                       .lastSeenAt = saved.lastConnectedMs / 1000};
}

}  // namespace

RemoteTabViewModel::RemoteTabViewModel(QObject* parent)
    : RemoteTabViewModel(*ShellServices::current().store, *ShellServices::current().auth, parent) {}

// Both services are held as plain pointers and not owned, so they must outlive this object. The
// code and password are read once, here; what submitConnect stores later does not alter them, as
// their CONSTANT properties require.
RemoteTabViewModel::RemoteTabViewModel(LocalStore& store, AuthService& auth, QObject* parent)
    : QObject(parent),
      store_(&store),
      auth_(&auth),
      initialCode_(store.lastDeviceId()),
      initialPassword_(store.lastPassword()) {
  connect(store_, &LocalStore::changed, this, &RemoteTabViewModel::changed);
  connect(auth_, &AuthService::changed, this, &RemoteTabViewModel::changed);
}

void RemoteTabViewModel::setFlow(ConnectFlow* flow) {
  if (flow == flow_) return;
  flow_ = flow;
  emit flowChanged();
}

// Entries that are filtered out do not use up places. With account code 111 and saved codes 111,
// 222, 333, 444 and 555, the result is 222, 333 and 444.
QList<SavedDevice> RemoteTabViewModel::recentSaved() const {
  QSet<QString> accountCodes;
  for (const AccountDevice& device : auth_->accountDevices()) accountCodes.insert(device.deviceId);
  QList<SavedDevice> kept;
  for (const SavedDevice& saved : store_->devices()) {
    if (kept.size() == kMaxRecent) break;
    // Codes are compared exactly as stored, so an entry that differs from an account device only
    // in spacing is kept; shownRecord then finds that device for it.
    if (saved.deviceId.isEmpty() || !accountCodes.contains(saved.deviceId)) kept.append(saved);
  }
  return kept;
}

QList<RemoteDeviceCard> RemoteTabViewModel::cards(bool account) const {
  // A page holds each shared-element tag once: account cards first, then the recent ones.
  QSet<QString> wallpapers;
  QSet<QString> capsules;
  const QString self = store_->hostDeviceId();
  // Each call claims the device's tags in the two sets, and a tag is granted only if the insert
  // made its set grow. Of two devices with the same id the first can carry the tags and the second
  // gets false, so the order of calls matters.
  const auto tagged = [&](const AccountDevice& device) {
    RemoteDeviceCard card{.device = device};
    const qsizetype wallpaperCount = wallpapers.size();
    wallpapers.insert(design::QvCapsuleLook::wallpaperTagFor(device.deviceId));
    const QString trimmed = device.deviceId.trimmed();
    const qsizetype capsuleCount = capsules.size();
    capsules.insert(design::QvCapsuleLook::heroTagFor(trimmed));
    card.wallpaperTag = wallpapers.size() > wallpaperCount && device.deviceId != self;
    card.capsuleTag = capsules.size() > capsuleCount && !trimmed.isEmpty();
    return card;
  };
  QList<RemoteDeviceCard> accountList;
  // Needed even when only the recent cards are wanted: the account cards must claim their tags
  // first, or a recent card could carry one that an account card already has.
  for (const AccountDevice& device : auth_->accountDevices()) accountList.append(tagged(device));
  if (account) return accountList;
  QList<RemoteDeviceCard> recent;
  for (const SavedDevice& saved : recentSaved())
    recent.append(tagged(shownRecord(saved, auth_->accountDevices())));
  return recent;
}

QList<RemoteDeviceCard> RemoteTabViewModel::accountCards() const {
  return cards(true);
}

QList<RemoteDeviceCard> RemoteTabViewModel::recentCards() const {
  return cards(false);
}

QVariantList RemoteTabViewModel::accountDevices() const {
  const QString self = store_->hostDeviceId();
  QVariantList list;
  for (const RemoteDeviceCard& card : accountCards()) {
    const AccountDevice& device = card.device;
    const bool isSelf = device.deviceId == self;
    AccountDeviceCardEntry entry{
        .device = device,
        .isSelf = isSelf,
        .badge = isSelf          ? QStringLiteral("本机")
                 : device.online ? QStringLiteral("在线")
                                 : QStringLiteral("离线"),
        .lines = {{QStringLiteral("ID ") + device.formattedId(), true},
                  {device.gpuInfo.isEmpty() ? device.platformLabel() : device.gpuInfo, false}},
        .button = isSelf          ? QStringLiteral("当前设备")
                  : device.online ? QStringLiteral("一键免密远控")
                                  : QStringLiteral("当前离线"),
        .wallpaperTag = card.wallpaperTag,
        .capsuleTag = card.capsuleTag && !isSelf
                          ? design::QvCapsuleLook::heroTagFor(device.deviceId.trimmed())
                          : QString()};
    list.append(entry.toMap());
  }
  return list;
}

QVariantList RemoteTabViewModel::recentDevices() const {
  // recentCards goes through recentSaved again, so both lists have the same length and order, and
  // index i pairs a saved entry with its shown record.
  const QList<SavedDevice> saved = recentSaved();
  const QList<RemoteDeviceCard> shown = recentCards();
  QVariantList list;
  for (qsizetype i = 0; i < saved.size(); ++i) {
    const AccountDevice& device = shown[i].device;
    list.append(QVariantMap{{QStringLiteral("device"), wallpaperDeviceMap(device)},
                            {QStringLiteral("name"), saved[i].name},
                            {QStringLiteral("subtitle"), saved[i].subtitle()},
                            {QStringLiteral("isP2p"), saved[i].isP2p},
                            {QStringLiteral("online"), device.online},
                            {QStringLiteral("wallpaperTag"), shown[i].wallpaperTag},
                            {QStringLiteral("capsuleTag"), shown[i].capsuleTag},
                            {QStringLiteral("capsuleId"), device.deviceId.trimmed()}});
  }
  return list;
}

int RemoteTabViewModel::onlineCount() const {
  int count = 0;
  for (const AccountDevice& device : auth_->accountDevices()) count += device.online ? 1 : 0;
  return count;
}

int RemoteTabViewModel::savedCount() const {
  return static_cast<int>(store_->devices().size());
}

bool RemoteTabViewModel::loading() const {
  return auth_->devicesLoading();
}

// Height plays no part. A width of 1280 at 30 fps gives 0, 2560 at 120 gives 1, 2560 at 60 gives
// -1, and 3840 at 60 still gives 2 because the last case ignores the rate.
int RemoteTabViewModel::presetFor(const StreamConfig& config) {
  if (config.width <= 1920 && config.fps <= 60) return 0;
  if (config.width == 2560 && config.fps >= 120) return 1;
  if (config.width >= 3840) return 2;
  return -1;
}

int RemoteTabViewModel::presetIndex() const {
  return presetFor(store_->streamConfig());
}

QString RemoteTabViewModel::startLabel() const {
  return QStringLiteral("发起 %1Hz 远程控制").arg(store_->streamConfig().fps);
}

int RemoteTabViewModel::columnsFor(double width) {
  if (width >= kThreeColumnWidth) return 3;
  return width >= kTwoColumnWidth ? 2 : 1;
}

bool RemoteTabViewModel::sideBySide(double width) {
  return width >= kSideBySideWidth;
}

void RemoteTabViewModel::choosePreset(int index) {
  // Also turns away the -1 that presetIndex gives when nothing matches.
  if (index < 0 || index >= static_cast<int>(std::size(kPresets))) return;
  const Preset& preset = kPresets[index];
  store_->setStreamConfig(
      store_->streamConfig().copyWith({.width = preset.width, .height = preset.height, .fps = preset.fps}));
}

QVariantMap RemoteTabViewModel::streamConfigMap() const {
  return store_->streamConfig().toMap();
}

void RemoteTabViewModel::storeStreamConfig(const QVariantMap& config) {
  store_->setStreamConfig(StreamConfig::fromMap(config, store_->streamConfig()));
}

void RemoteTabViewModel::refreshDevices() {
  auth_->refreshAccountDevices();
}

void RemoteTabViewModel::connectTo(const ConnectTarget& target) {
  // flow_ becomes null when the flow is destroyed, so a late button press is dropped without a
  // message.
  if (flow_) flow_->connectAndOpenViewer(target);
}

void RemoteTabViewModel::submitConnect(const QString& typedCode, const QString& typedPassword) {
  const QString code = ConnectFlow::normalizedCode(typedCode);
  const QString password = typedPassword.trimmed();
  if (code.isEmpty()) {
    emit toast(kEmptyCode, true);
    return;
  }
  // Both are stored before connecting, so the input is kept even when no flow is set.
  store_->setUseP2pMode();
  store_->updateNetworkSettings(code, password);
  connectTo({.deviceId = code, .hostPort = ConnectTarget::kDefaultPort, .isP2p = true, .password = password});
}

// The index is applied to the account list as it is now, which may be shorter than when the view
// drew it. A device that has gone offline, or this computer itself, is refused here whatever the
// view offers. Unlike the other two connect paths, the target is given no password.
void RemoteTabViewModel::connectAccount(int index) {
  const QList<AccountDevice>& devices = auth_->accountDevices();
  if (index < 0 || index >= devices.size()) return;
  const AccountDevice& device = devices[index];
  if (!device.online || device.deviceId == store_->hostDeviceId()) return;
  connectTo({.deviceId = device.deviceId,
             .displayName = device.deviceName,
             .hostIp = device.lanIp,
             .hostPort = ConnectTarget::kDefaultPort,
             .isP2p = true});
}

// The online state is not tested, since shownRecord merely assumes it for devices outside the
// account. Port, mode and password are those saved with the entry.
void RemoteTabViewModel::connectRecent(int index) {
  const QList<SavedDevice> saved = recentSaved();
  if (index < 0 || index >= saved.size()) return;
  const SavedDevice& device = saved[index];
  connectTo({.deviceId = device.deviceId,
             .displayName = device.name,
             .hostIp = device.hostIp,
             .hostPort = device.hostPort,
             .isP2p = device.isP2p,
             .password = device.password});
}

}  // namespace quorvane::app
