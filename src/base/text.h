#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace quorvane {

/// The pieces written one after another, as a stream would write them.
[[nodiscard]] std::string concat(const auto&... pieces) {
  std::ostringstream out;
  out << std::boolalpha;
  (out << ... << pieces);
  return std::move(out).str();
}

/// The number that is the whole of `text`, if `T` can hold it.
template <std::integral T>
[[nodiscard]] std::optional<T> parseInteger(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

[[nodiscard]] std::string_view trimmed(std::string_view text);
[[nodiscard]] std::string asciiLowercase(std::string_view text);
/// The non-empty pieces between separators.
[[nodiscard]] std::vector<std::string_view> split(std::string_view text, char separator);
[[nodiscard]] bool isValidUtf8(std::string_view text);

[[nodiscard]] std::string toHex(ByteView bytes);
/// Standard alphabet, with padding.
[[nodiscard]] std::string toBase64(ByteView bytes);
[[nodiscard]] std::optional<Bytes> fromBase64(std::string_view text);

}  // namespace quorvane
