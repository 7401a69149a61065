#include "app/services/corner_hud_service.h"

#include <QDateTime>
#include <algorithm>

namespace quorvane::app {
namespace {

constexpr int kNetworkNoticeDismissMs = 4500;
constexpr int kClipboardDismissMs = 2200;

HudAction action(const char* id, const QString& label, const char* style) {
  return {QString::fromLatin1(id), label, QString::fromLatin1(style)};
}

QString textOf(const QVariantMap& event, const char* key) {
  const QVariant value = event.value(QString::fromLatin1(key));
  return value.isValid() && !value.isNull() ? value.toString() : QString();
}

QString transferCardId(const QString& transferId) {
  return QStringLiteral("transfer_") + transferId;
}

}  // namespace

CornerHudService& CornerHudService::instance() {
  // Lives until the process ends, past the event loop and every screen that may still call it.
  static auto* service = new CornerHudService(RemoteEngine());
  return *service;
}

CornerHudService::CornerHudService(RemoteEngine engine, Clock clock, QObject* parent)
    : QObject(parent),
      engine_(std::move(engine)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {}

void CornerHudService::ensureListening() {
  if (listening_) return;
  listening_ = true;
  events_ = engine_.nativeEventsStream().listen([this](const QVariantMap& event) { onNativeEvent(event); });
}

void CornerHudService::onNativeEvent(const QVariantMap& event) {
  const QString name = textOf(event, "event");
  const QString cardId = textOf(event, "cardId");
  if (cardId.isEmpty()) return;
  if (name == u"hud_action") {
    const auto callback = callbacks_.constFind(cardId);
    if (callback == callbacks_.constEnd()) return;
    const ActionCallback run = *callback;  // the callback may replace itself
    run(cardId, textOf(event, "actionId"));
  } else if (name == u"hud_dismissed") {
    callbacks_.remove(cardId);
    progressTimes_.remove(cardId);
  }
}

Pending<void> CornerHudService::showOrUpdate(const HudCard& card, ActionCallback onAction,
                                             bool throttleProgress) {
  ensureListening();
  if (throttleProgress) {
    const qint64 now = clock_();
    const auto last = progressTimes_.constFind(card.id);
    if (last != progressTimes_.constEnd() && now - *last < kProgressIntervalMs) return readyPending();
    progressTimes_.insert(card.id, now);
  }
  if (onAction) callbacks_.insert(card.id, std::move(onAction));
  return engine_.hudShowOrUpdateCard(card.toMap());
}

Pending<void> CornerHudService::dismiss(const QString& cardId) {
  callbacks_.remove(cardId);
  progressTimes_.remove(cardId);
  return engine_.hudDismissCard(cardId);
}

Pending<bool> CornerHudService::openFile(const QString& path) {
  if (path.isEmpty()) return readyPending(false);
  return engine_.hudOpenFile(path);
}

Pending<bool> CornerHudService::revealInFolder(const QString& path) {
  if (path.isEmpty()) return readyPending(false);
  return engine_.hudRevealInFolder(path);
}

Pending<void> CornerHudService::showConnecting(const QString& deviceName, std::function<void()> onCancel) {
  const HudCard card{.id = kConnectionCardId,
                     .category = QStringLiteral("connection"),
                     .title = QStringLiteral("正在连接 ") + deviceName + QStringLiteral("…"),
                     .subtitle = QStringLiteral("P2P 探测与加密握手中"),
                     .actions = {action("cancel", QStringLiteral("取消"), "danger")}};
  return showOrUpdate(card, [onCancel = std::move(onCancel)](const QString&, const QString& actionId) {
    if (actionId == u"cancel" && onCancel) onCancel();
  });
}

Pending<void> CornerHudService::showConnected(const QString& deviceName, const QString& detail,
                                              std::function<void()> onDisconnect,
                                              std::function<void()> onMute, std::function<void()> onPrivacy) {
  const HudCard card{.id = kConnectionCardId,
                     .category = QStringLiteral("connection"),
                     .title = deviceName + QStringLiteral(" 已连接"),
                     .subtitle = detail,
                     .collapsible = true,
                     .actions = {action("privacy", QStringLiteral("隐私屏"), "secondary"),
                                 action("mute", QStringLiteral("静音"), "secondary"),
                                 action("disconnect", QStringLiteral("断开"), "danger")}};
  return showOrUpdate(card, [onDisconnect = std::move(onDisconnect), onMute = std::move(onMute),
                             onPrivacy = std::move(onPrivacy)](const QString&, const QString& actionId) {
    const std::function<void()>* chosen = actionId == u"disconnect" ? &onDisconnect
                                          : actionId == u"mute"     ? &onMute
                                          : actionId == u"privacy"  ? &onPrivacy
                                                                    : nullptr;
    if (chosen != nullptr && *chosen) (*chosen)();
  });
}

Pending<void> CornerHudService::showNetworkNotice(const QString& title) {
  return showOrUpdate({.id = QStringLiteral("network_notice"),
                       .category = QStringLiteral("network"),
                       .title = title,
                       .subtitle = QStringLiteral("零黑屏升级完成"),
                       .autoDismissMs = kNetworkNoticeDismissMs});
}

Pending<void> CornerHudService::showClipboardSynced(const QString& deviceName) {
  return showOrUpdate({.id = QStringLiteral("clipboard_sync"),
                       .category = QStringLiteral("clipboard"),
                       .title = QStringLiteral("已同步来自 ") + deviceName + QStringLiteral(" 的剪贴板"),
                       .autoDismissMs = kClipboardDismissMs});
}

Pending<void> CornerHudService::showTransferProgress(const QString& subtitle, const QString& title,
                                                     const QString& transferId, double progress,
                                                     std::function<void()> onCancel) {
  HudCard card{.id = transferCardId(transferId),
               .category = QStringLiteral("transfer"),
               .title = title,
               .subtitle = subtitle,
               .progress = std::clamp(progress, 0.0, 1.0)};
  if (onCancel) card.actions.append(action("cancel", QStringLiteral("取消"), "danger"));
  return showOrUpdate(
      card,
      [onCancel = std::move(onCancel)](const QString&, const QString& actionId) {
        if (actionId == u"cancel" && onCancel) onCancel();
      },
      true);
}

Pending<void> CornerHudService::showTransferDone(const QString& subtitle, const QString& title,
                                                 const QString& transferId, const QString& localFilePath,
                                                 int autoDismissMs) {
  HudCard card{.id = transferCardId(transferId),
               .category = QStringLiteral("transfer_done"),
               .title = title,
               .subtitle = subtitle,
               .autoDismissMs = autoDismissMs};
  if (localFilePath.isEmpty()) return showOrUpdate(card, [](const QString&, const QString&) {});
  card.actions = {action("open_folder", QStringLiteral("打开所在文件夹"), "primary"),
                  action("open_file", QStringLiteral("直接打开"), "secondary")};
  return showOrUpdate(card, [this, localFilePath](const QString& cardId, const QString& actionId) {
    if (actionId == u"open_folder") (void)revealInFolder(localFilePath);
    if (actionId == u"open_file") (void)openFile(localFilePath);
    (void)dismiss(cardId);
  });
}

}  // namespace quorvane::app
