#include "app/shell/assist_link_keeper.h"

#include "app/services/auth_service.h"

namespace quorvane::app {

namespace {

constexpr qint64 kUsPerMinute = 60'000'000;
constexpr qint64 kUsPerSecond = 1'000'000;

QString twoDigits(qint64 value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

AssistLinkKeeper& AssistLinkKeeper::instance() {
  static AssistLinkKeeper* keeper = new AssistLinkKeeper(AssistLinkService::instance());
  return *keeper;
}

AssistLinkKeeper::AssistLinkKeeper(AssistLinkService& service, Clock clock, QObject* parent)
    : QObject(parent),
      service_(&service),
      clock_(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); }) {
  ticker_.setInterval(kTick);
  connect(&ticker_, &QTimer::timeout, this, &AssistLinkKeeper::tick);
}

QString AssistLinkKeeper::remainText() const {
  return link_ ? remainText(link_->expiresAt, clock_()) : QString();
}

QString AssistLinkKeeper::remainText(const QDateTime& expiresAt, const QDateTime& now) {
  const qint64 remaining = now.msecsTo(expiresAt) * 1000;
  if (remaining < 0) return QStringLiteral("已过期");
  return twoDigits(remaining / kUsPerMinute) + u':' + twoDigits((remaining / kUsPerSecond) % 60);
}

Pending<void> AssistLinkKeeper::generate(const AuthService& auth, const QString& deviceCode,
                                         const QString& deviceName) {
  if (generating_) return failedPending<void>(UserFacingError(QStringLiteral("正在生成协助链接")));
  generating_ = true;
  emit changed();
  return service_->createAssistLink(auth, deviceCode, deviceName)
      .then(this,
            [this, owner = auth.token()](const AssistLinkRecord& record) {
              generating_ = false;
              hold(record, owner);
            })
      .onFailed(this, [this](const std::exception& error) {
        generating_ = false;
        emit changed();
        throw UserFacingError(failureText(error, QStringLiteral("生成协助链接失败")));
      });
}

Pending<void> AssistLinkKeeper::revoke(const AuthService& auth) {
  if (!link_) return readyPending();
  if (revoking_) return failedPending<void>(UserFacingError(QStringLiteral("正在作废协助链接")));
  revoking_ = true;
  const QString token = link_->token;
  return service_->revokeAssistLink(auth, token)
      .then(this,
            [this, token] {
              revoking_ = false;
              if (link_ && link_->token == token) forget();
            })
      .onFailed(this, [this](const std::exception& error) {
        revoking_ = false;
        throw UserFacingError(failureText(error, QStringLiteral("作废协助链接失败")));
      });
}

Pending<void> AssistLinkKeeper::signOut(const AuthService& auth) {
  if (!link_ || owner_ != auth.token() || auth.token().isEmpty()) {
    forget();
    return readyPending();
  }
  const QString token = link_->token;
  forget();
  return service_->revokeAssistLink(auth, token).then(this, [] {}).onFailed(this, [] {});
}

void AssistLinkKeeper::forgetUnlessMadeBy(const AuthService& auth) {
  if (link_ && owner_ != auth.token()) forget();
}

void AssistLinkKeeper::tick() {
  if (!link_ || link_->isExpired(clock_())) {
    forget();
    return;
  }
  emit changed();
}

void AssistLinkKeeper::hold(const AssistLinkRecord& record, const QString& owner) {
  link_ = record;
  owner_ = owner;
  ticker_.start();
  emit changed();
}

void AssistLinkKeeper::forget() {
  ticker_.stop();
  const bool had = link_.has_value();
  link_.reset();
  owner_.clear();
  if (had) emit changed();
}

}  // namespace quorvane::app
