#include "app/services/local_store.h"

#include <QCoreApplication>
#include <algorithm>

#include "app/services/ask_in_turn.h"
#include "app/services/state_file_format.h"
#include "app/services/state_writer.h"

namespace quorvane::app {
namespace {

constexpr int kMinHostPort = 1024;
constexpr int kMaxHostPort = 65535;

}  // namespace

QString nameOf(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::Light:
      return QStringLiteral("light");
    case ThemeMode::Dark:
      return QStringLiteral("dark");
    case ThemeMode::System:
      break;
  }
  return QStringLiteral("system");
}

LocalStore::LocalStore(RemoteEngine engine, Clock clock, QObject* parent)
    : QObject(parent),
      engine_(std::move(engine)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      writer_(std::make_unique<StateWriter>()),
      loader_(engine_, *writer_, live_, clock_, this),
      opener_(engine_, live_, this, kOpenedNoticeMs, [this] { emit changed(); }),
      saver_(engine_, *writer_, live_, this) {
  // The engine still answers here, and no longer once the event loop has ended.
  if (auto* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this,
            [this] { saver_.finishPending(kFinishSaveLimitMs); });
}

LocalStore::~LocalStore() {
  // The engine may be gone already, and no event loop runs here: a save still sealing is written
  // with what needs no sealing.
  saver_.abandon();
  // Writes still queued finish here.
  writer_.reset();
}

Pending<void> LocalStore::init() {
  auto loaded = std::make_shared<QPromise<void>>();
  loaded->start();
  Pending<void> done = loaded->future();
  whenReady(engine_.getAppFilesDir(), this, [this, loaded](const QString& folder) {
    if (folder.isEmpty()) return loaded->finish();
    const QString path = folder + u'/' + QLatin1StringView(kStateFileName);
    saver_.setPath(path);
    loader_.load(path, [this, loaded](const StoreLoader::Loaded& result) { finishLoading(result, loaded); });
  });
  return done;
}

void LocalStore::finishLoading(const StoreLoader::Loaded& loaded,
                               const std::shared_ptr<QPromise<void>>& done) {
  if (loaded.applied) emit changed();
  if (loaded.applied && loaded.needsResave) {
    whenReady(save(), this, [done] { done->finish(); });
  } else {
    done->finish();
  }
  // The devices' sealed passwords, after the first screen.
  opener_.open(loaded.sealedPasswords);
}

ThemeMode LocalStore::themeMode() const {
  return live_.state.themeMode;
}
bool LocalStore::useP2pMode() const {
  return live_.state.useP2pMode;
}
QString LocalStore::lanIp() const {
  return live_.state.lanIp;
}
int LocalStore::lanPort() const {
  return live_.state.lanPort;
}
QString LocalStore::lastDeviceId() const {
  return live_.state.lastDeviceId;
}
QString LocalStore::lastPassword() const {
  return live_.state.lastPassword;
}
QString LocalStore::authToken() const {
  return live_.state.authToken;
}
QString LocalStore::authPhone() const {
  return live_.state.authPhone;
}
QString LocalStore::authNickname() const {
  return live_.state.authNickname;
}
int LocalStore::acceptedTermsVersion() const {
  return live_.state.acceptedTermsVersion;
}
QStringList LocalStore::dismissedNotices() const {
  return live_.state.dismissedNotices;
}
QList<std::pair<QString, QString>> LocalStore::popupSeenDates() const {
  return live_.state.popupSeenDates;
}
QString LocalStore::dismissedUpdateVersion() const {
  return live_.state.dismissedUpdateVersion;
}
ControlMode LocalStore::defaultControlMode() const {
  return live_.state.defaultControlMode;
}
double LocalStore::touchpadSensitivity() const {
  return live_.state.touchpadSensitivity;
}
bool LocalStore::showLocalCursor() const {
  return live_.state.showLocalCursor;
}
bool LocalStore::forceRelay() const {
  return live_.state.forceRelay;
}
QPointF LocalStore::virtualMouseLeftPos() const {
  return live_.state.virtualMouseLeftPos;
}
QPointF LocalStore::virtualMouseRightPos() const {
  return live_.state.virtualMouseRightPos;
}
int LocalStore::hostUdpPort() const {
  return live_.state.hostUdpPort;
}
bool LocalStore::hostAutoStart() const {
  return live_.state.hostAutoStart;
}
QString LocalStore::closeBehavior() const {
  return live_.state.closeBehavior;
}
QString LocalStore::vddPlugCmd() const {
  return live_.state.vddPlugCmd;
}
QString LocalStore::vddUnplugCmd() const {
  return live_.state.vddUnplugCmd;
}
StreamConfig LocalStore::streamConfig() const {
  return live_.state.streamConfig;
}
QList<SavedDevice> LocalStore::devices() const {
  return live_.state.devices;
}

QString LocalStore::hostDeviceId() {
  return live_.hostDeviceId();
}

QString LocalStore::hostPassword() {
  return live_.hostPassword();
}

bool LocalStore::isNoticeDismissed(const QString& id) const {
  return !id.isEmpty() && live_.state.dismissedNotices.contains(id);
}

bool LocalStore::isPopupSeenToday(const QString& id) const {
  if (id.isEmpty()) return false;
  const QString today = todayKey();
  return std::ranges::any_of(live_.state.popupSeenDates,
                             [&](const auto& entry) { return entry.first == id && entry.second == today; });
}

QString LocalStore::todayKey() const {
  const QDate date = clock_().date();
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QChar(u'0'))
      .arg(date.month(), 2, 10, QChar(u'0'))
      .arg(date.day(), 2, 10, QChar(u'0'));
}

