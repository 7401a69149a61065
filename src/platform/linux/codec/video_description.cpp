/*
 * Checks H.264 and HEVC parameter sets and reads from the SPS the size and bit depth of the
 * pictures. The public functions test the NAL unit types first; a measuring function then walks
 * the SPS through a BitReader, and its result ends up in the description beside the sets. SPS
 * fields carry no markers, so those before the last one needed must be read or skipped in order,
 * even when their values go unused. A refusal is BadParameters without a description.
 */
#include <optional>

#include "platform/video_decompression.h"

namespace quorvane::platform {
namespace {

/// Reads the bits of a NAL unit's payload, emulation-prevention bytes removed. Reading past the end
/// marks the reader as failed instead of inventing bits.
class BitReader {
 public:
  explicit BitReader(ByteView unit, size_t headerBytes) {
    int zeros = 0;
    for (size_t i = headerBytes; i < unit.size(); ++i) {
      // A 3 after two zero bytes is padding: 00 00 03 01 is stored as 00 00 01. The count
      // restarts, so the zeros before it don't count towards the next one.
      if (zeros >= 2 && unit[i] == 3) {
        zeros = 0;
        continue;
      }
      zeros = unit[i] == 0 ? zeros + 1 : 0;
      bytes_.push_back(unit[i]);
    }
  }

  uint32_t bits(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 1 | bit();
    return value;
  }
  bool flag() { return bit() != 0; }
  void skip(int count) {
    for (int i = 0; i < count; ++i) bit();
  }
  /// Exp-Golomb, unsigned; values past 32 bits fail.
  uint32_t ue() {
    int zeros = 0;
    while (!failed_ && bit() == 0) {
      // Thirty-one leading zeros are the most whose value fits in 32 bits. The limit also ends the
      // loop on a long run of zeros.
      if (++zeros > 31) failed_ = true;
    }
    if (failed_) return 0;
    // The bits 00101 have two leading zeros, then a 1, then 01, which gives 4 - 1 + 1 = 4.
    return (1u << zeros) - 1 + bits(zeros);
  }
  int32_t se() {
    const uint32_t code = ue();
    // Odd codes are positive and even ones negative or zero: 1, 2, 3, 4 become 1, -1, 2, -2.
    return code & 1 ? static_cast<int32_t>((code + 1) / 2) : -static_cast<int32_t>(code / 2);
  }
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  uint32_t bit() {
    if (position_ >= bytes_.size() * 8) {
      failed_ = true;
      return 0;
    }
    // Bits come from the most significant end, so position 0 is shifted down by 7.
    const uint32_t value = bytes_[position_ / 8] >> (7 - position_ % 8) & 1;
    ++position_;
    return value;
  }

