/*
 * Rewrites a stream by cutting it at each three-byte start code, trimming and filtering the units
 * between, and joining the rest with `kStartCode`; bytes before the first start code are dropped.
 */
#include "platform/linux/codec/annex_b.h"

namespace quorvane::platform {
namespace {

constexpr std::string_view kShortStartCode{"\0\0\1", 3};
constexpr size_t kRoomForStartCodes = 128;

bool isSei(uint8_t header, VideoFormat format) {
  constexpr int kH264Sei = 6;
  constexpr int kHevcPrefixSei = 39;
  // HEVC keeps the type above the lowest bit: 0x4E >> 1 is 39.
  return format == VideoFormat::H264 ? (header & 0x1F) == kH264Sei : (header >> 1 & 0x3F) == kHevcPrefixSei;
}

}  // namespace

Bytes normalizeAnnexB(ByteView stream, VideoFormat format) {
  Bytes result;
  result.reserve(stream.size() + kRoomForStartCodes);
  const std::string_view text = asText(stream);
  for (size_t code = text.find(kShortStartCode); code != std::string_view::npos;) {
    const size_t begin = code + kShortStartCode.size();
    code = text.find(kShortStartCode, begin);
    // After the last start code `code` is npos, and the overlong count makes substr run to the
    // end.
    ByteView unit = asBytes(text.substr(begin, code - begin));
    // No unit ends in a zero: that one belongs to the next start code.
    while (!unit.empty() && unit.back() == 0) unit = unit.first(unit.size() - 1);
    if (unit.empty() || isSei(unit.front(), format)) continue;
    result.insert(result.end(), kStartCode.begin(), kStartCode.end());
    result.insert(result.end(), unit.begin(), unit.end());
  }
  return result;
}

}  // namespace quorvane::platform
