#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>

// Readers for documents from the service, in which a key that is missing or of another type counts
// as absent. They never throw.

namespace quorvane::host {

/// Null when `object` is no object or lacks the key.
[[nodiscard]] inline const nlohmann::json& field(const nlohmann::json& object, const char* key) {
  static const nlohmann::json kAbsent;
  const auto found = object.find(key);
  return found != object.end() ? *found : kAbsent;
}

[[nodiscard]] inline std::string textOr(const nlohmann::json& value, std::string_view fallback) {
  return value.is_string() ? value.get<std::string>() : std::string(fallback);
}

[[nodiscard]] inline bool booleanOr(const nlohmann::json& value, bool fallback) {
  return value.is_boolean() ? value.get<bool>() : fallback;
}

/// The number brought into `low`..`high`. An integral `T` does not take a fraction.
template <typename T>
[[nodiscard]] T clampedOr(const nlohmann::json& value, T fallback, T low = std::numeric_limits<T>::lowest(),
                          T high = std::numeric_limits<T>::max()) {
  if (!value.is_number()) return fallback;
  const auto number = value.get<double>();
  if (std::is_integral_v<T> && number != std::trunc(number)) return fallback;
  return static_cast<T>(std::clamp<double>(number, low, high));
}

}  // namespace quorvane::host
