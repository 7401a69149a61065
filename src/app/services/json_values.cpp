#include "app/services/json_values.h"

#include <QStringDecoder>

#include "app/models/json_values.h"

namespace quorvane::app {

const Json* jsonField(const Json& object, const char* key) {
  return json_values::find(object, key);
}

QString jsonValueText(const Json& value) {
  return json_values::textOf(value);
}

QString jsonText(const Json& object, const char* key, const QString& fallback) {
  return json_values::text(object, key, fallback);
}

QString jsonTrimmed(const Json& object, const char* key, const QString& fallback) {
  const Json* value = jsonField(object, key);
  return value == nullptr ? fallback : jsonValueText(*value).trimmed();
}

QString jsonLower(const Json& object, const char* key, const QString& fallback) {
  return jsonTrimmed(object, key, fallback).toLower();
}

QString jsonChoice(const Json& object, const char* key, std::initializer_list<const char*> allowed) {
  const QString chosen = jsonLower(object, key, {});
  for (const char* option : allowed) {
    if (chosen == QLatin1String(option)) return chosen;
  }
  return QLatin1String(*allowed.begin());
}

bool isJsonTrue(const Json& object, const char* key) {
  return json_values::isTrue(object, key);
}

bool isJsonFalse(const Json& object, const char* key) {
  return json_values::isFalse(object, key);
}

std::optional<qint64> jsonInteger(const Json& object, const char* key, qint64 fallback) {
  return json_values::integer<qint64>(object, key, fallback);
}

std::optional<qint64> jsonCount(const Json& object, const char* key, qint64 fallback) {
  const std::optional<qint64> number = jsonInteger(object, key, fallback);
  if (number && *number < 0) return fallback;
  return number;
}

std::optional<Json> parseReplyObject(const QByteArray& body) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(body);
  if (utf8.hasError()) return std::nullopt;
  if (text.trimmed().isEmpty()) return Json::object();
  Json document = Json::parse(body.begin(), body.end(), nullptr, false);
  if (!document.is_object()) return std::nullopt;
  return document;
}

}  // namespace quorvane::app
