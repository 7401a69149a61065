#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvane {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using ByteSpan = std::span<uint8_t>;

[[nodiscard]] inline ByteView asBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

[[nodiscard]] inline std::string_view asText(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

[[nodiscard]] inline Bytes toBytes(ByteView bytes) {
  return {bytes.begin(), bytes.end()};
}

[[nodiscard]] inline Bytes joined(ByteView head, ByteView tail) {
  Bytes bytes(head.size() + tail.size());
  std::copy(tail.begin(), tail.end(), std::copy(head.begin(), head.end(), bytes.begin()));
  return bytes;
}

/// Reads big-endian fields in order. Past the end it gives zeros and `ok()` turns false, so a parser
/// reads a whole record and checks once.
class ByteReader {
 public:
  explicit constexpr ByteReader(ByteView bytes) : rest_(bytes) {}

  constexpr uint8_t u8() { return read<uint8_t>(); }
  constexpr uint16_t u16() { return read<uint16_t>(); }
  constexpr uint32_t u32() { return read<uint32_t>(); }
  constexpr uint64_t u64() { return read<uint64_t>(); }
  constexpr int16_t i16() { return static_cast<int16_t>(u16()); }
  constexpr int32_t i32() { return static_cast<int32_t>(u32()); }

  /// The next `count` bytes, or none of them.
  constexpr ByteView take(size_t count) {
    if (count > rest_.size()) {
      ok_ = false;
      rest_ = {};
      return {};
    }
    const ByteView taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }

  /// `record`, unless reading it ran past the end.
  template <typename Record>
  [[nodiscard]] constexpr std::optional<Record> ifWhole(Record record) const {
    return ok_ ? std::optional(std::move(record)) : std::nullopt;
  }

  [[nodiscard]] constexpr ByteView rest() const { return rest_; }
  [[nodiscard]] constexpr size_t remaining() const { return rest_.size(); }
  [[nodiscard]] constexpr bool ok() const { return ok_; }

 private:
  template <std::unsigned_integral T>
  constexpr T read() {
    T value = 0;
    for (const uint8_t byte : take(sizeof(T))) value = static_cast<T>(value << 8 | byte);
    return value;
  }

  ByteView rest_;
  bool ok_ = true;
};

/// Writes big-endian fields in order into a buffer that the caller has sized for them.
class ByteWriter {
 public:
  explicit constexpr ByteWriter(ByteSpan buffer) : rest_(buffer) {}

  constexpr ByteWriter& u8(uint8_t value) { return write(value); }
  constexpr ByteWriter& u16(uint16_t value) { return write(value); }
  constexpr ByteWriter& u32(uint32_t value) { return write(value); }
  constexpr ByteWriter& u64(uint64_t value) { return write(value); }
  constexpr ByteWriter& i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }
  constexpr ByteWriter& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }

  constexpr ByteWriter& bytes(ByteView bytes) {
    std::copy(bytes.begin(), bytes.end(), claim(bytes.size()).begin());
    return *this;
  }

 private:
  constexpr ByteSpan claim(size_t count) {
    assert(count <= rest_.size());
    const ByteSpan claimed = rest_.first(count);
    rest_ = rest_.subspan(count);
    return claimed;
  }

  template <std::unsigned_integral T>
  constexpr ByteWriter& write(T value) {
    size_t shift = 8 * sizeof(T);
    for (uint8_t& byte : claim(sizeof(T))) byte = static_cast<uint8_t>(value >> (shift -= 8));
    return *this;
  }

  ByteSpan rest_;
};

}  // namespace quorvane