void LocalStore::setDevicePasswordSlot(const SavedDevice& device) {
  const auto slot = live_.secrets.devices.find(device.id);
  if (slot != live_.secrets.devices.end()) slot->follow(device.password);
}

void LocalStore::recordConnection(const QString& name, const QString& deviceCode, const QString& hostIp,
                                  int hostPort, bool isP2p, const QString& password) {
  const QString code = withoutWhitespace(deviceCode);
  const QString id = SavedDevice::idFor(isP2p, code, hostIp, hostPort);
  const qint64 now = clock_().toMSecsSinceEpoch();
  const auto existing = std::ranges::find(live_.state.devices, id, &SavedDevice::id);
  if (existing != live_.state.devices.end()) {
    // A connection made without a name of its own keeps the one the user gave the device.
    const bool namedNow = !name.isEmpty() && name != SavedDevice::placeholderName(isP2p, code, hostIp);
    *existing = existing->copyWith({.lastConnectedMs = now,
                                    .name = namedNow ? name : existing->name,
                                    .password = password.isEmpty() ? existing->password : password});
    setDevicePasswordSlot(*existing);
  } else {
    SavedDevice device;
    device.id = id;
    device.name = name;
    device.isP2p = isP2p;
    device.hostIp = hostIp;
    device.hostPort = hostPort;
    device.deviceId = code;
    device.password = password;
    device.lastConnectedMs = now;
    live_.secrets.devices.remove(id);
    live_.state.devices.prepend(device);
  }
  std::ranges::stable_sort(live_.state.devices, std::greater<>(), &SavedDevice::lastConnectedMs);
  if (live_.state.devices.size() > kMaxRecentDevices) live_.state.devices.resize(kMaxRecentDevices);
  notifyAndSave();
}

void LocalStore::upsertDevice(const SavedDevice& device) {
  const auto existing = std::ranges::find(live_.state.devices, device.id, &SavedDevice::id);
  if (existing != live_.state.devices.end()) {
    *existing = device;
    setDevicePasswordSlot(device);
  } else {
    live_.secrets.devices.remove(device.id);
    live_.state.devices.prepend(device);
  }
  notifyAndSave();
}

void LocalStore::rekeyDevice(const QString& oldId, const SavedDevice& device) {
  if (oldId == device.id) return upsertDevice(device);
  QList<SavedDevice>& devices = live_.state.devices;
  const auto old = std::ranges::find(devices, oldId, &SavedDevice::id);
  if (old == devices.end()) return upsertDevice(device);
  const qsizetype place = old - devices.begin();
  devices[place] = device;
  for (qsizetype i = devices.size() - 1; i >= 0; --i) {
    if (i != place && devices[i].id == device.id) devices.removeAt(i);
  }
  // Both ids' sealed passwords are stale now; the next write seals the device's own again. One not
  // opened yet goes with the device, sealed as it was.
  const SecretSlot carried = live_.secrets.devices.value(oldId);
  live_.secrets.devices.remove(oldId);
  live_.secrets.devices.remove(device.id);
  if (device.password.isEmpty() && carried.unopened) {
    live_.secrets.devices.insert(device.id, carried);
    // Its opening, still to come, finds it under its new id.
    opener_.rekey(oldId, device.id);
  }
  notifyAndSave();
}

