#include "app/services/popup_records.h"

#include <QRegularExpression>
#include <QUrl>
#include <array>

#include "app/services/json_values.h"
#include "base/build_defaults.h"

namespace quorvane::app {
namespace {

const Json kEmptyList = Json::array();
/// The key of this computer's own download among a reply's "download_urls".
const QString kOwnPlatform =
    QString::fromLatin1(kAppPlatform.data(), static_cast<qsizetype>(kAppPlatform.size()));

/// The entries of an object value, in the order the reply has them; none when it is no object.
std::vector<std::pair<std::string, Json>> objectEntries(const Json& object, const char* key) {
  std::vector<std::pair<std::string, Json>> entries;
  const Json* value = jsonField(object, key);
  if (value == nullptr || !value->is_object()) return entries;
  for (const auto& [name, item] : value->items()) entries.emplace_back(name, item);
  return entries;
}

const Json& listEntries(const Json& object, const char* key) {
  const Json* value = jsonField(object, key);
  return value != nullptr && value->is_array() ? *value : kEmptyList;
}

std::array<int, 3> versionSegments(const QString& text) {
  QString version = text.trimmed();
  if (version.startsWith(u'v') || version.startsWith(u'V')) version = version.mid(1).trimmed();
  static const QRegularExpression space(QStringLiteral("\\s"));
  if (const qsizetype at = version.indexOf(space); at >= 0) version.truncate(at);
  for (const QChar cut : {u'+', u'-'}) {
    if (const qsizetype at = version.indexOf(cut); at >= 0) version.truncate(at);
  }
  std::array<int, 3> segments{};
  const QStringList parts = version.split(u'.');
  static const QRegularExpression leadingDigits(QStringLiteral("^\\d+"));
  for (size_t i = 0; i < segments.size() && std::cmp_less(i, parts.size()); ++i) {
    const QRegularExpressionMatch digits = leadingDigits.match(parts[static_cast<qsizetype>(i)].trimmed());
    bool ok = false;
    const int value = digits.hasMatch() ? digits.captured().toInt(&ok) : 0;
    segments[i] = ok ? value : 0;
  }
  return segments;
}

}  // namespace

AppVersionPolicy AppVersionPolicy::fromJson(const Json& object) {
  AppVersionPolicy policy{.minVersion = jsonTrimmed(object, "min_version"),
                          .latestVersion = jsonTrimmed(object, "latest_version"),
                          .downloadUrl = jsonTrimmed(object, "download_url"),
                          .updateNotes = jsonTrimmed(object, "update_notes")};
  for (const auto& [name, value] : objectEntries(object, "download_urls")) {
    const QString key = normalizePlatformKey(QString::fromStdString(name));
    const QString url = value.is_null() ? QString() : jsonValueText(value).trimmed();
    if (!key.isEmpty() && !url.isEmpty()) policy.downloadUrls.insert(key, url);
  }
  return policy;
}

QString AppVersionPolicy::normalizePlatformKey(const QString& key) {
  const QString lower = key.trimmed().toLower();
  if (lower == QLatin1String("win") || lower == QLatin1String("win32")) return QStringLiteral("windows");
  if (lower == QLatin1String("darwin") || lower == QLatin1String("osx")) return QStringLiteral("macos");
  return lower;
}

QString AppVersionPolicy::resolveDownloadUrl() const {
  const QString url = downloadUrls.value(kOwnPlatform).trimmed();
  return url.isEmpty() ? downloadUrl.trimmed() : url;
}

ServerPopup ServerPopup::fromJson(const Json& object) {
  return {.id = jsonText(object, "id"),
          .type = jsonText(object, "type", QStringLiteral("notice")),
          .title = jsonText(object, "title", QStringLiteral("系统通知")),
          .content = jsonText(object, "content"),
          .actionLabel = jsonText(object, "action_label", QStringLiteral("确认")),
          .dismissible = !isJsonFalse(object, "dismissible"),
          .force = isJsonTrue(object, "force"),
          .actionUrl = jsonTrimmed(object, "action_url")};
}

PopupAction PopupAction::fromJson(const Json& object) {
  return {.label = jsonTrimmed(object, "label", QStringLiteral("确认")),
          .style = jsonChoice(object, "style", {"primary", "secondary", "ghost", "danger"}),
          .actionType =
              jsonChoice(object, "action_type",
                         {"dismiss", "open_url", "download_update", "in_app_route", "api_call", "copy_text"}),
          .actionValue = jsonTrimmed(object, "action_value"),
          .closeAfter = !isJsonFalse(object, "close_after")};
}

PopupContentBlock PopupContentBlock::fromJson(const Json& object) {
  PopupContentBlock block{.type = jsonLower(object, "type", QStringLiteral("paragraph")),
                          .text = jsonText(object, "text"),
                          .tone = jsonLower(object, "tone", QStringLiteral("info"))};
  for (const Json& item : listEntries(object, "items")) {
    if (item.is_null()) continue;
    if (QString text = jsonValueText(item).trimmed(); !text.isEmpty()) block.items.append(std::move(text));
  }
  return block;
}

std::optional<PopupResource> PopupResource::fromJson(const Json& object) {
  const std::optional<qint64> priority = jsonInteger(object, "priority");
  if (!priority) return std::nullopt;
  const QString imageUrl = jsonTrimmed(object, "image_url");
  PopupResource resource{
      .id = jsonTrimmed(object, "id"),
      .enabled = !isJsonFalse(object, "enabled"),
      .priority = *priority,
      .category = jsonLower(object, "category", QStringLiteral("announcement")),
      .layout = jsonChoice(object, "layout", {"dialog", "sheet", "banner"}),
      .title = jsonTrimmed(object, "title", QStringLiteral("系统通知")),
      .subtitle = jsonTrimmed(object, "subtitle"),
      .badge = jsonTrimmed(object, "badge"),
      .imageUrl = isSafeHttpUrl(imageUrl) ? imageUrl : QString(),
      .bodyFormat = jsonChoice(object, "body_format", {"plain", "markdown", "blocks"}),
      .body = jsonField(object, "body") != nullptr ? jsonText(object, "body") : jsonText(object, "content"),
      .dismissible = !isJsonFalse(object, "dismissible"),
      .force = isJsonTrue(object, "force"),
      .frequency = jsonChoice(object, "frequency", {"once", "once_per_day", "every_launch"})};
  for (const Json& block : listEntries(object, "blocks")) {
    if (block.is_object()) resource.blocks.append(PopupContentBlock::fromJson(block));
  }
  for (const Json& action : listEntries(object, "actions")) {
    if (!action.is_object()) continue;
    PopupAction parsed = PopupAction::fromJson(action);
    if (!parsed.label.isEmpty()) resource.actions.append(std::move(parsed));
  }
  if (resource.actions.isEmpty()) resource.actions.append(PopupAction{.label = QStringLiteral("我知道了")});
  for (const auto& [name, value] : objectEntries(object, "download_urls")) {
    const QString key = QString::fromStdString(name).trimmed().toLower();
    const QString url = value.is_null() ? QString() : jsonValueText(value).trimmed();
    if (!key.isEmpty() && isSafeHttpUrl(url)) resource.downloadUrls.insert(key, url);
  }
  return resource;
}

std::optional<QList<PopupResource>> PopupResource::listFromJson(const Json& list) {
  QList<PopupResource> resources;
  for (const Json& item : list) {
    if (!item.is_object()) continue;
    std::optional<PopupResource> resource = fromJson(item);
    if (!resource) return std::nullopt;
    resources.append(std::move(*resource));
  }
  return resources;
}

bool PopupResource::isSafeHttpUrl(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  const QUrl url(trimmed, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool PopupResource::hasRenderableContent() const {
  if (title.trimmed().isEmpty()) return false;
  return !body.trimmed().isEmpty() || !blocks.isEmpty() || !subtitle.trimmed().isEmpty() ||
         !actions.isEmpty();
}

QString PopupResource::resolveDownloadUrlFor(const QString& fallback) const {
  const QString own = downloadUrls.value(kOwnPlatform).trimmed();
  if (isSafeHttpUrl(own)) return own;
  return isSafeHttpUrl(fallback) ? fallback.trimmed() : QString();
}

int compareAppVersions(const QString& a, const QString& b) {
  const auto left = versionSegments(a);
  const auto right = versionSegments(b);
  for (size_t i = 0; i < left.size(); ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

QString formatVersionTag(const QString& version) {
  const QString trimmed = version.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(u'v') || trimmed.startsWith(u'V')) return trimmed;
  return u'v' + trimmed;
}

}  // namespace quorvane::app
