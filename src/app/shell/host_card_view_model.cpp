/*
 * Presents this computer's code, password, assist link and addresses, and carries out the card's
 * buttons. The code and password come from the store, the assist link from the keeper and the
 * address and capture state from the host manager, which may be null. Changes in these three are
 * passed on as `changed`; a change in the account service only makes the keeper check whether its
 * link still belongs to it. The object itself holds just the hidden state of the password and the
 * two copy counters.
 */
#include "app/shell/host_card_view_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTimer>

#include "app/models/saved_device.h"
#include "app/services/auth_service.h"
#include "app/services/host_manager.h"
#include "app/services/local_store.h"
#include "app/shell/assist_link_keeper.h"
#include "app/shell/pairing_code.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {

void putOnClipboard(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}

}  // namespace

HostCardViewModel::HostCardViewModel(QObject* parent)
    : HostCardViewModel(*ShellServices::current().store, *ShellServices::current().auth,
                        ShellServices::current().hostManager, AssistLinkKeeper::instance(), parent) {}

HostCardViewModel::HostCardViewModel(LocalStore& store, AuthService& auth, HostManager* hostManager,
                                     AssistLinkKeeper& keeper, QObject* parent)
    : QObject(parent), store_(&store), auth_(&auth), host_(hostManager), keeper_(&keeper) {
  connect(store_, &LocalStore::changed, this, &HostCardViewModel::changed);
  connect(keeper_, &AssistLinkKeeper::changed, this, &HostCardViewModel::changed);
  // Comes after the keeper's signal is connected, so a link dropped here already reaches the card
  // as a change.
  keeper_->forgetUnlessMadeBy(*auth_);
  connect(auth_, &AuthService::changed, this, [this] { keeper_->forgetUnlessMadeBy(*auth_); });
  if (host_ != nullptr) connect(host_, &HostManager::changed, this, &HostCardViewModel::changed);
}

QString HostCardViewModel::deviceCode() const {
  return store_->hostDeviceId();
}

// Gives three groups whatever the length: "123456789" becomes "123", "456" and "789", a shorter
// code leaves later groups short or empty, and digits past the ninth are not shown.
QStringList HostCardViewModel::codeGroups() const {
  const QString code = deviceCode();
  return {code.mid(0, 3), code.mid(3, 3), code.mid(6, 3)};
}

QString HostCardViewModel::displayCode() const {
  return SavedDevice::formatDeviceId(deviceCode());
}

// The placeholder has a fixed length, so it tells nothing about the password's. Hiding affects
// only this text; copyPassword() still copies the real one.
QString HostCardViewModel::passwordText() const {
  return passwordHidden_ ? kHiddenPassword : store_->hostPassword();
}

bool HostCardViewModel::assistActive() const {
  return keeper_->link().has_value();
}

bool HostCardViewModel::generating() const {
  return keeper_->generating();
}

QString HostCardViewModel::assistLine() const {
  return assistActive() ? QStringLiteral("协助链接有效 · 剩余 ") + keeper_->remainText() : QString();
}

QString HostCardViewModel::localIp() const {
  // The host manager's own default until it finds a LAN address.
  return host_ != nullptr ? host_->localIp() : QStringLiteral("127.0.0.1");
}

QString HostCardViewModel::lanBadge() const {
  const QString ip = localIp();
  const int port = host_ != nullptr ? host_->activeUdpPort() : store_->hostUdpPort();
  return QStringLiteral("LAN ") + ip + u':' + QString::number(port);
}

QString HostCardViewModel::pipelineLabel() const {
  return host_ != nullptr ? host_->pipelineLabel() : QString();
}

bool HostCardViewModel::vddPresent() const {
  return host_ != nullptr && host_->vddActive();
}

// Built from the present values at each call, so a link fetched before renewPassword() still
// carries the earlier password and has to be asked for again.
QString HostCardViewModel::pairingLink() const {
  return PairingPayload{.deviceId = deviceCode(),
                        .password = store_->hostPassword(),
                        .lanIp = localIp(),
                        .udpPort = store_->hostUdpPort(),
                        .hostName = QSysInfo::machineHostName()}
      .link();
}

// `counter` must be a member of this object, since the timer writes to it after the call has
// returned; the timer is bound to this object and does not fire once it is destroyed. With copies
// at 0 and 800 ms the flag goes out at 1100 ms, and the second timer merely sets zero again at
// 1900 ms.
void HostCardViewModel::copied(int& counter) {
  ++counter;
  emit changed();
  // Each copy clears the flag after its own delay, also when a later copy is still showing.
  QTimer::singleShot(kCopiedFor, this, [this, &counter] {
    counter = 0;
    emit changed();
  });
}

void HostCardViewModel::copyCode() {
  putOnClipboard(deviceCode());
  copied(codeCopies_);
}

void HostCardViewModel::copyPassword() {
  putOnClipboard(store_->hostPassword());
  copied(passwordCopies_);
}

void HostCardViewModel::copyPairingLink(const QString& link) {
  putOnClipboard(link);
}

void HostCardViewModel::togglePassword() {
  passwordHidden_ = !passwordHidden_;
  emit changed();
}

void HostCardViewModel::renewPassword() {
  // Renewed before the restart, so the agent comes back up with the new password already stored.
  store_->refreshHostPassword();
  if (host_ != nullptr && host_->isRunning()) host_->restartHost();
}

void HostCardViewModel::generateAssist() {
  // A second press while a link is being made is ignored, so one press leads to one link and one
  // toast.
  if (keeper_->generating()) return;
  keeper_->generate(*auth_, deviceCode(), QSysInfo::machineHostName())
      .then(this,
            [this] {
              emit toast(QStringLiteral("已生成一次性协助链接并复制分享口令，发给好友即可免密直连"), false);
            })
      .onFailed(this, [this](const std::exception& error) {
        emit toast(QStringLiteral("生成失败：") + failureText(error, QStringLiteral("生成协助链接失败")),
                   true);
      });
}

void HostCardViewModel::copyAssistShare() {
  // Checked at the press, as the link may have run out or been dropped since the button was drawn.
  if (!keeper_->link()) return;
  putOnClipboard(keeper_->link()->shareText);
  emit toast(QStringLiteral("已重新复制协助口令"), false);
}

void HostCardViewModel::revokeAssist() {
  if (!keeper_->link()) return;
  // The success toast waits for the keeper to complete; a failure shows its own text, or the
  // fallback about the service being out of reach.
  keeper_->revoke(*auth_)
      .then(this, [this] { emit toast(QStringLiteral("一次性协助链接已立即作废"), false); })
      .onFailed(this, [this](const std::exception& error) {
        emit toast(QStringLiteral("作废失败：") + failureText(error, QStringLiteral("无法连接服务")), true);
      });
}

}  // namespace quorvane::app
