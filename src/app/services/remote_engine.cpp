#include "app/services/remote_engine.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "app/bridge/event_channel.h"
#include "app/bridge/method_channel.h"
#include "base/settings.h"

namespace quorvane::app {

/// What every `RemoteEngine` of the process shares.
struct EngineLink {
  MethodChannel* methods = nullptr;
  EventChannel* eventChannel = nullptr;
  std::shared_ptr<EventHub> events;
  std::optional<bool> chroma444Supported;
  QString signalingUrl;
  QString stunHost;
};

namespace {

using namespace std::chrono_literals;

constexpr int kStunPort = 3478;
constexpr int kWindowsKey = 91;
constexpr int kTabKey = 9;
constexpr auto kComboHold = 25ms;
constexpr auto kTapHold = 20ms;

enum InputKind { kAbsoluteMove = 1, kButton = 2, kWheel = 3, kKey = 4 };

std::shared_ptr<EngineLink>& installed() {
  static std::shared_ptr<EngineLink> link;
  return link;
}

using Done = std::function<void(std::exception_ptr)>;

std::exception_ptr failureOf(const MethodAnswer& answer) {
  if (answer.kind == MethodAnswer::Kind::Error) {
    return std::make_exception_ptr(ChannelError(answer.errorCode, answer.errorMessage));
  }
  if (answer.kind == MethodAnswer::Kind::NotImplemented) {
    return std::make_exception_ptr(
        ChannelError(ChannelError::kNotImplemented, QStringLiteral("no such method")));
  }
  return nullptr;
}

bool hasValue(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  return value.isValid() && !value.isNull();
}

bool isNativeEvent(const QVariantMap& map) {
  return hasValue(map, QStringLiteral("event")) || hasValue(map, QStringLiteral("type"));
}

int scaled(double fraction) {
  if (std::isnan(fraction)) fraction = 0;
  return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 65535.0));
}

int sixteenBitPattern(int delta) {
  return (std::clamp(delta, -32768, 32767) + 65536) % 65536;
}

bool isTrueBoolean(const QVariant& value) {
  return value.typeId() == QMetaType::Bool && value.toBool();
}

QVariantMap withTextKeys(const QVariant& value) {
  // The engine's maps have text keys already; a copy keeps the caller's map apart from ours.
  return value.toMap();
}

bool isMap(const QVariant& value) {
  return value.typeId() == QMetaType::QVariantMap;
}

template <typename T>
class Answering {
 public:
  Answering() : promise_(std::make_shared<QPromise<T>>()) { promise_->start(); }
  [[nodiscard]] Pending<T> future() const { return promise_->future(); }
  void succeed(T value) const {
    promise_->addResult(std::move(value));
    promise_->finish();
  }
  void fail(std::exception_ptr error) const {
    promise_->setException(std::move(error));
    promise_->finish();
  }

 private:
  std::shared_ptr<QPromise<T>> promise_;
};

template <>
class Answering<void> {
 public:
  Answering() : promise_(std::make_shared<QPromise<void>>()) { promise_->start(); }
  [[nodiscard]] Pending<void> future() const { return promise_->future(); }
  void succeed() const { promise_->finish(); }
  void fail(std::exception_ptr error) const {
    promise_->setException(std::move(error));
    promise_->finish();
  }
  /// Completes with the failure, if any.
  void settle(const std::exception_ptr& error) const { error ? fail(error) : succeed(); }

 private:
  std::shared_ptr<QPromise<void>> promise_;
};

void invoke(const std::shared_ptr<EngineLink>& link, const QString& method, const QVariant& arguments,
            MethodChannel::Answer answer) {
  if (!link || link->methods == nullptr) {
    answer(MethodAnswer::notImplemented());
    return;
  }
  link->methods->invokeMethod(method, arguments, std::move(answer));
}

/// A call whose failure reaches the caller; the answer's value is ignored.
void callStrict(const std::shared_ptr<EngineLink>& link, const QString& method, const QVariant& arguments,
                Done done) {
  invoke(link, method, arguments,
         [done = std::move(done)](const MethodAnswer& answer) { done(failureOf(answer)); });
}

