/*
 * Trims, splits and lowercases text, checks UTF-8, and converts bytes to and from hex and Base64.
 * The functions share constant tables but no changing state. `trimmed` and `split` return views
 * into the caller's text, which must outlive them; the other conversions return storage of their
 * own.
 */
#include "base/text.h"

#include <algorithm>

namespace quorvane {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";
constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// Length of the well-formed UTF-8 sequence that starts `bytes`, or 0.
size_t utf8SequenceLength(ByteView bytes) {
  // `front` needs at least one byte, which the loop in `isValidUtf8` ensures.
  const uint8_t lead = bytes.front();
  if (lead < 0x80) return 1;
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // Continuation bytes, 0x80 to 0xBF, were given length 2 above and are refused here, as is a
  // sequence cut off by the end of the text.
  if (lead < 0xC0 || lead > 0xF4 || bytes.size() < length) return 0;

  // Keeps the lead byte's payload: the mask is 0x1F for two bytes, 0x0F for three and 0x07 for
  // four.
  uint32_t codePoint = lead & (0x7F >> length);
  for (const uint8_t byte : bytes.subspan(1, length - 1)) {
    if ((byte & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte & 0x3F);
  }
  // Indexed by length, to refuse a character written longer than needed: C0 AF decodes to 0x2F,
  // which is below 0x80.
  constexpr std::array<uint32_t, 5> kSmallestOfLength = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint >= kSmallestOfLength[length] && codePoint <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  // For blank text `substr` would be given npos as its start and throw.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string asciiLowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only ASCII letters change, whatever the locale, so the bytes of longer UTF-8 sequences stay
    // intact.
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  }
  return lower;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    const size_t length = std::min(text.find(separator), text.size());
    if (length > 0) pieces.push_back(text.substr(0, length));
    // The last piece has no separator after it, so length + 1 would pass the end; remove_prefix
    // must not be given more than the size.
    text.remove_prefix(std::min(length + 1, text.size()));
  }
  return pieces;
}

bool isValidUtf8(std::string_view text) {
  for (ByteView rest = asBytes(text); !rest.empty();) {
    const size_t length = utf8SequenceLength(rest);
    if (length == 0) return false;
    rest = rest.subspan(length);
  }
  return true;
}

std::string toHex(ByteView bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const uint8_t byte : bytes) text += {kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

std::string toBase64(ByteView bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  uint32_t bits = 0;
  int bitCount = 0;
  for (const uint8_t byte : bytes) {
    bits = bits << 8 | byte;
    // At most 4 bits are left from the byte before, so each byte yields one or two digits. Older
    // bits stay above and are masked off.
    for (bitCount += 8; bitCount >= 6; bitCount -= 6) text += kBase64Digits[bits >> (bitCount - 6) & 63];
  }
  // Zero bits fill up the last digit: the byte 0x4D gives "T", leaves the bits 01, which become
  // 010000 or "Q", and ends as "TQ==".
  if (bitCount > 0) text += kBase64Digits[bits << (6 - bitCount) & 63];
  while (text.size() % 4 != 0) text += '=';
  return text;
}

std::optional<Bytes> fromBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // A third "=" stays in the text and is refused below, since it is no digit.
  for (int padding = 0; padding < 2 && text.ends_with('='); ++padding) text.remove_suffix(1);

  Bytes bytes;
  bytes.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int bitCount = 0;
  for (const char c : text) {
    const size_t digit = kBase64Digits.find(c);
    if (digit == std::string_view::npos) return std::nullopt;
    bits = bits << 6 | digit;
    // The cast keeps the newest full byte. In "TQ==" the two digits bring 12 bits: the upper 8 are
    // 0x4D, the other 4 are dropped.
    if ((bitCount += 6) >= 8) bytes.push_back(static_cast<uint8_t>(bits >> (bitCount -= 8)));
  }
  return bytes;
}

}  // namespace quorvane