void LocalStore::removeDevice(const QString& id) {
  live_.state.devices.removeIf([&](const SavedDevice& device) { return device.id == id; });
  live_.secrets.devices.remove(id);
  notifyAndSave();
}

void LocalStore::toggleFavorite(const QString& id) {
  const auto existing = std::ranges::find(live_.state.devices, id, &SavedDevice::id);
  if (existing == live_.state.devices.end()) return;
  *existing = existing->copyWith({.favorite = !existing->favorite});
  notifyAndSave();
}

void LocalStore::setThemeMode(ThemeMode mode) {
  if (live_.state.themeMode == mode) return;
  live_.state.themeMode = mode;
  notifyAndSave();
}

void LocalStore::setAuthSession(const QString& token, const QString& phone, const QString& nickname) {
  live_.state.authToken = token;
  live_.secrets.authToken.follow(token);
  live_.state.authPhone = phone;
  live_.state.authNickname = nickname;
  notifyAndSave();
}

Pending<void> LocalStore::acceptTerms() {
  live_.state.acceptedTermsVersion = kTermsVersion;
  emit changed();
  return save();
}

void LocalStore::markPopupSeenToday(const QString& id) {
  if (id.isEmpty()) return;
  const QString today = todayKey();
  auto& seen = live_.state.popupSeenDates;
  const auto existing = std::ranges::find(seen, id, &std::pair<QString, QString>::first);
  if (existing != seen.end()) {
    if (existing->second == today) return;
    existing->second = today;
  } else {
    seen.append({id, today});
  }
  if (seen.size() > kMaxPopupSeenDates) seen.remove(0, seen.size() - kMaxPopupSeenDates);
  notifyAndSave();
}

void LocalStore::markNoticeDismissed(const QString& id) {
  if (id.isEmpty() || live_.state.dismissedNotices.contains(id)) return;
  live_.state.dismissedNotices.append(id);
  auto& notices = live_.state.dismissedNotices;
  if (notices.size() > kMaxDismissedNotices) notices.remove(0, notices.size() - kMaxDismissedNotices);
  notifyAndSave();
}

void LocalStore::setDismissedUpdateVersion(const QString& version) {
  const QString trimmed = version.trimmed();
  if (trimmed.isEmpty() || trimmed == live_.state.dismissedUpdateVersion) return;
  live_.state.dismissedUpdateVersion = trimmed;
  notifyAndSave();
}

void LocalStore::updateHostSettings(const HostSettingsChanges& changes) {
  if (changes.hostAutoStart) live_.state.hostAutoStart = *changes.hostAutoStart;
  if (changes.hostUdpPort)
    live_.state.hostUdpPort = std::clamp(*changes.hostUdpPort, kMinHostPort, kMaxHostPort);
  if (changes.vddPlugCmd) live_.state.vddPlugCmd = *changes.vddPlugCmd;
  if (changes.vddUnplugCmd) live_.state.vddUnplugCmd = *changes.vddUnplugCmd;
  notifyAndSave();
}

void LocalStore::updateNetworkSettings(const QString& deviceCode, const QString& password) {
  live_.state.lastDeviceId = deviceCode;
  live_.state.lastPassword = password;
  live_.secrets.lastPassword.follow(password);
  notifyAndSave();
}

void LocalStore::setUseP2pMode() {
  if (live_.state.useP2pMode) return;
  live_.state.useP2pMode = true;
  notifyAndSave();
}

void LocalStore::setStreamConfig(const StreamConfig& config) {
  live_.state.streamConfig = config;
  notifyAndSave();
}

QString LocalStore::refreshHostPassword() {
  live_.renewHostPassword();
  notifyAndSave();
  return live_.state.hostPassword;
}

void LocalStore::setCloseBehavior(const QString& behavior) {
  const QString next = behavior == u"tray" || behavior == u"exit" ? behavior : QStringLiteral("ask");
  if (next == live_.state.closeBehavior) return;
  live_.state.closeBehavior = next;
  notifyAndSave();
}

void LocalStore::notifyAndSave() {
  live_.devicesMoved();
  emit changed();
  (void)save();
}

Pending<void> LocalStore::save() {
  return saver_.save();
}

}  // namespace quorvane::app