Pending<void> strict(const std::shared_ptr<EngineLink>& link, const QString& method,
                     const QVariant& arguments) {
  Answering<void> answering;
  callStrict(link, method, arguments, [answering](std::exception_ptr error) { answering.settle(error); });
  return answering.future();
}

/// A call whose failure is dropped.
Pending<void> lenient(const std::shared_ptr<EngineLink>& link, const QString& method,
                      const QVariant& arguments) {
  Answering<void> answering;
  invoke(link, method, arguments, [answering](const MethodAnswer&) { answering.succeed(); });
  return answering.future();
}

/// A query: `read` turns a successful answer into the result; a failure gives `fallback`.
template <typename T>
Pending<T> query(const std::shared_ptr<EngineLink>& link, const QString& method, const QVariant& arguments,
                 T fallback, std::function<T(const QVariant&)> read) {
  Answering<T> answering;
  invoke(link, method, arguments,
         [answering, fallback = std::move(fallback), read = std::move(read)](const MethodAnswer& answer) {
           answering.succeed(answer.isValue() ? read(answer.value) : fallback);
         });
  return answering.future();
}

Pending<std::optional<QString>> nonEmptyText(const std::shared_ptr<EngineLink>& link, const QString& method,
                                             const QVariant& arguments) {
  return query<std::optional<QString>>(link, method, arguments, std::nullopt,
                                       [](const QVariant& value) -> std::optional<QString> {
                                         if (value.typeId() != QMetaType::QString) return std::nullopt;
                                         QString text = value.toString();
                                         if (text.isEmpty()) return std::nullopt;
                                         return text;
                                       });
}

Pending<QString> textOrEmpty(const std::shared_ptr<EngineLink>& link, const QString& method) {
  return query<QString>(link, method, {}, QString(), [](const QVariant& value) {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
  });
}

Pending<bool> trueOnly(const std::shared_ptr<EngineLink>& link, const QString& method,
                       const QVariant& arguments) {
  return query<bool>(link, method, arguments, false, isTrueBoolean);
}

void sendInput(const std::shared_ptr<EngineLink>& link, int kind, int flags, int data1, int data2, int data3,
               Done done) {
  const QVariantMap input = {{QStringLiteral("kind"), kind},
                             {QStringLiteral("flags"), flags},
                             {QStringLiteral("data1"), data1},
                             {QStringLiteral("data2"), data2},
                             {QStringLiteral("data3"), data3}};
  callStrict(link, QStringLiteral("sendInput"), input, std::move(done));
}

void sendKeyThen(const std::shared_ptr<EngineLink>& link, int keyCode, bool pressed, Done done) {
  sendInput(link, kKey, pressed ? 1 : 0, keyCode, 0, 0, std::move(done));
}

/// Sends the keys from `index` on, one after the other; stops at the first failure.
void sendKeysInOrder(const std::shared_ptr<EngineLink>& link, std::shared_ptr<const std::vector<int>> keys,
                     size_t index, bool pressed, Done done) {
  if (index == keys->size()) {
    done(nullptr);
    return;
  }
  const int key = (*keys)[index];
  sendKeyThen(link, key, pressed,
              [link, keys, index, pressed, done = std::move(done)](std::exception_ptr error) {
                if (error) return done(error);
                sendKeysInOrder(link, keys, index + 1, pressed, done);
              });
}

void after(std::chrono::milliseconds delay, std::function<void()> work) {
  QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(), std::move(work));
}

void pressHoldRelease(const std::shared_ptr<EngineLink>& link, const QList<int>& keyCodes,
                      std::chrono::milliseconds hold, Done done) {
  auto presses = std::make_shared<const std::vector<int>>(keyCodes.begin(), keyCodes.end());
  auto releases = std::make_shared<const std::vector<int>>(keyCodes.rbegin(), keyCodes.rend());
  sendKeysInOrder(link, presses, 0, true, [link, releases, hold, done](std::exception_ptr error) {
    if (error) return done(error);
    after(hold, [link, releases, done] { sendKeysInOrder(link, releases, 0, false, done); });
  });
}

}  // namespace

RemoteEngine::RemoteEngine() = default;

