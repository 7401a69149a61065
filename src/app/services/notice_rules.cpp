#include "app/services/notice_rules.h"

#include <algorithm>

namespace quorvane::app {
namespace {

const QString kForceUpdate = QStringLiteral("force_update");
const QString kSoftUpdate = QStringLiteral("soft_update");

QString withNotes(QString content, const QString& notes) {
  if (!notes.isEmpty()) content += QStringLiteral("\n\n") + notes;
  return content;
}

PopupAction action(const QString& label, const char* style, const char* type, const QString& value,
                   bool closeAfter) {
  return {.label = label,
          .style = QLatin1String(style),
          .actionType = QLatin1String(type),
          .actionValue = value,
          .closeAfter = closeAfter};
}

}  // namespace

std::optional<ServerPopup> NoticeRules::versionUpdatePopup() const {
  if (!state_.policy) return std::nullopt;
  const AppVersionPolicy& policy = *state_.policy;
  const QString& current = state_.appVersion;
  const QString url = policy.resolveDownloadUrl();
  if (!policy.minVersion.isEmpty() && compareAppVersions(current, policy.minVersion) < 0) {
    const QString target = policy.latestVersion.isEmpty() ? policy.minVersion : policy.latestVersion;
    return ServerPopup{
        .id = kForceUpdate + u'_' + target,
        .type = kForceUpdate,
        .title = QStringLiteral("需要立即更新至 ") + formatVersionTag(target),
        .content = withNotes(QStringLiteral("当前版本 ") + formatVersionTag(current) +
                                 QStringLiteral(" 已低于最低兼容版本 ") +
                                 formatVersionTag(policy.minVersion) + QStringLiteral("，请更新至 ") +
                                 formatVersionTag(target) + QStringLiteral(" 后继续使用。"),
                             policy.updateNotes),
        .actionLabel = QStringLiteral("立即更新"),
        .dismissible = false,
        .force = true,
        .actionUrl = url};
  }
  const QString& latest = policy.latestVersion;
  if (latest.isEmpty() || compareAppVersions(current, latest) >= 0) return std::nullopt;
  const auto covers = [&latest](const QString& handled) {
    return !handled.trimmed().isEmpty() && compareAppVersions(handled.trimmed(), latest) >= 0;
  };
  if (covers(memory_.dismissedUpdateVersion) || covers(state_.softUpdateHandledVersion)) return std::nullopt;
  return ServerPopup{.id = kSoftUpdate + u'_' + latest,
                     .type = kSoftUpdate,
                     .title = QStringLiteral("发现新版本 ") + formatVersionTag(latest),
                     .content = withNotes(QStringLiteral("当前版本 ") + formatVersionTag(current) +
                                              QStringLiteral("，最新版本 ") + formatVersionTag(latest) +
                                              QStringLiteral(" 已发布。"),
                                          policy.updateNotes),
                     .actionLabel = QStringLiteral("立即更新"),
                     .dismissible = true,
                     .force = false,
                     .actionUrl = url};
}

std::optional<ServerPopup> NoticeRules::pendingPopup() const {
  if (auto update = versionUpdatePopup()) return update;
  if (state_.popup && (state_.popup->force || !memory_.dismissedIds.contains(state_.popup->id))) {
    return state_.popup;
  }
  return std::nullopt;
}

QList<PopupResource> NoticeRules::pendingResources() const {
  QList<PopupResource> chosen;
  QSet<QString> taken;
  const auto take = [&](PopupResource resource) {
    if (!resource.id.isEmpty()) taken.insert(resource.id);
    chosen.append(std::move(resource));
  };
  const std::optional<ServerPopup> update = versionUpdatePopup();
  if (update && update->type == kForceUpdate) take(toResource(*update, kForcedUpdatePriority));
  for (const PopupResource& resource : state_.resources) {
    if (!resource.id.isEmpty() && taken.contains(resource.id)) continue;
    if (isEligible(resource)) take(resource);
  }
  if (update && update->type == kSoftUpdate && !taken.contains(update->id)) {
    take(toResource(*update, kSoftUpdatePriority));
  }
  if (state_.popup && !taken.contains(state_.popup->id)) {
    const bool dismissed = memory_.dismissedIds.contains(state_.popup->id);
    if (state_.popup->force || !dismissed) take(toResource(*state_.popup, kSessionNoticePriority));
  }
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const PopupResource& a, const PopupResource& b) { return a.priority > b.priority; });
  return chosen;
}

bool NoticeRules::isEligible(const PopupResource& resource) const {
  if (!resource.enabled || !resource.hasRenderableContent()) return false;
  if (resource.kind == kForceUpdate) return true;
  if (resource.force && !resource.dismissible) return true;
  if (!resource.id.isEmpty() && state_.handledIds.contains(resource.id)) return false;
  if (resource.force) return true;
  if (resource.id.isEmpty()) return true;
  if (resource.frequency == QLatin1String("once")) return !memory_.dismissedIds.contains(resource.id);
  if (resource.frequency == QLatin1String("once_per_day")) {
    return !memory_.seenToday.contains(resource.id);
  }
  return true;
}

PopupResource NoticeRules::toResource(const ServerPopup& popup, qint64 priority) {
  PopupResource resource{.id = popup.id,
                         .enabled = true,
                         .priority = priority,
                         .layout = QStringLiteral("dialog"),
                         .title = popup.title,
                         .bodyFormat = QStringLiteral("plain"),
                         .body = popup.content};
  if (popup.type == kForceUpdate) {
    resource.category = QStringLiteral("update");
    resource.badge = QStringLiteral("必须更新");
    resource.dismissible = false;
    resource.force = true;
    resource.frequency = QStringLiteral("every_launch");
    resource.actions = {action(popup.actionLabel, "primary", "download_update", popup.actionUrl, false)};
    resource.kind = kForceUpdate;
  } else if (popup.type == kSoftUpdate) {
    resource.category = QStringLiteral("update");
    resource.badge = QStringLiteral("新版本");
    resource.dismissible = true;
    resource.force = false;
    resource.frequency = QStringLiteral("once");
    resource.actions = {action(QStringLiteral("稍后再说"), "ghost", "dismiss", {}, true),
                        action(popup.actionLabel, "primary", "download_update", popup.actionUrl, true)};
    resource.kind = kSoftUpdate;
  } else {
    resource.category = QStringLiteral("announcement");
    resource.dismissible = popup.dismissible;
    resource.force = popup.force;
    resource.frequency = popup.force ? QStringLiteral("every_launch") : QStringLiteral("once");
    if (popup.dismissible)
      resource.actions.append(action(QStringLiteral("关闭"), "ghost", "dismiss", {}, true));
    resource.actions.append(action(popup.actionLabel, "primary", "dismiss", {}, true));
    resource.kind = QStringLiteral("notice");
  }
  return resource;
}

}  // namespace quorvane::app
