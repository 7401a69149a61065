#include "app/shell/account_card_view_model.h"

#include "app/services/auth_service.h"
#include "app/services/host_manager.h"
#include "app/shell/assist_link_keeper.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

AccountCardViewModel::AccountCardViewModel(QObject* parent)
    : AccountCardViewModel(*ShellServices::current().auth, ShellServices::current().hostManager, nullptr,
                           parent) {}

AccountCardViewModel::AccountCardViewModel(AuthService& auth, HostManager* hostManager,
                                           AssistLinkKeeper* keeper, QObject* parent)
    : QObject(parent),
      auth_(&auth),
      host_(hostManager),
      keeper_(keeper != nullptr ? keeper : &AssistLinkKeeper::instance()) {
  connect(auth_, &AuthService::changed, this, &AccountCardViewModel::changed);
}

QString AccountCardViewModel::displayName() const {
  return auth_->user() ? auth_->user()->displayName() : QStringLiteral("-");
}

QString AccountCardViewModel::secondLine() const {
  return auth_->user() && !auth_->user()->nickname.trimmed().isEmpty() ? auth_->user()->maskedPhone()
                                                                       : QString();
}

QString AccountCardViewModel::nickname() const {
  return auth_->user() ? auth_->user()->nickname.trimmed() : QString();
}

void AccountCardViewModel::setDialog(bool busy, const QString& error) {
  busy_ = busy;
  error_ = error;
  emit dialogChanged();
}

void AccountCardViewModel::openDialog() {
  ++dialog_;
  setDialog(false, {});
}

void AccountCardViewModel::refresh() {
  auth_->refreshProfile().then(this, [] {}).onFailed(this, [this](const std::exception& error) {
    const auto* userFacing = dynamic_cast<const UserFacingError*>(&error);
    emit toast(
        QStringLiteral("刷新失败: ") + (userFacing ? userFacing->text() : QString::fromUtf8(error.what())),
        true);
  });
}

void AccountCardViewModel::changePassword(const QString& oldPassword, const QString& newPassword) {
  if (busy_) return;
  if (newPassword.size() < kMinPasswordLength) {
    setDialog(false, QStringLiteral("新密码至少 6 位"));
    return;
  }
  setDialog(true, {});
  const quint64 dialog = dialog_;
  auth_->changePassword(oldPassword, newPassword)
      .then(this,
            [this, dialog] {
              // A dialog closed meanwhile is gone: only the toast says how it ended.
              if (dialog == dialog_) {
                setDialog(false, {});
                emit dialogDone();
              }
              emit toast(QStringLiteral("登录密码已更新"), false);
            })
      .onFailed(this, [this, dialog](const std::exception& error) {
        if (dialog == dialog_) setDialog(false, failureText(error, QString::fromUtf8(error.what())));
      });
}

void AccountCardViewModel::updateNickname(const QString& typed) {
  if (busy_) return;
  const QString nickname = typed.trimmed();
  const auto length = nickname.toUcs4().size();
  if (length < 1 || length > kMaxNicknameLength) {
    setDialog(false, QStringLiteral("昵称长度需在 1 到 24 个字符之间"));
    return;
  }
  setDialog(true, {});
  const quint64 dialog = dialog_;
  auth_->updateNickname(nickname)
      .then(this,
            [this, dialog] {
              // A dialog closed meanwhile is gone: only the toast says how it ended.
              if (dialog == dialog_) {
                setDialog(false, {});
                emit dialogDone();
              }
              emit toast(QStringLiteral("昵称已更新"), false);
            })
      .onFailed(this, [this, dialog](const std::exception& error) {
        if (dialog == dialog_) setDialog(false, failureText(error, QString::fromUtf8(error.what())));
      });
}

void AccountCardViewModel::logout() {
  Pending<void> stopped = host_ != nullptr ? host_->stopHost() : readyPending();
  // The link is revoked while the session that made it still may; the service then ends the session.
  const auto endSession = [this] { keeper_->signOut(*auth_).then(this, [this] { (void)auth_->logout(); }); };
  stopped.then(this, endSession).onFailed(this, endSession);
}

}  // namespace quorvane::app
