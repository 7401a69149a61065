#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace quorvane::app::json_values {

/// Reading one key of a JSON object by the rules of the app's files and replies: an absent key or
/// null gives the default; a number accepts integers and reals and truncates toward zero. Works
/// for `nlohmann::json` and `nlohmann::ordered_json`.
template <typename Json>
[[nodiscard]] const Json* find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

/// The text form of whatever the value holds.
template <typename Json>
[[nodiscard]] QString textOf(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.template get_ref<const std::string&>());
  return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

template <typename Json>
[[nodiscard]] QString text(const Json& object, std::string_view key, const QString& fallback = {}) {
  const Json* value = find(object, key);
  return value == nullptr ? fallback : textOf(*value);
}

template <typename Json>
[[nodiscard]] bool isTrue(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  return value != nullptr && value->is_boolean() && value->template get<bool>();
}

template <typename Json>
[[nodiscard]] bool isFalse(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  return value != nullptr && value->is_boolean() && !value->template get<bool>();
}

/// The number as a double; nothing when the key holds something other than a number.
template <typename Json>
[[nodiscard]] std::optional<double> real(const Json& object, std::string_view key, double fallback) {
  const Json* value = find(object, key);
  if (value == nullptr) return fallback;
  if (!value->is_number()) return std::nullopt;
  return value->template get<double>();
}

/// The number truncated toward zero and held within the range of `Int`; nothing when the key holds
/// something other than a number.
template <typename Int, typename Json>
[[nodiscard]] std::optional<Int> integer(const Json& object, std::string_view key, Int fallback) {
  static_assert(std::is_signed_v<Int>);
  const Json* value = find(object, key);
  if (value == nullptr) return fallback;
  if (value->is_number_integer()) {
    if (value->is_number_unsigned()) {
      const auto number = value->template get<uint64_t>();
      return static_cast<Int>(std::min<uint64_t>(number, uint64_t(std::numeric_limits<Int>::max())));
    }
    const auto number = value->template get<int64_t>();
    return static_cast<Int>(
        std::clamp<int64_t>(number, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
  }
  if (!value->is_number_float()) return std::nullopt;
  const double number = std::trunc(value->template get<double>());
  if (std::isnan(number)) return Int{0};
  // The bounds as doubles are powers of two, exact, where the largest value itself may not be: for a
  // 64-bit `Int` it rounds up to 2^63, which no longer converts.
  constexpr double kLowest = double(std::numeric_limits<Int>::min());
  constexpr double kBeyondHighest = -kLowest;
  if (number >= kBeyondHighest) return std::numeric_limits<Int>::max();
  if (number <= kLowest) return std::numeric_limits<Int>::min();
  return static_cast<Int>(number);
}

}  // namespace quorvane::app::json_values
