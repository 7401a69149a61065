#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/services/popup_records.h"

namespace quorvane::app {

/// What the account's notices were last time, as the app keeps it across runs.
struct NoticeMemory {
  QStringList dismissedIds;
  QString dismissedUpdateVersion;
  QSet<QString> seenToday;  ///< Ids of notices already shown on this local date.
};

/// The notices the service sent and what this run has done with them.
struct NoticeState {
  QString appVersion;
  std::optional<ServerPopup> popup;
  QList<PopupResource> resources;
  std::optional<AppVersionPolicy> policy;
  QSet<QString> handledIds;
  QString softUpdateHandledVersion;
};

/// Which notices to show now, and in what order. Pure: it is told what was shown before.
class NoticeRules {
 public:
  static constexpr qint64 kForcedUpdatePriority = 10000;
  static constexpr qint64 kSoftUpdatePriority = 500;
  static constexpr qint64 kSessionNoticePriority = 40;

  NoticeRules(const NoticeState& state, const NoticeMemory& memory) : state_(state), memory_(memory) {}

  /// The forced or the soft update notice that the version policy calls for, if any.
  [[nodiscard]] std::optional<ServerPopup> versionUpdatePopup() const;
  [[nodiscard]] std::optional<ServerPopup> pendingPopup() const;
  /// Highest priority first; equal priorities in the order they were added.
  [[nodiscard]] QList<PopupResource> pendingResources() const;
  [[nodiscard]] bool isEligible(const PopupResource& resource) const;

  [[nodiscard]] static PopupResource toResource(const ServerPopup& popup, qint64 priority);

 private:
  const NoticeState& state_;
  const NoticeMemory& memory_;
};

}  // namespace quorvane::app
