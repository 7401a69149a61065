/*
 * Converts between the JSON library's values and Qt's variants, in both directions. Lists and maps
 * are handled by recursion, so nested data is rebuilt item by item as a separate copy. A kind
 * without a counterpart becomes an invalid variant in one direction and a JSON null in the other,
 * rather than an error.
 */
#include "engine/json_variant.h"

#include <QVariantList>
#include <algorithm>
#include <limits>

namespace quorvane::engine {

QVariant toVariant(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return value.get<bool>();
    // The JSON parser uses this kind for negative numbers and the unsigned one for the rest, so a
    // parsed count such as 5 takes the next case.
    case nlohmann::json::value_t::number_integer:
      return QVariant::fromValue<qint64>(value.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      // Held at the largest rather than wrapped to a negative count.
      return QVariant::fromValue<qint64>(
          static_cast<qint64>(std::min<uint64_t>(value.get<uint64_t>(), std::numeric_limits<qint64>::max())));
    case nlohmann::json::value_t::number_float:
      return value.get<double>();
    case nlohmann::json::value_t::string:
      return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::array: {
      QVariantList items;
      for (const auto& item : value) items.append(toVariant(item));
      return items;
    }
    case nlohmann::json::value_t::object:
      return toVariantMap(value);
    // Null ends here as an invalid variant, which toJson turns back into null.
    default:
      return {};
  }
}

QVariantMap toVariantMap(const nlohmann::json& object) {
  QVariantMap map;
  // Anything but an object gives an empty map, so a caller cannot tell it from `{}`.
  if (!object.is_object()) return map;
  for (const auto& [key, item] : object.items()) map.insert(QString::fromStdString(key), toVariant(item));
  return map;
}

nlohmann::json toJson(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    // The narrower types need their own cases: without them they would fall to the default and
    // become null.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
      return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble();
    case QMetaType::QString:
      return value.toString().toStdString();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      nlohmann::json items = nlohmann::json::array();
      for (const QVariant& item : value.toList()) items.push_back(toJson(item));
      return items;
    }
    case QMetaType::QVariantMap: {
      nlohmann::json object = nlohmann::json::object();
      const QVariantMap map = value.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) object[it.key().toStdString()] = toJson(it.value());
      return object;
    }
    default:
      return nullptr;
  }
}

}  // namespace quorvane::engine