RemoteEngine::RemoteEngine(MethodChannel& methods, EventChannel& events) {
  const auto current = link();
  if (!current || current->methods != &methods || current->eventChannel != &events) install(methods, events);
}

void RemoteEngine::install(MethodChannel& methods, EventChannel& events) {
  const Settings settings = Settings::fromEnvironment();
  auto link = std::make_shared<EngineLink>();
  link->methods = &methods;
  link->eventChannel = &events;
  link->events = std::make_shared<EventHub>(events);
  link->signalingUrl = QString::fromStdString(settings.signalingUrl());
  link->stunHost = QString::fromStdString(settings.serviceHost());
  installed() = std::move(link);
}

void RemoteEngine::uninstall() {
  installed().reset();
}

std::shared_ptr<EngineLink> RemoteEngine::link() {
  return installed();
}

QString RemoteEngine::signalingUrl() const {
  const auto current = link();
  return current ? current->signalingUrl : QString();
}

QString RemoteEngine::stunHost() const {
  const auto current = link();
  return current ? current->stunHost : QString();
}

Pending<void> RemoteEngine::connectP2p(const QString& deviceId, const QString& password,
                                       const QString& authToken, const StreamConfig& config,
                                       const QString& assistToken) const {
  const QVariantMap arguments = {
      {QStringLiteral("signalingUrl"), signalingUrl()}, {QStringLiteral("stunHost"), stunHost()},
      {QStringLiteral("stunPort"), kStunPort},          {QStringLiteral("deviceId"), deviceId},
      {QStringLiteral("password"), password},           {QStringLiteral("authToken"), authToken},
      {QStringLiteral("assistToken"), assistToken},     {QStringLiteral("config"), config.toMap()},
  };
  return strict(link(), QStringLiteral("connectP2p"), arguments);
}

Pending<void> RemoteEngine::disconnect() const {
  return strict(link(), QStringLiteral("disconnect"), {});
}

Pending<void> RemoteEngine::updateConfig(const StreamConfig& config) const {
  return strict(link(), QStringLiteral("updateConfig"), config.toMap());
}

Pending<void> RemoteEngine::requestKeyframe() const {
  return strict(link(), QStringLiteral("requestKeyframe"), {});
}

Pending<void> RemoteEngine::sendUnicodeText(const QString& text) const {
  if (text.isEmpty()) return readyPending();
  return strict(link(), QStringLiteral("sendText"), QVariantMap{{QStringLiteral("text"), text}});
}

Pending<void> RemoteEngine::sendMouseMoveAbs(double x, double y) const {
  Answering<void> answering;
  sendInput(link(), kAbsoluteMove, 0, scaled(x), scaled(y), 0,
            [answering](auto error) { answering.settle(error); });
  return answering.future();
}

Pending<void> RemoteEngine::sendMouseButton(int button, bool pressed, std::optional<double> x,
                                            std::optional<double> y) const {
  const bool positioned = x.has_value() && y.has_value();
  const int flags = (pressed ? 1 : 0) | (positioned ? 2 : 0);
  Answering<void> answering;
  sendInput(link(), kButton, flags, button, positioned ? scaled(*x) : 0, positioned ? scaled(*y) : 0,
            [answering](auto error) { answering.settle(error); });
  return answering.future();
}

Pending<void> RemoteEngine::sendMouseWheel(int vertical, int horizontal) const {
  Answering<void> answering;
  sendInput(link(), kWheel, 0, sixteenBitPattern(vertical), sixteenBitPattern(horizontal), 0,
            [answering](auto error) { answering.settle(error); });
  return answering.future();
}

Pending<void> RemoteEngine::sendKey(int keyCode, bool pressed) const {
  Answering<void> answering;
  sendKeyThen(link(), keyCode, pressed, [answering](auto error) { answering.settle(error); });
  return answering.future();
}

Pending<void> RemoteEngine::sendKeyCombo(const QList<int>& keyCodes) const {
  Answering<void> answering;
  pressHoldRelease(link(), keyCodes, kComboHold, [answering](auto error) { answering.settle(error); });
  return answering.future();
}

