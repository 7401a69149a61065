#include "app/services/local_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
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

/// The engine's answers, one after the other: `ask(i)` for each i from `next` below `count`, its
/// answer to `take(i, answer)`, then `done()`. An answer that is there already is taken in the same
/// loop, so that a list of any length never deepens the stack; only one still to come is waited for.
template <typename Answer>
void askInTurn(QObject* context, qsizetype next, qsizetype count,
               const std::function<Pending<Answer>(qsizetype)>& ask,
               const std::function<void(qsizetype, Answer)>& take, const std::function<void()>& done) {
  for (; next < count; ++next) {
    Pending<Answer> answer = ask(next);
    if (!answer.isFinished()) {
      whenReady(answer, context, [=](Answer value) {
        take(next, std::move(value));
        askInTurn(context, next + 1, count, ask, take, done);
      });
      return;
    }
    take(next, answer.result());
  }
  done();
}

/// The three secrets of the state file that are not a device's, in the file's order.
constexpr qsizetype kNamedSecrets = 3;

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
      writer_(std::make_unique<StateWriter>()) {
  // Passwords opened after the first screen are told in batches, so a long list does not redraw
  // for each one.
  openedNotice_.setSingleShot(true);
  openedNotice_.setInterval(kOpenedNoticeMs);
  connect(&openedNotice_, &QTimer::timeout, this, &LocalStore::changed);
  // The engine still answers here, and no longer once the event loop has ended.
  if (auto* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this, &LocalStore::finishPendingSave);
}

LocalStore::~LocalStore() {
  // The engine may be gone already, and no event loop runs here: a save still sealing is written
  // with what needs no sealing.
  if (saving_) writeUnsealed();
  // Writes still queued finish here.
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
    const auto object = parseStateText(contents.bytes);
    if (!object) {
      writer_->keepAside(filePath_, aside, contents.bytes);
      return finishLoading(loading);
    }
    loading->read = readStateObject(*object);
    loading->parsed = true;
    if (!loading->read.complete) writer_->keepAside(filePath_, aside, contents.bytes);
    if (loading->read.forceRelayRead) (void)engine_.setForceRelay(loading->read.state.forceRelay);
    openSecrets(loading);
  });
}

void LocalStore::openSecrets(const std::shared_ptr<Loading>& loading) {
  ReadState& read = loading->read;
  // A device's password takes the engine only when it is sealed; those are opened after the first
  // screen, each one waiting for the key store, so that a long list holds nothing up.
  auto sealedDevices = std::make_shared<QList<SealedDevicePassword>>();
  QHash<QString, SecretSlot> deviceSlots;
  for (qsizetype i = 0; i < read.state.devices.size(); ++i) {
    SavedDevice& device = read.state.devices[i];
    const QString& raw = read.devicePasswords.at(i);
    if (raw.startsWith(QLatin1StringView(kSealedPrefix))) {
      // Written back as it stands until it is opened.
      deviceSlots.insert(device.id, {QString(), raw, true});
      sealedDevices->append({i, device.id, raw});
      continue;
    }
    device.password = raw;
    if (!raw.isEmpty()) loading->needsResave = true;
    deviceSlots.insert(device.id, {});
  }
  const auto rawAt = [loading](qsizetype i) -> QString {
    const ReadState& read = loading->read;
    const std::optional<QString>* named[] = {&read.lastPassword, &read.authToken, &read.hostPassword};
    return named[i]->value_or(QString());
  };
  const auto ask = [this, rawAt](qsizetype i) -> Pending<std::optional<QString>> {
    const QString raw = rawAt(i);
    if (!raw.startsWith(QLatin1StringView(kSealedPrefix))) return readyPending(std::optional<QString>(raw));
    return engine_.unprotectSecret(raw.mid(int(sizeof(kSealedPrefix) - 1)));
  };
  const auto take = [this, loading, rawAt](qsizetype i, const std::optional<QString>& opened) {
    const QString raw = rawAt(i);
    QString plain;
    SecretSlot slot;
    if (!raw.startsWith(QLatin1StringView(kSealedPrefix))) {
      plain = raw;
      if (!raw.isEmpty()) loading->needsResave = true;
    } else if (opened) {
      plain = *opened;
      slot = {*opened, raw, false};
    } else {
      // Kept as it stands: a locked key store must not cost the secret.
      slot = {QString(), raw, true};
    }
    StoreState& state = loading->read.state;
    QString* values[] = {&state.lastPassword, &state.authToken, &state.hostPassword};
    *values[i] = plain;
    *namedSecret(i) = slot;
  };
  askInTurn<std::optional<QString>>(this, 0, kNamedSecrets, ask, take,
                                    [this, loading, sealedDevices, deviceSlots] {
                                      state_ = loading->read.state;
                                      placesStale_ = true;
                                      secrets_.devices = deviceSlots;
                                      finishLoading(loading);
                                      openDevicePasswords(sealedDevices);
                                    });
}

