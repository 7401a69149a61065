#include "app/session/viewer_session.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "app/models/account_device.h"
#include "app/services/auth_service.h"
#include "app/services/auto_log_uploader.h"
#include "app/services/corner_hud_service.h"
#include "app/services/local_store.h"
#include "app/session/session_services.h"
#include "app/session/session_texts.h"

namespace quorvane::app {
namespace {

const QString kSessionEndReason = QStringLiteral("desktop_session_end");

QString withoutBlanks(QString text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return text.remove(blanks);
}

QString connectFailureText(const std::exception& error) {
  if (const auto* channel = dynamic_cast<const ChannelError*>(&error)) {
    return channel->message().isEmpty() ? session_texts::kFailed : channel->message();
  }
  QString text = failureText(error, QString::fromUtf8(error.what()));
  static const QString prefix = QStringLiteral("Exception: ");
  if (text.startsWith(prefix)) text.remove(0, prefix.size());
  return text.isEmpty() ? session_texts::kFailed : text;
}

}  // namespace

ViewerSession::ViewerSession(QObject* parent) : QObject(parent), input_(engine_) {
  connect(this, &ViewerSession::startChanged, this, &ViewerSession::veilDeviceChanged);
  if (AuthService* auth = SessionServices::current().auth)
    connect(auth, &AuthService::changed, this, &ViewerSession::veilDeviceChanged);
}

ViewerSession::~ViewerSession() {
  statsSub_.cancel();
  if (!started_) return;
  transfers_->dispose();
  // Leaving or a failure has removed it already.
  if (cardShows_ && *cardShows_ != Error)
    CornerHudService::instance().dismiss(CornerHudService::kConnectionCardId);
  input_.releaseAll();
  QPointer<AutoLogUploader> uploader = SessionServices::current().logUploader;
  auto upload = [uploader] {
    if (uploader) uploader->uploadIncrementalAfterSession(kSessionEndReason);
  };
  engine_.disconnect().then(QtFuture::Launch::Sync, upload).onFailed([upload] { upload(); });
}

StreamStats ViewerSession::initialStats() {
  StreamStats stats;
  stats.statusText = session_texts::kConnecting;
  return stats;
}

void ViewerSession::setDeviceId(const QString& id) {
  if (id == deviceId_) return;
  deviceId_ = id;
  emit startChanged();
}

void ViewerSession::setDisplayName(const QString& name) {
  if (name == displayName_) return;
  displayName_ = name;
  emit startChanged();
}

void ViewerSession::setAutoConnect(bool autoConnect) {
  if (autoConnect == autoConnect_) return;
  autoConnect_ = autoConnect;
  emit startChanged();
}

void ViewerSession::setReducedMotion(bool reduced) {
  if (reduced == reducedMotion_) return;
  reducedMotion_ = reduced;
  emit changed();
}

void ViewerSession::setOneToOne(bool oneToOne) {
  if (oneToOne == oneToOne_) return;
  oneToOne_ = oneToOne;
  emit changed();
}

QString ViewerSession::strippedDeviceId() const {
  return withoutBlanks(deviceId_);
}

void ViewerSession::start() {
  if (started_) return;
  started_ = true;
  const SessionServices& services = SessionServices::current();
  if (!config_) config_ = services.store != nullptr ? services.store->streamConfig() : StreamConfig{};
  input_.setSourceSize({sourceWidth(), sourceHeight()});
  const AuthService* auth = services.auth;
  transfers_ = std::make_unique<LiveFileTransferController>(auth != nullptr ? auth->token() : QString(),
                                                            strippedDeviceId(), engine_, password_);
  emit startChanged();
  engine_.getTextureId().then(this, [this](std::optional<qint64> id) {
    textureId_ = id;
    emit changed();
  });
  if (autoConnect_) connectNow();
  followOnCard();
  statsSub_ = engine_.statsStream().listen([this](const StreamStats& stats) { onStats(stats); });
}

void ViewerSession::retry() {
  if (errorText_ && !disconnecting_) connectNow();
}

void ViewerSession::connectNow() {
  const QString id = strippedDeviceId();
  if (id.isEmpty()) return;
  errorText_.reset();
  stats_ = initialStats();
  emit changed();
  if (started_) followOnCard();
  const AuthService* auth = SessionServices::current().auth;
  engine_.connectP2p(id, password_, auth != nullptr ? auth->token() : QString(), *config_)
      .onFailed(this, [this](const std::exception& error) {
        errorText_ = connectFailureText(error);
        emit changed();
        followOnCard();
      });
}

void ViewerSession::onStats(const StreamStats& stats) {
  const bool wasConnected = std::exchange(wasConnected_, stats.connected);
  const bool wasRelay = std::exchange(wasRelay_, stats.isRelay);
  if (stats.connected) {
    errorText_.reset();
  } else if (stats.failed && !disconnecting_) {
    errorText_ = stats.statusText.isEmpty() ? session_texts::kFailed : stats.statusText;
  }
  stats_ = stats;
  if (stats.connected && stats.rttMs > 0) {
    rttHistory_.append(stats.rttMs);
    if (rttHistory_.size() > kRttHistoryLength) rttHistory_.removeFirst();
  }
  input_.setSourceSize({sourceWidth(), sourceHeight()});
  emit changed();
  followOnCard();
  if (stats.connected && !wasConnected) {
    // A new pairing starts unmuted on the engine's side: the mute shown must hold there too.
    if (audioMuted_) engine_.setAudioMuted(true);
  } else if (stats.connected && wasRelay && !stats.isRelay) {
    CornerHudService::instance().showNetworkNotice(session_texts::directAgainNotice(stats));
  }
}

void ViewerSession::followOnCard() {
  const std::optional<int> mode = disconnecting_ ? std::nullopt : std::optional(capsuleMode());
  if (mode == cardShows_) return;
  const std::optional<int> was = std::exchange(cardShows_, mode);
  if (!mode || *mode == Error) {
    // The screen itself names the failure and offers retry and back.
    if (was && *was != Error) CornerHudService::instance().dismiss(CornerHudService::kConnectionCardId);
  } else if (*mode == LiveCompact) {
    showConnectedCard();
  } else if (was != LiveCompact) {
    // A link lost after going live shows no card: the engine re-pairs by itself, and the next
    // connected statistics show the connected card again.
    showConnectingCard();
  }
}

void ViewerSession::showConnectingCard() {
  CornerHudService::instance().showConnecting(displayName_, [self = QPointer(this)] {
    if (self) self->disconnectAndBack();
  });
}

void ViewerSession::showConnectedCard() {
  const QPointer self(this);
  CornerHudService::instance().showConnected(
      displayName_, session_texts::connectedCardLine(stats_),
      [self] {
        if (self) self->disconnectAndBack();
      },
      [self] {
        if (self) self->toggleMute();
      },
      [self] {
        if (self) self->togglePrivacy();
      });
}

void ViewerSession::toggleMute() {
  audioMuted_ = !audioMuted_;
  emit changed();
  engine_.setAudioMuted(audioMuted_);
}

void ViewerSession::togglePrivacy() {
  const ScreenOffOption next = config_->screenOff == ScreenOffOption::VirtualDisplay
                                   ? ScreenOffOption::None
                                   : ScreenOffOption::VirtualDisplay;
  applyConfig(config_->copyWith({.screenOff = next}));
}

bool ViewerSession::sendClipboard(const QString& text) {
  if (text.isEmpty()) return false;
  const qsizetype bytes = text.toUtf8().size();
  if (bytes > kLongestClipboardBytes) {
    constexpr int kTooLongCardMs = 4000;
    CornerHudService::instance().showOrUpdate(
        {.id = QStringLiteral("clipboard_sync"),
         .category = QStringLiteral("clipboard"),
         .title = QStringLiteral("剪贴板内容过长，未发送"),
         .subtitle = QStringLiteral("最多 256 KB 文本，当前约 %1 KB").arg((bytes + 1023) / 1024),
         .autoDismissMs = kTooLongCardMs});
    return false;
  }
  engine_.syncClipboardText(text);
  CornerHudService::instance().showClipboardSynced(displayName_);
  return true;
}

void ViewerSession::setDisplayScale(int percent) {
  displayScalePercent_ = percent;
  emit changed();
  engine_.setDisplayScale(percent);
}

void ViewerSession::applyConfig(const StreamConfig& config) {
  config_ = config;
  emit changed();
  if (LocalStore* store = SessionServices::current().store) store->setStreamConfig(config);
  engine_.updateConfig(config);
}

void ViewerSession::disconnectAndBack() {
  if (disconnecting_) return;
  const bool veilWasDone = veilDone_;
  disconnecting_ = true;
  veilDone_ = false;
  veilBlur_ = 0;
  veilVisible_ = reducedMotion_ || !veilWasDone;
  input_.releaseAll();
  emit changed();
  followOnCard();
  engine_.disconnect();
  if (reducedMotion_) {
    emit leaveRequested();
    return;
  }
  if (veilWasDone) {
    // The veil comes back transparent first, so that it fades in.
    QTimer::singleShot(0, this, [this] {
      veilVisible_ = true;
      emit changed();
    });
  }
  QTimer::singleShot(kLeaveDelayMs, this, [this] { emit leaveRequested(); });
}

void ViewerSession::routeEntered() {
  if (routeEntered_) return;
  routeEntered_ = true;
  veilBlur_ = 1;
  emit changed();
}

void ViewerSession::veilFaded() {
  if (!live() || veilDone_) return;
  veilDone_ = true;
  emit changed();
}

int ViewerSession::capsuleMode() const {
  if (errorText_) return Error;
  if (disconnecting_ || !stats_.connected) return Connecting;
  return LiveCompact;
}

QString ViewerSession::statusLine() const {
  if (disconnecting_) return session_texts::kDisconnecting;
  if (errorText_) return *errorText_;
  return stats_.statusText;
}

QString ViewerSession::metricsLine() const {
  return session_texts::metricsLine(stats_);
}

QVariantList ViewerSession::rttHistory() const {
  QVariantList values;
  for (int rtt : rttHistory_) values.append(rtt);
  return values;
}

int ViewerSession::sourceWidth() const {
  return stats_.videoWidth >= 1 && stats_.videoHeight >= 1 ? stats_.videoWidth : streamConfig().width;
}

int ViewerSession::sourceHeight() const {
  return stats_.videoWidth >= 1 && stats_.videoHeight >= 1 ? stats_.videoHeight : streamConfig().height;
}

QVariantMap ViewerSession::veilDevice() const {
  const QString code = strippedDeviceId();
  if (code.isEmpty()) return {};
  AccountDevice device{.deviceId = code, .deviceName = displayName_, .online = true};
  if (const AuthService* auth = SessionServices::current().auth) {
    for (const AccountDevice& known : auth->accountDevices()) {
      if (withoutBlanks(known.deviceId) == code) {
        device = known;
        break;
      }
    }
  }
  return {{QStringLiteral("deviceId"), device.deviceId},
          {QStringLiteral("deviceName"), device.deviceName},
          {QStringLiteral("platform"), device.platform},
          {QStringLiteral("online"), device.online},
          {QStringLiteral("wallpaperB64"), device.wallpaperB64}};
}

int ViewerSession::veilFadeMs() const {
  if (reducedMotion_) return 0;
  return disconnecting_ ? kVeilLeaveFadeMs : kVeilFadeMs;
}

}  // namespace quorvane::app