Pending<void> RemoteEngine::sendKeyTap() const {
  Answering<void> answering;
  pressHoldRelease(link(), {kWindowsKey}, kTapHold, [answering](auto error) { answering.settle(error); });
  return answering.future();
}

Pending<void> RemoteEngine::sendWindowsTaskView() const {
  return sendKeyCombo({kWindowsKey, kTabKey});
}

Pending<void> RemoteEngine::syncClipboardText(const QString& text) const {
  if (text.isEmpty()) return readyPending();
  return lenient(link(), QStringLiteral("syncClipboardText"), QVariantMap{{QStringLiteral("text"), text}});
}

Pending<void> RemoteEngine::setAudioMuted(bool muted) const {
  return lenient(link(), QStringLiteral("setAudioMuted"), QVariantMap{{QStringLiteral("muted"), muted}});
}

Pending<void> RemoteEngine::setDisplayScale(int percent) const {
  return lenient(link(), QStringLiteral("setDisplayScale"),
                 QVariantMap{{QStringLiteral("scalePercent"), percent}});
}

Pending<void> RemoteEngine::setForceRelay(bool forceRelay) const {
  return lenient(link(), QStringLiteral("setForceRelay"),
                 QVariantMap{{QStringLiteral("forceRelay"), forceRelay ? 1 : 0}});
}

Pending<void> RemoteEngine::syncSystemBars(bool isDark) const {
  return lenient(link(), QStringLiteral("setSystemBars"), QVariantMap{{QStringLiteral("isDark"), isDark}});
}

Pending<void> RemoteEngine::hudShowOrUpdateCard(const QVariantMap& card) const {
  return lenient(link(), QStringLiteral("hudShowOrUpdateCard"), card);
}

Pending<void> RemoteEngine::hudDismissCard(const QString& cardId) const {
  return lenient(link(), QStringLiteral("hudDismissCard"), QVariantMap{{QStringLiteral("id"), cardId}});
}

Pending<void> RemoteEngine::cancelP2pFileTransfer(qint64 transferId) const {
  return lenient(link(), QStringLiteral("cancelP2pFileTransfer"),
                 QVariantMap{{QStringLiteral("transferId"), transferId}});
}

Pending<std::optional<qint64>> RemoteEngine::getTextureId() const {
  return query<std::optional<qint64>>(link(), QStringLiteral("getTextureId"), {}, std::nullopt,
                                      [](const QVariant& value) -> std::optional<qint64> {
                                        bool isInteger = false;
                                        const qint64 id = value.toLongLong(&isInteger);
                                        if (!isInteger || value.typeId() == QMetaType::QString)
                                          return std::nullopt;
                                        return id;
                                      });
}

Pending<QString> RemoteEngine::getAppFilesDir() const {
  return textOrEmpty(link(), QStringLiteral("getAppFilesDir"));
}

Pending<QString> RemoteEngine::readLogs() const {
  return textOrEmpty(link(), QStringLiteral("readLogs"));
}

Pending<std::optional<QString>> RemoteEngine::getInitialDeepLink() const {
  return nonEmptyText(link(), QStringLiteral("getInitialDeepLink"), {});
}

Pending<std::optional<QString>> RemoteEngine::protectSecret(const QString& plain) const {
  if (plain.isEmpty()) return readyPending(std::optional<QString>(QString()));
  return nonEmptyText(link(), QStringLiteral("dpapiProtect"), QVariantMap{{QStringLiteral("plain"), plain}});
}

Pending<std::optional<QString>> RemoteEngine::unprotectSecret(const QString& sealed) const {
  if (sealed.isEmpty()) return readyPending(std::optional<QString>(QString()));
  return nonEmptyText(link(), QStringLiteral("dpapiUnprotect"),
                      QVariantMap{{QStringLiteral("cipherB64"), sealed}});
}

Pending<bool> RemoteEngine::hudOpenFile(const QString& path) const {
  return trueOnly(link(), QStringLiteral("hudOpenFile"), QVariantMap{{QStringLiteral("path"), path}});
}

Pending<bool> RemoteEngine::hudRevealInFolder(const QString& path) const {
  return trueOnly(link(), QStringLiteral("hudRevealInFolder"), QVariantMap{{QStringLiteral("path"), path}});
}

