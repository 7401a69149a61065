#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/services/json_values.h"

namespace quorvane::app {

/// Which versions the service still accepts, and where the newest is.
struct AppVersionPolicy {
  QString minVersion;
  QString latestVersion;
  QString downloadUrl;
  QMap<QString, QString> downloadUrls;  ///< Platform key, normalised, to address.
  QString updateNotes;

  [[nodiscard]] static AppVersionPolicy fromJson(const Json& object);
  [[nodiscard]] static QString normalizePlatformKey(const QString& key);
  /// This platform's download address, else the general one; not checked for safety.
  [[nodiscard]] QString resolveDownloadUrl() const;
};

/// The single notice of a session reply, and the form of the app's own update notice.
struct ServerPopup {
  QString id;
  QString type = QStringLiteral("notice");
  QString title = QStringLiteral("系统通知");
  QString content;
  QString actionLabel = QStringLiteral("确认");
  bool dismissible = true;
  bool force = false;
  QString actionUrl;

  [[nodiscard]] static ServerPopup fromJson(const Json& object);
};

struct PopupAction {
  QString label = QStringLiteral("确认");
  QString style = QStringLiteral("primary");  ///< primary, secondary, ghost, danger
  QString actionType =
      QStringLiteral("dismiss");  ///< open_url, download_update, in_app_route, api_call, copy_text, dismiss
  QString actionValue;
  bool closeAfter = true;

  [[nodiscard]] static PopupAction fromJson(const Json& object);
};

struct PopupContentBlock {
  QString type = QStringLiteral("paragraph");
  QString text;
  QStringList items;
  QString tone = QStringLiteral("info");

  [[nodiscard]] static PopupContentBlock fromJson(const Json& object);
};

/// One notice as the notice dialogs show it.
struct PopupResource {
  QString id;
  bool enabled = true;
  qint64 priority = 0;
  QString category = QStringLiteral("announcement");
  QString layout = QStringLiteral("dialog");
  QString title = QStringLiteral("系统通知");
  QString subtitle;
  QString badge;
  QString imageUrl;
  QString bodyFormat = QStringLiteral("plain");
  QString body;
  QList<PopupContentBlock> blocks;
  bool dismissible = true;
  bool force = false;
  QString frequency = QStringLiteral("once");  ///< once, once_per_day, every_launch
  QList<PopupAction> actions;
  QMap<QString, QString> downloadUrls;
  QString kind;  ///< Empty from the service; force_update, soft_update or notice when made here.

  /// None when "priority" is there but no number.
  [[nodiscard]] static std::optional<PopupResource> fromJson(const Json& object);
  /// The notices of a "popups" list (objects only); none when one of them is unusable.
  [[nodiscard]] static std::optional<QList<PopupResource>> listFromJson(const Json& list);
  [[nodiscard]] static bool isSafeHttpUrl(const QString& text);
  [[nodiscard]] bool hasRenderableContent() const;
  [[nodiscard]] QString resolveDownloadUrlFor(const QString& fallback) const;
};

/// -1, 0 or 1, comparing the first three numeric parts; "v", build and pre-release tails ignored.
[[nodiscard]] int compareAppVersions(const QString& a, const QString& b);
/// The version with a leading "v".
[[nodiscard]] QString formatVersionTag(const QString& version);

}  // namespace quorvane::app
