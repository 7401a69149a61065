#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::service {

using Json = nlohmann::json;

/// Nothing unless `text` is JSON that nests no deeper than any honest document does.
[[nodiscard]] std::optional<Json> parseJson(std::string_view text);
/// Throws a Refusal unless `text` is such a JSON object.
[[nodiscard]] Json parseRequest(std::string_view text);

inline constexpr size_t kMaxFieldBytes = 512;

/// Empty when the key is missing or holds no text. Throws a Refusal when it is too long.
[[nodiscard]] std::string textField(const Json& object, const char* key, size_t maxBytes = kMaxFieldBytes);
/// Zero when the key is missing or holds no integer.
[[nodiscard]] int64_t integerField(const Json& object, const char* key);
/// True only for the JSON value true.
[[nodiscard]] bool flagField(const Json& object, const char* key);

}  // namespace quorvane::service