Pending<QString> RemoteEngine::saveToDownloads(const QString& sourcePath, const QString& fileName) const {
  const QVariantMap arguments = {{QStringLiteral("srcPath"), sourcePath},
                                 {QStringLiteral("fileName"), fileName}};
  return query<QString>(link(), QStringLiteral("saveToDownloads"), arguments, sourcePath,
                        [sourcePath](const QVariant& value) {
                          return value.typeId() == QMetaType::QString ? value.toString() : sourcePath;
                        });
}

Pending<bool> RemoteEngine::startP2pFileTransfer(const P2pFileTransfer& transfer) const {
  const QVariantMap arguments = {
      {QStringLiteral("transferId"), transfer.transferId},
      {QStringLiteral("op"), transfer.op},
      {QStringLiteral("remotePath"), transfer.remotePath},
      {QStringLiteral("localPath"), transfer.localPath},
      {QStringLiteral("size"), transfer.size},
      {QStringLiteral("lanes"), transfer.lanes},
  };
  return trueOnly(link(), QStringLiteral("startP2pFileTransfer"), arguments);
}

Pending<bool> RemoteEngine::sendP2pFileRpc(const QString& requestJson) const {
  return trueOnly(link(), QStringLiteral("sendP2pFileRpc"),
                  QVariantMap{{QStringLiteral("reqJson"), requestJson}});
}

Pending<std::optional<QVariantMap>> RemoteEngine::pickLocalFile() const {
  return query<std::optional<QVariantMap>>(link(), QStringLiteral("pickLocalFile"), {}, std::nullopt,
                                           [](const QVariant& value) -> std::optional<QVariantMap> {
                                             if (!isMap(value)) return std::nullopt;
                                             return withTextKeys(value);
                                           });
}

Pending<QList<QVariantMap>> RemoteEngine::pickLocalFiles() const {
  Answering<QList<QVariantMap>> answering;
  const auto current = link();
  invoke(current, QStringLiteral("pickLocalFiles"), {}, [answering, current](const MethodAnswer& answer) {
    if (answer.isValue() && answer.value.typeId() == QMetaType::QVariantList) {
      QList<QVariantMap> files;
      for (const QVariant& item : answer.value.toList()) {
        if (isMap(item)) files.append(withTextKeys(item));
      }
      answering.succeed(files);
      return;
    }
    invoke(current, QStringLiteral("pickLocalFile"), {}, [answering](const MethodAnswer& single) {
      QList<QVariantMap> files;
      if (single.isValue() && isMap(single.value) && !single.value.toMap().isEmpty()) {
        files.append(withTextKeys(single.value));
      }
      answering.succeed(files);
    });
  });
  return answering.future();
}

Pending<bool> RemoteEngine::queryChroma444Supported() {
  const auto current = link();
  if (current && current->chroma444Supported) return readyPending(*current->chroma444Supported);
  Answering<bool> answering;
  invoke(current, QStringLiteral("isChroma444Supported"), {},
         [answering, current](const MethodAnswer& answer) {
           if (answer.isValue() && answer.value.typeId() == QMetaType::Bool) {
             if (current) current->chroma444Supported = answer.value.toBool();
             answering.succeed(answer.value.toBool());
             return;
           }
           answering.succeed(true);
         });
  return answering.future();
}

EventStream<StreamStats> RemoteEngine::statsStream() const {
  const auto current = link();
  return EventStream<StreamStats>(
      current ? current->events : nullptr,
      [](const QVariantMap& map) -> std::optional<std::variant<StreamStats, QString>> {
        if (isNativeEvent(map)) return std::nullopt;
        if (auto stats = StreamStats::fromMap(map)) return *stats;
        return QStringLiteral("a statistics map with a malformed number");
      });
}

EventStream<QVariantMap> RemoteEngine::nativeEventsStream() const {
  const auto current = link();
  return EventStream<QVariantMap>(
      current ? current->events : nullptr,
      [](const QVariantMap& map) -> std::optional<std::variant<QVariantMap, QString>> {
        if (!isNativeEvent(map)) return std::nullopt;
        return map;
      });
}

}  // namespace quorvane::app
