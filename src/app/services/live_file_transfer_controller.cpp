#include "app/services/live_file_transfer_controller.h"

#include <QDateTime>

#include "app/services/corner_hud_service.h"
#include "app/services/service_address.h"
#include "app/services/transfer_files.h"

namespace quorvane::app {
namespace {

const QString kNotConfigured = QStringLiteral("当前为直连会话，未绑定远程设备 ID，暂无法通过信令浏览文件");
const QString kSessionEnded = QStringLiteral("已结束远控会话");
const QString kFailed = QStringLiteral("操作失败");

/// The operations that the live session may carry itself.
bool mayGoNative(const QString& op) {
  return op == u"roots" || op == u"list" || op == u"mkdir" || op == u"stat";
}

qint64 firstP2pTransferId() {
  constexpr qint64 kSpread = 65536;
  constexpr qint64 kBase = 1000;
  return QDateTime::currentMSecsSinceEpoch() % kSpread + kBase;
}

template <typename T>
std::shared_ptr<QPromise<T>> startedPromise() {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  return promise;
}

}  // namespace

LiveFileTransferController::LiveFileTransferController(QString authToken, QString deviceId,
                                                       RemoteEngine engine, QString password, Options options,
                                                       QObject* parent)
    : QObject(parent),
      target_{.authToken = std::move(authToken),
              .deviceId = std::move(deviceId),
              .password = std::move(password)},
      engine_(std::move(engine)),
      options_(std::move(options)),
      signalingUrl_(options_.signalingUrl.isEmpty() ? ServiceAddress::fromSettings().signalingUrl
                                                    : options_.signalingUrl),
      socket_(signalingUrl_,
              options_.signalingUrl.isEmpty() ? ServiceAddress::fromSettings().caFile : options_.caFile,
              target_, options_.limits),
      cards_(options_.cards != nullptr ? options_.cards : &CornerHudService::instance()),
      nextP2pTransferId_(firstP2pTransferId()) {
  autoHideTimer_.setSingleShot(true);
  connect(&autoHideTimer_, &QTimer::timeout, this, [this] {
    if (disposed_) return;
    if (banner_.state == TransferBannerState::Done || banner_.state == TransferBannerState::Error) {
      banner_.state = TransferBannerState::Idle;
      notify();
    }
  });
  ensureNativeEvents();
}

LiveFileTransferController::~LiveFileTransferController() {
  if (!disposed_) dispose();
}

QString LiveFileTransferController::nextRequestId(const char* prefix) {
  requestSeq_ += 1;
  return QStringLiteral("%1%2_%3")
      .arg(QLatin1String(prefix))
      .arg(QDateTime::currentMSecsSinceEpoch())
      .arg(requestSeq_);
}

Pending<Json> LiveFileTransferController::rpc(const FileRequest& request) {
  auto waiter = startedPromise<Json>();
  if (disposed_) {
    failWaiter(*waiter, kSessionEnded);
    return waiter->future();
  }
  if (!mayGoNative(request.op) || !nativeRpcEnabled_) {
    sendOverSignaling(request, waiter);
    return waiter->future();
  }
  ensureNativeEvents();
  const QString id = nextRequestId("p2p_");
  NativeWaiter& native = pendingNative_[id];
  native.waiter = waiter;
  native.request = request;
  native.timer = std::make_unique<QTimer>();
  native.timer->setSingleShot(true);
  connect(native.timer.get(), &QTimer::timeout, this, [this, id] {
    const auto found = pendingNative_.find(id);
    if (found == pendingNative_.end()) return;
    NativeWaiter timedOut = std::move(found->second);
    pendingNative_.erase(found);
    nativeRpcEnabled_ = false;
    sendOverSignaling(timedOut.request, timedOut.waiter);
  });
  engine_.sendP2pFileRpc(QString::fromUtf8(nativeFileRequest(id, request)))
      .then(this, [this, id](bool accepted) {
        const auto found = pendingNative_.find(id);
        if (found == pendingNative_.end()) return;
        if (accepted) {
          found->second.timer->start(options_.nativeReplyLimit);
          return;
        }
        NativeWaiter refused = std::move(found->second);
        pendingNative_.erase(found);
        sendOverSignaling(refused.request, refused.waiter);
      });
  return waiter->future();
}

void LiveFileTransferController::sendOverSignaling(const FileRequest& request,
                                                   const std::shared_ptr<QPromise<Json>>& waiter) {
  if (disposed_) {
    failWaiter(*waiter, kSessionEnded);
    return;
  }
  if (!isConfigured()) {
    failWaiter(*waiter, kNotConfigured);
    return;
  }
  socket_.send(nextRequestId("lft_"), request)
      .then(this,
            [waiter](const Json& reply) {
              waiter->addResult(reply);
              waiter->finish();
            })
      .onFailed(this, [waiter](const std::exception& failure) {
        failWaiter(*waiter, failureText(failure, kFailed));
      });
}

void LiveFileTransferController::ensureNativeEvents() {
  if (disposed_ || nativeEvents_.isActive()) return;
  nativeEvents_ =
      engine_.nativeEventsStream().listen([this](const QVariantMap& event) { onNativeEvent(event); });
}

void LiveFileTransferController::onNativeEvent(const QVariantMap& event) {
  if (disposed_) return;
  const QString type = event.value(QStringLiteral("type")).toString();
  if (type == u"p2p_file_rpc_resp") onNativeReply(event);
  if (type == u"p2p_file_progress") onP2pProgress(event);
  if (type == u"p2p_file_done") onP2pDone(event);
}

void LiveFileTransferController::onNativeReply(const QVariantMap& event) {
  const auto reply = readFileReply(event.value(QStringLiteral("json")).toString().toUtf8(), false);
  if (!reply) return;
  const auto found = pendingNative_.find(reply->first);
  if (found == pendingNative_.end()) return;
  const auto waiter = found->second.waiter;
  pendingNative_.erase(found);
  settleWithReply(*waiter, reply->second);
}

void LiveFileTransferController::failAllPending(const QString& message) {
  socket_.failAll(message);
  auto native = std::exchange(pendingNative_, {});
  for (auto& [id, waiting] : native) failWaiter(*waiting.waiter, message);
  auto transfers = std::exchange(activeP2p_, {});
  for (auto& [transferId, transfer] : transfers) {
    transfer.stallTimer.reset();
    engine_.cancelP2pFileTransfer(transferId);
    transfer.waiter->setException(std::make_exception_ptr(UserFacingError(message)));
    transfer.waiter->finish();
  }
}

void LiveFileTransferController::notify() {
  if (!disposed_) emit changed();
}

Pending<void> LiveFileTransferController::loadRoots() {
  currentPath_.clear();
  pathHistory_.clear();
  return list({.op = QStringLiteral("roots")}, [](const Json&) {});
}

Pending<void> LiveFileTransferController::openDirectory(const QString& path, bool pushHistory) {
  if (path.isEmpty()) return loadRoots();
  return list({.op = QStringLiteral("list"), .path = path},
              [this, path, previous = currentPath_, pushHistory](const Json& reply) {
                if (pushHistory) pathHistory_.append(previous);
                currentPath_ = jsonText(reply, "path", path);
              });
}

Pending<void> LiveFileTransferController::list(const FileRequest& request,
                                               const std::function<void(const Json& reply)>& onListed) {
  loading_ = true;
  errorText_.reset();
  notify();
  auto done = startedPromise<void>();
  const auto finish = [this, done](const std::optional<QString>& error) {
    if (error) errorText_ = error;
    loading_ = false;
    notify();
    done->finish();
  };
  rpc(request)
      .then(this,
            [this, onListed, finish](const Json& reply) {
              const auto entries = readRemoteEntries(reply);
              if (!entries) {
                finish(kFailed);
                return;
              }
              onListed(reply);
              entries_ = *entries;
              finish(std::nullopt);
            })
      .onFailed(this, [finish](const std::exception& failure) { finish(failureText(failure, kFailed)); });
  return done->future();
}

Pending<void> LiveFileTransferController::refresh() {
  return currentPath_.isEmpty() ? loadRoots() : openDirectory(currentPath_, false);
}

Pending<void> LiveFileTransferController::goUp() {
  if (!pathHistory_.isEmpty()) return openDirectory(pathHistory_.takeLast(), false);
  if (!currentPath_.isEmpty()) return loadRoots();
  return readyPending();
}

Pending<std::optional<QString>> LiveFileTransferController::createFolder(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return readyPending(std::optional<QString>(QStringLiteral("请输入文件夹名称")));
  if (currentPath_.isEmpty())
    return readyPending(std::optional<QString>(QStringLiteral("请先进入磁盘或常用目录")));
  auto done = startedPromise<std::optional<QString>>();
  const QString folder = currentPath_;
  rpc({.op = QStringLiteral("mkdir"), .path = joinRemotePath(folder, trimmed)})
      .then(this,
            [this, done, folder](const Json&) {
              openDirectory(folder, false).then(this, [done] {
                done->addResult(std::nullopt);
                done->finish();
              });
            })
      .onFailed(this, [done](const std::exception& failure) {
        done->addResult(failureText(failure, kFailed));
        done->finish();
      });
  return done->future();
}

void LiveFileTransferController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  cancelRequested_ = true;
  autoHideTimer_.stop();
  nativeEvents_.cancel();
  socket_.close();
  failAllPending(kSessionEnded);
  disconnect(this, &LiveFileTransferController::changed, nullptr, nullptr);
}

QString LiveFileTransferController::formatSpeed(double bytesPerSecond) {
  constexpr double kKibi = 1024;
  constexpr double kMebi = 1048576;
  if (bytesPerSecond <= 0) return QStringLiteral("0 KB/s");
  if (bytesPerSecond >= kMebi) return QStringLiteral("%1 MB/s").arg(bytesPerSecond / kMebi, 0, 'f', 1);
  if (bytesPerSecond >= kKibi) return QStringLiteral("%1 KB/s").arg(std::round(bytesPerSecond / kKibi));
  return QStringLiteral("%1 B/s").arg(std::round(bytesPerSecond));
}

}  // namespace quorvane::app
