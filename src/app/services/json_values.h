#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <optional>

namespace quorvane::app {

using Json = nlohmann::ordered_json;  // Keeps the order in which the service wrote its keys.

/// Reading the account service's JSON as the app does: values are taken as text whatever their
/// type, and flags count only when they are real JSON Booleans. Each reader takes the object and
/// a key, and treats a missing key, a null and a non-object alike as absent.

/// A string as it is; any other value as its JSON text; `fallback` when absent.
[[nodiscard]] QString jsonText(const Json& object, const char* key, const QString& fallback = {});
/// `jsonText`, trimmed; `fallback` when absent.
[[nodiscard]] QString jsonTrimmed(const Json& object, const char* key, const QString& fallback = {});
/// Trimmed and lower-cased; `fallback` when absent.
[[nodiscard]] QString jsonLower(const Json& object, const char* key, const QString& fallback);
/// `jsonLower`, kept only when it is one of `allowed`; else the first of them.
[[nodiscard]] QString jsonChoice(const Json& object, const char* key,
                                 std::initializer_list<const char*> allowed);
[[nodiscard]] bool isJsonTrue(const Json& object, const char* key);
[[nodiscard]] bool isJsonFalse(const Json& object, const char* key);
/// A JSON number with its fraction dropped and held within 64 bits; `fallback` when absent; none for
/// anything else.
[[nodiscard]] std::optional<qint64> jsonInteger(const Json& object, const char* key, qint64 fallback = 0);
/// A count or a size, where only 0 and above mean anything: `jsonInteger`, with a negative number
/// taken as `fallback`.
[[nodiscard]] std::optional<qint64> jsonCount(const Json& object, const char* key, qint64 fallback = 0);
/// The value when it is present and not null.
[[nodiscard]] const Json* jsonField(const Json& object, const char* key);
/// A value on its own, as `jsonText` takes it.
[[nodiscard]] QString jsonValueText(const Json& value);

/// A reply body as an object: blank gives an empty object; malformed UTF-8, text that is not JSON
/// or JSON that is not an object give none.
[[nodiscard]] std::optional<Json> parseReplyObject(const QByteArray& body);

}  // namespace quorvane::app
