#include "wire/adpcm.h"

#include <cstdlib>

#include "base/units.h"

namespace quorvane::wire {
namespace {

constexpr std::array<int, 89> kStepTable = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 16> kIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr uint8_t kMaxStepIndex = kStepTable.size() - 1;
constexpr uint8_t kSignBit = 8;
constexpr size_t kChannelHeaderBytes = 4;

/// The step that both ends take, which keeps them in the same state.
int16_t decodeSample(uint8_t code, AdpcmChannelState& state) {
  const int step = kStepTable[state.stepIndex];
  int delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  state.predictor = saturate<int16_t>(state.predictor + (code & kSignBit ? -delta : delta));
  state.stepIndex =
      static_cast<uint8_t>(std::clamp<int>(state.stepIndex + kIndexTable[code], 0, kMaxStepIndex));
  return state.predictor;
}

void writeState(ByteWriter& writer, AdpcmChannelState state) {
  writer.i16(state.predictor).u8(state.stepIndex).u8(0);
}

AdpcmChannelState readState(ByteReader& reader) {
  const AdpcmChannelState state{.predictor = reader.i16(), .stepIndex = std::min(reader.u8(), kMaxStepIndex)};
  reader.u8();
  return state;
}

uint8_t pack(uint8_t firstCode, uint8_t secondCode) {
  return static_cast<uint8_t>(secondCode << 4 | firstCode);
}

std::array<uint8_t, 2> unpack(uint8_t codes) {
  return {static_cast<uint8_t>(codes & 0x0F), static_cast<uint8_t>(codes >> 4)};
}

/// The mean of the first two stereo frames, rounded down.
int16_t downmix(std::span<const int16_t> pcm) {
  return static_cast<int16_t>((pcm[0] + pcm[1] + pcm[2] + pcm[3]) >> 2);
}

}  // namespace

uint8_t MacImaAdpcmEncoder::encodeSample(int16_t sample, ChannelState& state) {
  uint8_t code = sample < state.predictor ? kSignBit : 0;
  int distance = std::abs(sample - state.predictor);
  int step = kStepTable[state.stepIndex];
  for (uint8_t bit = 4; bit != 0; bit >>= 1, step >>= 1) {
    if (distance < step) continue;
    code |= bit;
    distance -= step;
  }
  decodeSample(code, state);
  return code;
}

Bytes MacImaAdpcmEncoder::encodeStereo(std::span<const int16_t> pcm) {
  Bytes block(2 * kChannelHeaderBytes + pcm.size() / 2);
  // A block without frames is all zeros, and the states wait for the next one.
  if (pcm.size() < 2) return block;
  ByteWriter writer(block);
  writeState(writer, left_);
  writeState(writer, right_);
  for (; pcm.size() >= 2; pcm = pcm.subspan(2)) {
    writer.u8(pack(encodeSample(pcm[0], left_), encodeSample(pcm[1], right_)));
  }
  return block;
}

Bytes MacImaAdpcmEncoder::encodeMono24kFromStereo48k(std::span<const int16_t> pcm) {
  constexpr size_t kSamplesPerByte = 8;
  Bytes block(kChannelHeaderBytes + pcm.size() / kSamplesPerByte);
  if (pcm.size() < kSamplesPerByte) return block;
  ByteWriter writer(block);
  writeState(writer, mono_);
  for (; pcm.size() >= kSamplesPerByte; pcm = pcm.subspan(kSamplesPerByte)) {
    const uint8_t first = encodeSample(downmix(pcm), mono_);
    const uint8_t second = encodeSample(downmix(pcm.subspan(kSamplesPerByte / 2)), mono_);
    writer.u8(pack(first, second));
  }
  return block;
}

std::optional<std::vector<int16_t>> AppleImaAdpcmDecoder::decodeStereo(ByteView block) {
  ByteReader reader(block);
  AdpcmChannelState left = readState(reader);
  AdpcmChannelState right = readState(reader);
  if (reader.remaining() == 0) return std::nullopt;

  std::vector<int16_t> pcm;
  pcm.reserve(2 * reader.remaining());
  for (const uint8_t codes : reader.rest()) {
    const auto [leftCode, rightCode] = unpack(codes);
    pcm.push_back(decodeSample(leftCode, left));
    pcm.push_back(decodeSample(rightCode, right));
  }
  return pcm;
}

std::optional<std::vector<int16_t>> AppleImaAdpcmDecoder::decodeMono24kToStereo48k(ByteView block) {
  ByteReader reader(block);
  AdpcmChannelState state = readState(reader);
  if (reader.remaining() == 0) return std::nullopt;

  std::vector<int16_t> pcm;
  pcm.reserve(8 * reader.remaining());
  for (const uint8_t codes : reader.rest()) {
    for (const uint8_t code : unpack(codes)) {
      const int previous = state.predictor;
      const int16_t sample = decodeSample(code, state);
      const auto midpoint = static_cast<int16_t>((previous + sample) >> 1);
      pcm.insert(pcm.end(), {midpoint, midpoint, sample, sample});
    }
  }
  return pcm;
}

}  // namespace quorvane::wire