void LocalStore::openDevicePasswords(const std::shared_ptr<QList<SealedDevicePassword>>& sealed) {
  opening_ = sealed;
  const auto ask = [this, sealed](qsizetype i) {
    return engine_.unprotectSecret(sealed->at(i).raw.mid(int(sizeof(kSealedPrefix) - 1)));
  };
  const auto take = [this, sealed](qsizetype i, const std::optional<QString>& plain) {
    // Nothing: kept as it stands, since a locked key store must not cost the secret.
    if (!plain) return;
    const SealedDevicePassword& entry = sealed->at(i);
    QList<SavedDevice>& devices = state_.devices;
    qsizetype place = entry.place;
    if (place >= devices.size() || devices.at(place).id != entry.id) {
      place = placeOf(entry.id);
      if (place < 0) return;
    }
    // A password given since, or a device saved anew under that id, stands.
    const auto slot = secrets_.devices.find(entry.id);
    if (slot == secrets_.devices.end() || !slot->unopened || slot->stored != entry.raw ||
        !devices.at(place).password.isEmpty())
      return;
    devices[place].password = *plain;
    *slot = {*plain, entry.raw, false};
    if (!openedNotice_.isActive()) openedNotice_.start();
  };
  askInTurn<std::optional<QString>>(this, 0, sealed->size(), ask, take, [this, sealed] {
    if (opening_ == sealed) opening_.reset();
    if (!openedNotice_.isActive()) return;
    openedNotice_.stop();
    emit changed();
  });
}

