#include "service/accounts/forms.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "service/common/refusal.h"

namespace quorvane::service {
namespace {

// Counted as the app counts it, in UTF-16 units; the app sets no upper bound.
constexpr size_t kMinPhoneLength = 7;
constexpr size_t kMaxNicknameLength = 24;
constexpr size_t kDeviceCodeLength = 9;

/// The code points of `utf8`, which the JSON reader has already checked.
std::vector<char32_t> codePoints(std::string_view utf8) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      point = point << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    }
    points.push_back(point);
    i += length;
  }
  return points;
}

/// Control characters, and the invisible marks that reorder or hide text around them.
bool isControl(char32_t point) {
  constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x00, 0x1F},     {0x7F, 0x9F},     {0xAD, 0xAD},     {0x061C, 0x061C}, {0x180E, 0x180E},
      {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
  };
  return std::ranges::any_of(kRanges,
                             [point](auto range) { return point >= range.first && point <= range.second; });
}

/// What the sign-in screen takes out of a phone number before it sends it.
bool isBlank(char32_t point) {
  constexpr char32_t kBlanks[] = {0x20, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  return (point >= 0x09 && point <= 0x0D) || (point >= 0x2000 && point <= 0x200A) ||
         std::ranges::find(kBlanks, point) != std::end(kBlanks);
}

}  // namespace

void requirePhone(std::string_view phone) {
  const std::vector<char32_t> points = codePoints(phone);
  const bool typedAsAsked = std::ranges::none_of(
      points, [](char32_t point) { return point == '-' || isBlank(point) || isControl(point); });
  const size_t length =
      points.size() + std::ranges::count_if(points, [](char32_t point) { return point > 0xFFFF; });
  if (!typedAsAsked || length < kMinPhoneLength) {
    throw Refusal(Status::BadRequest, "请输入有效的手机号");
  }
}

void requireNickname(std::string_view nickname) {
  const std::vector<char32_t> points = codePoints(nickname);
  if (points.empty() || points.size() > kMaxNicknameLength) {
    throw Refusal(Status::BadRequest, "昵称长度需在 1 到 24 个字符之间");
  }
  if (std::ranges::any_of(points, isControl)) throw Refusal(Status::BadRequest, "昵称包含不支持的字符");
}

void requireDeviceCode(std::string_view deviceId) {
  if (deviceId.empty()) throw Refusal(Status::BadRequest, "缺少设备码");
  if (deviceId.size() != kDeviceCodeLength ||
      !std::ranges::all_of(deviceId, [](char c) { return c >= '0' && c <= '9'; })) {
    throw Refusal(Status::BadRequest, "请输入 9 位远程设备代码");
  }
}

}  // namespace quorvane::service
