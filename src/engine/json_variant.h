#pragma once

#include <nlohmann/json.hpp>

#include <QVariant>
#include <QVariantMap>

namespace quorvane::engine {

/// Numbers stay integers where JSON has them as integers.
[[nodiscard]] QVariant toVariant(const nlohmann::json& value);
[[nodiscard]] QVariantMap toVariantMap(const nlohmann::json& object);
/// Only what JSON can hold: other values become null.
[[nodiscard]] nlohmann::json toJson(const QVariant& value);

}  // namespace quorvane::engine
