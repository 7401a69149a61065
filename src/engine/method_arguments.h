#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <optional>

namespace quorvane::engine {

/// Reads the keys of a method call's arguments. A value of the wrong kind counts as missing, and so
/// does every key when the arguments are not a map.
class MethodArguments {
 public:
  explicit MethodArguments(const QVariant& arguments);

  [[nodiscard]] bool isMap() const { return isMap_; }
  [[nodiscard]] const QVariantMap& all() const { return map_; }

  [[nodiscard]] std::optional<QString> text(const QString& key) const;
  /// Any number, or a Boolean as 1 or 0; a fraction is cut towards zero.
  [[nodiscard]] std::optional<int64_t> number(const QString& key) const;
  [[nodiscard]] std::optional<bool> boolean(const QString& key) const;
  /// A Boolean, or a number that is true when it is not 0.
  [[nodiscard]] std::optional<bool> flag(const QString& key) const;
  [[nodiscard]] std::optional<QVariantMap> map(const QString& key) const;
  /// Only when every item is a text.
  [[nodiscard]] std::optional<QStringList> texts(const QString& key) const;

 private:
  bool isMap_ = false;
  QVariantMap map_;
};

[[nodiscard]] constexpr int64_t clamped(int64_t value, int64_t low, int64_t high) {
  return value < low ? low : (value > high ? high : value);
}

/// The value modulo 65536, so -1 gives 65535.
[[nodiscard]] constexpr uint16_t low16(int64_t value) {
  return static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu);
}

}  // namespace quorvane::engine
