#include "app/services/local_store.h"

#include <QDir>
#include <algorithm>

#include "app/services/state_file_format.h"
#include "app/services/state_writer.h"
#include "base/random.h"

namespace quorvane::app {
namespace {

constexpr int kHostDeviceIdDigits = 9;
constexpr int kHostPasswordDigits = 6;
constexpr int kMinHostPort = 1024;
constexpr int kMaxHostPort = 65535;

/// Digits from the secure generator; a byte of 250 or more is drawn again, so each digit is uniform.
QString randomDigits(int count) {
  QString digits;
  while (digits.size() < count) {
    uint8_t byte = 0;
    fillRandom(ByteSpan(&byte, 1));
    if (byte < 250) digits.append(QChar(u'0' + byte % 10));
  }
  return digits;
}

/// Calls `done` on `context`'s thread with the result, once `pending` is there.
template <typename T, typename Done>
void whenReady(Pending<T> pending, QObject* context, Done done) {
  pending.then(context, std::move(done));
}

}  // namespace

/// One run of `init`, from the file's contents to the end of the re-save.
struct LocalStore::Loading {
  QPromise<void> promise;
  ReadState read;
  bool parsed = false;  ///< The file held an object.
  bool needsResave = false;
};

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
      writer_(std::make_unique<StateWriter>()) {}

LocalStore::~LocalStore() {
  // Writes still queued finish here, while the store can still be told of them.
  writer_.reset();
}

Pending<void> LocalStore::init() {
  auto loading = std::make_shared<Loading>();
  loading->promise.start();
  Pending<void> done = loading->promise.future();
  whenReady(engine_.getAppFilesDir(), this, [this, loading](const QString& folder) {
    if (folder.isEmpty()) return finishLoading(loading);
    filePath_ = folder + u'/' + QLatin1StringView(kStateFileName);
    load(loading);
  });
  return done;
}

void LocalStore::load(const std::shared_ptr<Loading>& loading) {
  writer_->read(filePath_, this, [this, loading](StateWriter::Contents contents) {
    using Kind = StateWriter::Contents::Kind;
    const QString aside =
        filePath_ + QStringLiteral(".damaged-") + clock_().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (contents.kind == Kind::Missing) return finishLoading(loading);
    if (contents.kind == Kind::Unreadable) {
      // The next save would replace it: move it out of the way first.
      writer_->keepAside(filePath_, aside, std::nullopt);
      return finishLoading(loading);
    }
    const auto object = nlohmann::ordered_json::parse(
        contents.bytes.constData(), contents.bytes.constData() + contents.bytes.size(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
      writer_->keepAside(filePath_, aside, contents.bytes);
      return finishLoading(loading);
    }
    loading->read = readStateObject(object);
    loading->parsed = true;
    if (!loading->read.complete) writer_->keepAside(filePath_, aside, contents.bytes);
    if (loading->read.forceRelayRead) (void)engine_.setForceRelay(loading->read.state.forceRelay);
    openSecrets(loading, 0);
  });
}

void LocalStore::openSecrets(const std::shared_ptr<Loading>& loading, int next) {
  ReadState& read = loading->read;
  // The protected values in the file's order: the three named ones, then each device's.
  std::optional<QString>* named[] = {&read.lastPassword, &read.authToken, &read.hostPassword};
  constexpr int namedCount = 3;
  const int total = namedCount + int(read.devicePasswords.size());
  if (next == total) {
    state_ = read.state;
    return finishLoading(loading);
  }
  const bool isNamed = next < namedCount;
  if (isNamed && !named[next]->has_value()) return openSecrets(loading, next + 1);  // not reached
  const QString raw = isNamed ? named[next]->value() : read.devicePasswords.at(next - namedCount);
  auto store = [this, loading, next, isNamed, namedCount](const QString& plain, SecretSlot slot) {
    ReadState& current = loading->read;
    if (isNamed) {
      QString* values[] = {&current.state.lastPassword, &current.state.authToken,
                           &current.state.hostPassword};
      *values[next] = plain;
      SecretSlot* secretSlots[] = {&secrets_.lastPassword, &secrets_.authToken, &secrets_.hostPassword};
      *secretSlots[next] = slot;
    } else {
      SavedDevice& device = current.state.devices[next - namedCount];
      device.password = plain;
      secrets_.devices.insert(device.id, slot);
    }
    openSecrets(loading, next + 1);
  };
  if (raw.isEmpty()) return store(QString(), SecretSlot{});
  if (!raw.startsWith(QLatin1StringView(kSealedPrefix))) {
    loading->needsResave = true;
    return store(raw, SecretSlot{});
  }
  whenReady(engine_.unprotectSecret(raw.mid(int(sizeof(kSealedPrefix) - 1))), this,
            [raw, store](const std::optional<QString>& opened) {
              if (opened) return store(*opened, SecretSlot{*opened, raw, false});
              // Kept as it stands: a locked key store must not cost the secret.
              store(QString(), SecretSlot{QString(), raw, true});
            });
}

void LocalStore::finishLoading(const std::shared_ptr<Loading>& loading) {
  const bool applied = loading->parsed && loading->read.complete;
  if (applied) emit changed();
  if (applied && loading->needsResave) {
    whenReady(save(), this, [loading] { loading->promise.finish(); });
    return;
  }
  loading->promise.finish();
}

ThemeMode LocalStore::themeMode() const {
  return state_.themeMode;
}
bool LocalStore::useP2pMode() const {
  return state_.useP2pMode;
}
QString LocalStore::lanIp() const {
  return state_.lanIp;
}
int LocalStore::lanPort() const {
  return state_.lanPort;
}
QString LocalStore::lastDeviceId() const {
  return state_.lastDeviceId;
}
QString LocalStore::lastPassword() const {
  return state_.lastPassword;
}
QString LocalStore::authToken() const {
  return state_.authToken;
}
QString LocalStore::authPhone() const {
  return state_.authPhone;
}
QString LocalStore::authNickname() const {
  return state_.authNickname;
}
int LocalStore::acceptedTermsVersion() const {
  return state_.acceptedTermsVersion;
}
QStringList LocalStore::dismissedNotices() const {
  return state_.dismissedNotices;
}
QList<std::pair<QString, QString>> LocalStore::popupSeenDates() const {
  return state_.popupSeenDates;
}
QString LocalStore::dismissedUpdateVersion() const {
  return state_.dismissedUpdateVersion;
}
ControlMode LocalStore::defaultControlMode() const {
  return state_.defaultControlMode;
}
double LocalStore::touchpadSensitivity() const {
  return state_.touchpadSensitivity;
}
bool LocalStore::showLocalCursor() const {
  return state_.showLocalCursor;
}
bool LocalStore::forceRelay() const {
  return state_.forceRelay;
}
QPointF LocalStore::virtualMouseLeftPos() const {
  return state_.virtualMouseLeftPos;
}
QPointF LocalStore::virtualMouseRightPos() const {
  return state_.virtualMouseRightPos;
}
int LocalStore::hostUdpPort() const {
  return state_.hostUdpPort;
}
bool LocalStore::hostAutoStart() const {
  return state_.hostAutoStart;
}
QString LocalStore::closeBehavior() const {
  return state_.closeBehavior;
}
QString LocalStore::vddPlugCmd() const {
  return state_.vddPlugCmd;
}
QString LocalStore::vddUnplugCmd() const {
  return state_.vddUnplugCmd;
}
StreamConfig LocalStore::streamConfig() const {
  return state_.streamConfig;
}
QList<SavedDevice> LocalStore::devices() const {
  return state_.devices;
}

QString LocalStore::hostDeviceId() {
  if (state_.hostDeviceId.size() != kHostDeviceIdDigits)
    state_.hostDeviceId = randomDigits(kHostDeviceIdDigits);
  return state_.hostDeviceId;
}

QString LocalStore::hostPassword() {
  if (state_.hostPassword.size() < kHostPasswordDigits)
    state_.hostPassword = randomDigits(kHostPasswordDigits);
  return state_.hostPassword;
}

bool LocalStore::isNoticeDismissed(const QString& id) const {
  return !id.isEmpty() && state_.dismissedNotices.contains(id);
}

bool LocalStore::isPopupSeenToday(const QString& id) const {
  if (id.isEmpty()) return false;
  const QString today = todayKey();
  return std::ranges::any_of(state_.popupSeenDates,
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
  const auto slot = secrets_.devices.find(device.id);
  if (slot != secrets_.devices.end()) slot->follow(device.password);
}

void LocalStore::recordConnection(const QString& name, const QString& deviceCode, const QString& hostIp,
                                  int hostPort, bool isP2p, const QString& password) {
  const QString code = withoutWhitespace(deviceCode);
  const QString id = SavedDevice::idFor(isP2p, code, hostIp, hostPort);
  const qint64 now = clock_().toMSecsSinceEpoch();
  const auto existing = std::ranges::find(state_.devices, id, &SavedDevice::id);
  if (existing != state_.devices.end()) {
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
    secrets_.devices.remove(id);
    state_.devices.prepend(device);
  }
  std::ranges::stable_sort(state_.devices, std::greater<>(), &SavedDevice::lastConnectedMs);
  if (state_.devices.size() > kMaxRecentDevices) state_.devices.resize(kMaxRecentDevices);
  notifyAndSave();
}

void LocalStore::upsertDevice(const SavedDevice& device) {
  const auto existing = std::ranges::find(state_.devices, device.id, &SavedDevice::id);
  if (existing != state_.devices.end()) {
    *existing = device;
    setDevicePasswordSlot(device);
  } else {
    secrets_.devices.remove(device.id);
    state_.devices.prepend(device);
  }
  notifyAndSave();
}

void LocalStore::rekeyDevice(const QString& oldId, const SavedDevice& device) {
  if (oldId == device.id) return upsertDevice(device);
  QList<SavedDevice>& devices = state_.devices;
  const auto old = std::ranges::find(devices, oldId, &SavedDevice::id);
  if (old == devices.end()) return upsertDevice(device);
  const qsizetype place = old - devices.begin();
  devices[place] = device;
  for (qsizetype i = devices.size() - 1; i >= 0; --i) {
    if (i != place && devices[i].id == device.id) devices.removeAt(i);
  }
  // Both ids' sealed passwords are stale now; the next write seals the device's own again.
  secrets_.devices.remove(oldId);
  secrets_.devices.remove(device.id);
  notifyAndSave();
}

void LocalStore::removeDevice(const QString& id) {
  state_.devices.removeIf([&](const SavedDevice& device) { return device.id == id; });
  secrets_.devices.remove(id);
  notifyAndSave();
}

void LocalStore::toggleFavorite(const QString& id) {
  const auto existing = std::ranges::find(state_.devices, id, &SavedDevice::id);
  if (existing == state_.devices.end()) return;
  *existing = existing->copyWith({.favorite = !existing->favorite});
  notifyAndSave();
}

void LocalStore::setThemeMode(ThemeMode mode) {
  if (state_.themeMode == mode) return;
  state_.themeMode = mode;
  notifyAndSave();
}

void LocalStore::setAuthSession(const QString& token, const QString& phone, const QString& nickname) {
  state_.authToken = token;
  secrets_.authToken.follow(token);
  state_.authPhone = phone;
  state_.authNickname = nickname;
  notifyAndSave();
}

Pending<void> LocalStore::acceptTerms() {
  state_.acceptedTermsVersion = kTermsVersion;
  emit changed();
  return save();
}

void LocalStore::markPopupSeenToday(const QString& id) {
  if (id.isEmpty()) return;
  const QString today = todayKey();
  auto& seen = state_.popupSeenDates;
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
  if (id.isEmpty() || state_.dismissedNotices.contains(id)) return;
  state_.dismissedNotices.append(id);
  auto& notices = state_.dismissedNotices;
  if (notices.size() > kMaxDismissedNotices) notices.remove(0, notices.size() - kMaxDismissedNotices);
  notifyAndSave();
}

void LocalStore::setDismissedUpdateVersion(const QString& version) {
  const QString trimmed = version.trimmed();
  if (trimmed.isEmpty() || trimmed == state_.dismissedUpdateVersion) return;
  state_.dismissedUpdateVersion = trimmed;
  notifyAndSave();
}

void LocalStore::updateHostSettings(const HostSettingsChanges& changes) {
  if (changes.hostAutoStart) state_.hostAutoStart = *changes.hostAutoStart;
  if (changes.hostUdpPort) state_.hostUdpPort = std::clamp(*changes.hostUdpPort, kMinHostPort, kMaxHostPort);
  if (changes.vddPlugCmd) state_.vddPlugCmd = *changes.vddPlugCmd;
  if (changes.vddUnplugCmd) state_.vddUnplugCmd = *changes.vddUnplugCmd;
  notifyAndSave();
}

void LocalStore::updateNetworkSettings(const QString& deviceCode, const QString& password) {
  state_.lastDeviceId = deviceCode;
  state_.lastPassword = password;
  secrets_.lastPassword.follow(password);
  notifyAndSave();
}

void LocalStore::setUseP2pMode() {
  if (state_.useP2pMode) return;
  state_.useP2pMode = true;
  notifyAndSave();
}

void LocalStore::setStreamConfig(const StreamConfig& config) {
  state_.streamConfig = config;
  notifyAndSave();
}

QString LocalStore::refreshHostPassword() {
  state_.hostPassword = randomDigits(kHostPasswordDigits);
  secrets_.hostPassword = {};
  notifyAndSave();
  return state_.hostPassword;
}

void LocalStore::setCloseBehavior(const QString& behavior) {
  const QString next = behavior == u"tray" || behavior == u"exit" ? behavior : QStringLiteral("ask");
  if (next == state_.closeBehavior) return;
  state_.closeBehavior = next;
  notifyAndSave();
}

void LocalStore::notifyAndSave() {
  emit changed();
  (void)save();
}

Pending<void> LocalStore::save() {
  if (filePath_.isEmpty()) return readyPending();
  auto waiter = std::make_shared<QPromise<void>>();
  waiter->start();
  saveWaiters_.append(waiter);
  if (saving_) {
    saveAgain_ = true;
  } else {
    saving_ = true;
    runSavePass();
  }
  return waiter->future();
}

void LocalStore::runSavePass() {
  saveAgain_ = false;
  // The secrets one after the other, each as it stands when its turn comes.
  const QString lastPassword = state_.lastPassword;
  whenReady(
      engine_.protectSecret(lastPassword), this, [this, lastPassword](const std::optional<QString>& sealed) {
        sealedLastPassword_ = secrets_.lastPassword.storedFormFor(lastPassword, sealed);
        const QString authToken = state_.authToken;
        whenReady(engine_.protectSecret(authToken), this,
                  [this, authToken](const std::optional<QString>& sealed) {
                    sealedAuthToken_ = secrets_.authToken.storedFormFor(authToken, sealed);
                    const QString hostSecret = hostPassword();
                    whenReady(engine_.protectSecret(hostSecret), this,
                              [this, hostSecret](const std::optional<QString>& sealed) {
                                sealedHostPassword_ = secrets_.hostPassword.storedFormFor(hostSecret, sealed);
                                sealDevices(std::make_shared<QList<SavedDevice>>(state_.devices),
                                            std::make_shared<QStringList>());
                              });
                  });
      });
}

void LocalStore::sealDevices(std::shared_ptr<QList<SavedDevice>> devices,
                             std::shared_ptr<QStringList> sealed) {
  if (sealed->size() == devices->size()) return writePass(*devices, *sealed);
  const SavedDevice& device = devices->at(sealed->size());
  whenReady(engine_.protectSecret(device.password), this,
            [this, devices, sealed](const std::optional<QString>& result) {
              const SavedDevice& current = devices->at(sealed->size());
              SecretSlot& slot = secrets_.devices[current.id];
              sealed->append(slot.storedFormFor(current.password, result));
              sealDevices(devices, sealed);
            });
}

void LocalStore::writePass(const QList<SavedDevice>& devices, const QStringList& sealedPasswords) {
  const SealedSecrets sealed{sealedLastPassword_, sealedAuthToken_, sealedHostPassword_, sealedPasswords};
  const std::string text = stateObject(state_, hostDeviceId(), sealed, devices)
                               .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  writer_->write(filePath_, QByteArray::fromStdString(text), this, [this](bool) {
    // A failed write is not retried: the next change asks for another save.
    if (saveAgain_) return runSavePass();
    finishSaving();
  });
}

void LocalStore::finishSaving() {
  saving_ = false;
  const auto waiters = std::exchange(saveWaiters_, {});
  for (const auto& waiter : waiters) waiter->finish();
}

}  // namespace quorvane::app