  Bytes bytes_;
  size_t position_ = 0;
  // Nothing clears this, so callers can read many fields and check once before they use the
  // results.
  bool failed_ = false;
};

constexpr uint32_t kLargestSide = 16384;

struct Measured {
  Size size;
  int bitDepth = 8;
};

void skipScalingList(BitReader& reader, int size) {
  int last = 8;
  int next = 8;
  for (int j = 0; j < size && !reader.failed(); ++j) {
    // Once next is zero, the rest of the list repeats the last value and has no more deltas in the
    // stream. Reading on would eat the fields that follow.
    if (next != 0) next = (last + reader.se() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

// Tells which profiles carry chroma format, bit depths and scaling lists in the SPS. For the rest
// those fields are absent, and the defaults of 4:2:0 and 8 bits stand.
bool hasChromaDetails(uint32_t profile) {
  switch (profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
      return true;
    default:
      return false;
  }
}

std::optional<Measured> measureH264(ByteView sps) {
  BitReader reader(sps, 1);
  const uint32_t profile = reader.bits(8);
  reader.skip(16);  // constraint flags, level
  if (reader.ue() > 31) return std::nullopt;
  uint32_t chroma = 1;
  Measured measured;
  if (hasChromaDetails(profile)) {
    chroma = reader.ue();
    if (chroma > 3) return std::nullopt;
    if (chroma == 3) reader.skip(1);
    measured.bitDepth = static_cast<int>(reader.ue()) + 8;
    reader.ue();     // chroma depth
    reader.skip(1);  // lossless bypass
    if (reader.flag()) {
      // The first six lists are 4x4 and the others 8x8; 4:4:4 has four more of the latter.
      for (int i = 0; i < (chroma == 3 ? 12 : 8); ++i) {
        if (reader.flag()) skipScalingList(reader, i < 6 ? 16 : 64);
      }
    }
  }
  reader.ue();  // log2 of the largest frame number
  const uint32_t orderType = reader.ue();
  if (orderType == 0) {
    reader.ue();
  } else if (orderType == 1) {
    reader.skip(1);
    reader.se();
    reader.se();
    const uint32_t cycle = reader.ue();
    // Bounds the loop below, whose length comes from the stream.
    if (cycle > 255) return std::nullopt;
    for (uint32_t i = 0; i < cycle; ++i) reader.se();
  } else if (orderType > 2) {
    return std::nullopt;
  }
  reader.ue();     // reference frames
  reader.skip(1);  // gaps allowed
  const uint32_t widthInBlocks = reader.ue() + 1;
  const uint32_t heightInUnits = reader.ue() + 1;
  const bool framesOnly = reader.flag();
  if (!framesOnly) reader.skip(1);
  reader.skip(1);  // direct 8x8 inference
  uint32_t crop[4] = {};
  if (reader.flag()) {
    for (uint32_t& side : crop) side = reader.ue();
  }
  // Field-coded streams count their height in pairs of block rows.
  const uint32_t unitRows = framesOnly ? 16 : 32;
  // The limits are checked before the multiplications: 1024 block columns, and 1024 or 512 height
  // units.
  if (reader.failed() || widthInBlocks > kLargestSide / 16 || heightInUnits > kLargestSide / unitRows)
    return std::nullopt;
  // Cropping is counted in chroma samples, and in pairs of rows for field coding. A 1080p stream
  // in 4:2:0 frames has 68 block rows, 1088 lines, and a bottom crop of 4 units of 2 leaves 1080.
  const uint32_t unitX = chroma == 1 || chroma == 2 ? 2 : 1;
  const uint32_t unitY = (chroma == 1 ? 2 : 1) * (framesOnly ? 1 : 2);
  const int64_t width = int64_t{widthInBlocks} * 16 - int64_t{unitX} * (crop[0] + crop[1]);
  const int64_t height =
      int64_t{heightInUnits} * 16 * (framesOnly ? 1 : 2) - int64_t{unitY} * (crop[2] + crop[3]);
  if (width <= 0 || height <= 0) return std::nullopt;
  measured.size = {static_cast<int>(width), static_cast<int>(height)};
  return measured;
}

void skipProfileTierLevel(BitReader& reader, uint32_t subLayers) {
  reader.skip(2 + 1 + 5 + 32 + 48 + 8);  // general profile, compatibility, constraints, level
  bool profilePresent[8] = {};
  bool levelPresent[8] = {};
  for (uint32_t i = 0; i < subLayers; ++i) {
    profilePresent[i] = reader.flag();
    levelPresent[i] = reader.flag();
  }
  // The flags are padded to eight pairs when there are any sub-layers: two sub-layers use 4 bits,
  // and 12 more are skipped.
  if (subLayers > 0) reader.skip(2 * static_cast<int>(8 - subLayers));
  // A second loop, because the flags of all sub-layers come before the first one's details.
  for (uint32_t i = 0; i < subLayers; ++i) {
    if (profilePresent[i]) reader.skip(88);
    if (levelPresent[i]) reader.skip(8);
  }
}

std::optional<Measured> measureHevc(ByteView sps) {
  BitReader reader(sps, 2);
  reader.skip(4);  // parameter set id of the VPS
  const uint32_t subLayers = reader.bits(3);
  // Keeps the indices within the eight-entry arrays of skipProfileTierLevel.
  if (subLayers > 6) return std::nullopt;
  reader.skip(1);
  skipProfileTierLevel(reader, subLayers);
  if (reader.ue() > 15) return std::nullopt;
  const uint32_t chroma = reader.ue();
  if (chroma > 3) return std::nullopt;
  if (chroma == 3) reader.skip(1);
  // Unlike H.264, the size is given in luma samples, not blocks, but the window offsets below are
  // still in chroma units.
  const uint32_t width = reader.ue();
  const uint32_t height = reader.ue();
  uint32_t window[4] = {};
  if (reader.flag()) {
    for (uint32_t& side : window) side = reader.ue();
  }
  const uint32_t depth = reader.ue() + 8;
  if (reader.failed() || width > kLargestSide || height > kLargestSide || depth > 16) return std::nullopt;
  const uint32_t unitX = chroma == 1 || chroma == 2 ? 2 : 1;
  const uint32_t unitY = chroma == 1 ? 2 : 1;
  const int64_t shownWidth = int64_t{width} - int64_t{unitX} * (window[0] + window[1]);
  const int64_t shownHeight = int64_t{height} - int64_t{unitY} * (window[2] + window[3]);
  if (shownWidth <= 0 || shownHeight <= 0) return std::nullopt;
  return Measured{{static_cast<int>(shownWidth), static_cast<int>(shownHeight)}, static_cast<int>(depth)};
}

Described describe(StreamCodec codec, std::vector<ByteView> sets, const std::optional<Measured>& measured,
                   bool hdr10) {
  if (!measured) return {DecodeStatus::BadParameters, std::nullopt};
  VideoDescription description{codec, {}, measured->size, measured->bitDepth, hdr10};
  for (const ByteView set : sets) description.parameterSets.push_back(toBytes(set));
  return {DecodeStatus::Ok, std::move(description)};
}

}  // namespace

Described describeH264(ByteView sps, ByteView pps) {
  // The sizes are tested before the bytes are indexed. Four bytes hold the unit header, profile,
  // constraint flags and level; the low five bits of the header are the type.
  if (sps.size() < 4 || pps.empty() || (sps[0] & 0x1F) != 7 || (pps[0] & 0x1F) != 8)
    return {DecodeStatus::BadParameters, std::nullopt};
  return describe(StreamCodec::H264, {sps, pps}, measureH264(sps), false);
}

// The SPS is not asked about HDR10: the caller's word goes into the description as given.
Described describeHevc(ByteView vps, ByteView sps, ByteView pps, bool hdr10) {
  // The type sits above the lowest bit of the first byte, so 0x42 gives 33, an SPS. A unit too
  // short for its two-byte header and some payload gives -1, which matches no type.
  const auto typeOf = [](ByteView unit) { return unit.size() < 3 ? -1 : (unit[0] >> 1) & 0x3F; };
  if (typeOf(vps) != 32 || typeOf(sps) != 33 || typeOf(pps) != 34)
    return {DecodeStatus::BadParameters, std::nullopt};
  return describe(StreamCodec::Hevc, {vps, sps, pps}, measureHevc(sps), hdr10);
}

}  // namespace quorvane::platform
