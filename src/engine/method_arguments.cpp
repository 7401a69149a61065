/*
 * Looks up a method call's arguments by key and checks each value's stored type before reading it,
 * because Qt's own conversions would turn the text "12" into a number or a missing key into 0. The
 * constructor settles once whether there is a map; the getters then read from that copy. Numbers
 * are brought into the signed 64-bit range instead of wrapping.
 */
#include "engine/method_arguments.h"

#include <cmath>
#include <limits>

namespace quorvane::engine {
namespace {

bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    // Lets number() and flag() accept a Boolean; number() then gives it a case of its own.
    case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

int64_t truncatedToInt64(double value) {
  if (std::isnan(value)) return 0;
  // As a double this rounds up to 2^63, one past the largest int64_t. Comparing with `>=`
  // therefore catches every value too large for the cast below, which would be undefined.
  constexpr double kHigh = 9223372036854775807.0;
  if (value >= kHigh) return std::numeric_limits<int64_t>::max();
  if (value <= -kHigh) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::trunc(value));
}

}  // namespace

// `isMap_` is declared before `map_`, so it is already set when `map_` is initialised from it.
MethodArguments::MethodArguments(const QVariant& arguments)
    : isMap_(arguments.typeId() == QMetaType::QVariantMap),
      map_(isMap_ ? arguments.toMap() : QVariantMap()) {}

std::optional<QString> MethodArguments::text(const QString& key) const {
  const QVariant value = map_.value(key);
  // A missing key yields an invalid variant, which fails this test as a value of the wrong type
  // does.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

std::optional<int64_t> MethodArguments::number(const QString& key) const {
  const QVariant value = map_.value(key);
  if (!isNumber(value)) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return truncatedToInt64(value.toDouble());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      // Held at the largest int64_t: 2^63 would otherwise come out negative.
      return static_cast<int64_t>(
          std::min<qulonglong>(value.toULongLong(), std::numeric_limits<int64_t>::max()));
    case QMetaType::Bool:
      return value.toBool() ? 1 : 0;
    default:
      return value.toLongLong();
  }
}

std::optional<bool> MethodArguments::boolean(const QString& key) const {
  const QVariant value = map_.value(key);
  if (value.typeId() != QMetaType::Bool) return std::nullopt;
  return value.toBool();
}

std::optional<bool> MethodArguments::flag(const QString& key) const {
  // A given false is returned here too, since the test is on the optional and not on its value.
  if (const auto given = boolean(key)) return given;
  // The fraction is cut before the comparison, so 0.5 counts as false and 1.5 as true.
  if (const auto given = number(key)) return *given != 0;
  return std::nullopt;
}

std::optional<QVariantMap> MethodArguments::map(const QString& key) const {
  const QVariant value = map_.value(key);
  if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return value.toMap();
}

std::optional<QStringList> MethodArguments::texts(const QString& key) const {
  const QVariant value = map_.value(key);
  if (value.typeId() == QMetaType::QStringList) return value.toStringList();
  if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
  QStringList items;
  for (const QVariant& item : value.toList()) {
    // One item of another type rejects the whole list instead of being skipped. An empty list
    // passes and gives an empty result, not a missing one.
    if (item.typeId() != QMetaType::QString) return std::nullopt;
    items.append(item.toString());
  }
  return items;
}

}  // namespace quorvane::engine