SecretSlot* LocalStore::namedSecret(qsizetype index) {
  SecretSlot* named[] = {&secrets_.lastPassword, &secrets_.authToken, &secrets_.hostPassword};
  return named[index];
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
  // Both ids' sealed passwords are stale now; the next write seals the device's own again. One not
  // opened yet goes with the device, sealed as it was.
  const SecretSlot carried = secrets_.devices.value(oldId);
  secrets_.devices.remove(oldId);
  secrets_.devices.remove(device.id);
  if (device.password.isEmpty() && carried.unopened) {
    secrets_.devices.insert(device.id, carried);
    // Its opening, still to come, finds it under its new id.
    if (opening_) {
      for (SealedDevicePassword& entry : *opening_) {
        if (entry.id == oldId) entry.id = device.id;
      }
    }
  }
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
  placesStale_ = true;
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

/// One write of the state: the secrets sealed so far, and the devices as they stood when reached.
struct LocalStore::SavePass {
  QList<SavedDevice> devices;
  SealedSecrets sealed;
  QString asked;  ///< The secret whose sealing is awaited.
};

void LocalStore::runSavePass() {
  saveAgain_ = false;
  auto pass = std::make_shared<SavePass>();
  // Each named secret as it stands when its turn comes.
  const auto ask = [this, pass](qsizetype i) {
    const QString named[] = {state_.lastPassword, state_.authToken, {}};
    pass->asked = i == 2 ? hostPassword() : named[i];  // A missing host password is made here.
    return engine_.protectSecret(pass->asked);
  };
  const auto take = [this, pass](qsizetype i, const std::optional<QString>& sealed) {
    QString* forms[] = {&pass->sealed.lastPassword, &pass->sealed.authToken, &pass->sealed.hostPassword};
    const QString live[] = {state_.lastPassword, state_.authToken, state_.hostPassword};
    *forms[i] = storedForm(namedSecret(i), pass->asked, live[i], sealed);
  };
  askInTurn<std::optional<QString>>(this, 0, kNamedSecrets, ask, take, [this, pass] { sealDevices(pass); });
}

void LocalStore::sealDevices(const std::shared_ptr<SavePass>& pass) {
  pass->devices = state_.devices;
  const auto ask = [this, pass](qsizetype i) {
    pass->asked = pass->devices.at(i).password;
    return engine_.protectSecret(pass->asked);
  };
  const auto take = [this, pass](qsizetype i, const std::optional<QString>& sealed) {
    const QString& id = pass->devices.at(i).id;
    // The device as it stands now: removed, given another password, or opened since the copy.
    const qsizetype place = placeOf(id);
    const QString live = place < 0 ? QString() : state_.devices.at(place).password;
    SecretSlot* slot = nullptr;
    if (place >= 0 && live == pass->asked) {
      slot = &secrets_.devices[id];
    } else if (const auto found = secrets_.devices.find(id); found != secrets_.devices.end()) {
      slot = &*found;
    }
    pass->sealed.devicePasswords.append(storedForm(slot, pass->asked, live, sealed));
  };
  askInTurn<std::optional<QString>>(this, 0, pass->devices.size(), ask, take,
                                    [this, pass] { writePass(pass->devices, pass->sealed); });
}

void LocalStore::writePass(const QList<SavedDevice>& devices, const SealedSecrets& sealed) {
  write(devices, sealed, [this](bool) {
    // A failed write is not retried: the next change asks for another save.
    if (saveAgain_) return runSavePass();
    finishSaving();
  });
}

void LocalStore::write(const QList<SavedDevice>& devices, const SealedSecrets& sealed,
                       std::function<void(bool)> done) {
  const std::string text = stateObject(state_, hostDeviceId(), sealed, devices)
                               .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  writer_->write(filePath_, QByteArray::fromStdString(text), this, std::move(done));
}

void LocalStore::writeUnsealed() {
  SealedSecrets kept;
  QString* forms[] = {&kept.lastPassword, &kept.authToken, &kept.hostPassword};
  const QString live[] = {state_.lastPassword, state_.authToken, state_.hostPassword};
  for (qsizetype i = 0; i < kNamedSecrets; ++i) *forms[i] = storedForm(namedSecret(i), live[i], live[i], {});
  for (const SavedDevice& device : state_.devices) {
    const auto slot = secrets_.devices.find(device.id);
    kept.devicePasswords.append(
        storedForm(slot == secrets_.devices.end() ? nullptr : &*slot, device.password, device.password, {}));
  }
  // The pass under way writes again if it ever finishes.
  write(state_.devices, kept, [](bool) {});
}

void LocalStore::finishSaving() {
  saving_ = false;
  const auto waiters = std::exchange(saveWaiters_, {});
  for (const auto& waiter : waiters) waiter->finish();
  if (finishing_ != nullptr) finishing_->quit();
}

void LocalStore::finishPendingSave() {
  if (!saving_ || finishing_ != nullptr) return;
  QEventLoop loop;
  finishing_ = &loop;
  QTimer::singleShot(kFinishSaveLimitMs, &loop, &QEventLoop::quit);
  loop.exec();
  finishing_ = nullptr;
  // The key store did not answer in time.
  if (saving_) writeUnsealed();
}

QString LocalStore::storedForm(SecretSlot* slot, const QString& asked, const QString& live,
                               const std::optional<QString>& sealed) {
  if (slot == nullptr) return {};
  // Changed while it was sealed: the answer stands for it no longer, and the next pass seals it.
  return live == asked ? slot->storedFormFor(asked, sealed) : slot->storedFormFor(live, std::nullopt);
}

qsizetype LocalStore::placeOf(const QString& id) {
  const QList<SavedDevice>& devices = state_.devices;
  if (placesStale_) {
    placeById_.clear();
    placeById_.reserve(devices.size());
    // From the end, so that the first of the same id stays.
    for (qsizetype i = devices.size() - 1; i >= 0; --i) placeById_.insert(devices.at(i).id, i);
    placesStale_ = false;
  }
  const qsizetype place = placeById_.value(id, -1);
  return place >= 0 && place < devices.size() && devices.at(place).id == id ? place : -1;
}

}  // namespace quorvane::app
