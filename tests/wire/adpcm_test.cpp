#include "wire/adpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quorvane::wire {
namespace {

using Pcm = std::vector<int16_t>;
using Decoder = AppleImaAdpcmDecoder;

/// The `index`th 10 ms of a tone on each channel.
Pcm toneBlock(int index, double leftHz, double rightHz) {
  Pcm pcm;
  for (int frame = 480 * index; frame < 480 * (index + 1); ++frame) {
    for (const double hz : {leftHz, rightHz}) {
      pcm.push_back(static_cast<int16_t>(20'000 * std::sin(2 * std::numbers::pi * hz * frame / 48'000)));
    }
  }
  return pcm;
}

double signalToNoiseDb(const Pcm& original, const Pcm& decoded) {
  double signal = 0;
  double noise = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    signal += std::pow(original[i], 2);
    noise += std::pow(original[i] - decoded.at(i), 2);
  }
  return 10 * std::log10(signal / noise);
}

TEST(Adpcm, EncodesAStepAndCarriesItsStateIntoTheNextHeader) {
  Pcm pcm;
  for (int frame = 0; frame < 8; ++frame) pcm.insert(pcm.end(), {1000, 0});
  MacImaAdpcmEncoder encoder;
  const Bytes first = encoder.encodeStereo(pcm);
  EXPECT_EQ(first, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 5, 0, 8}));
  EXPECT_EQ(Decoder::decodeStereo(first),
            (Pcm{11, 0, 41, 0, 104, 0, 240, 0, 533, 0, 996, 0, 1057, 0, 1001, 0}));
  EXPECT_EQ(encoder.encodeStereo(Pcm{0}), Bytes(8)) << "no whole frame, no state";
  EXPECT_EQ(encoder.encodeStereo(Pcm{1001, 0}), (Bytes{0x03, 0xE9, 42, 0, 0, 0, 0, 0, 0}));

  encoder.reset();
  EXPECT_EQ(encoder.encodeStereo(pcm), first);
}

TEST(Adpcm, KeepsSilenceAtZeroAndWritesBlocksWithoutFramesAsZeros) {
  MacImaAdpcmEncoder encoder;
  EXPECT_EQ(encoder.encodeStereo(Pcm(960)), Bytes(488));
  EXPECT_EQ(encoder.encodeMono24kFromStereo48k(Pcm(960)), Bytes(124));

  // The step above, mirrored: -1000 ends at -1001 with step index 42.
  std::ignore = encoder.encodeStereo(Pcm(16, -1000));
  EXPECT_EQ(encoder.encodeStereo(Pcm{-1001, -1001}), (Bytes{0xFC, 0x17, 42, 0, 0xFC, 0x17, 42, 0, 0}));

  // Two mono samples of 1000 leave the state at 41 and step index 16, which a short block keeps.
  EXPECT_EQ(encoder.encodeMono24kFromStereo48k(Pcm(8, 1000)), (Bytes{0, 0, 0, 0, 0x77}));
  EXPECT_EQ(encoder.encodeMono24kFromStereo48k(Pcm(6, 1000)), Bytes(4)) << "below four frames";
  EXPECT_EQ(encoder.encodeMono24kFromStereo48k(Pcm(8, 0)), (Bytes{0, 41, 16, 0, 0x8C}));
}

TEST(Adpcm, MonoRoundsTheMeanDown) {
  MacImaAdpcmEncoder encoder;
  // The mean of -2.5 is coded as -3 (0xA), not as -2 (0x9).
  EXPECT_EQ(encoder.encodeMono24kFromStereo48k(Pcm{-3, -2, -3, -2, 4, 4, 4, 4}), (Bytes{0, 0, 0, 0, 0x4A}));
}

TEST(Adpcm, DecodesWorkedExamples) {
  EXPECT_EQ(Decoder::decodeStereo(Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0, 9, 0x77}), (Pcm{11, 10}));
  EXPECT_EQ(Decoder::decodeMono24kToStereo48k(Bytes{0, 0, 0, 0, 0x77}), (Pcm{5, 5, 11, 11, 26, 26, 41, 41}));
  EXPECT_EQ(Decoder::decodeMono24kToStereo48k(Bytes{0xFF, 0xFD, 0, 0, 0x01}),
            (Pcm{-3, -3, -2, -2, -2, -2, -2, -2}));
}

TEST(Adpcm, ClampsSamplesAndStepIndices) {
  EXPECT_EQ(Decoder::decodeStereo(Bytes{0x70, 0, 89, 0, 0x90, 0, 255, 0, 0xF7, 0x08}),
            (Pcm{32767, -32768, 32767 - 4095, -32768 + 4095}));
}

TEST(Adpcm, RefusesBlocksWithoutCodes) {
  for (size_t size = 0; size <= 8; ++size) EXPECT_FALSE(Decoder::decodeStereo(Bytes(size)));
  for (size_t size = 0; size <= 4; ++size) EXPECT_FALSE(Decoder::decodeMono24kToStereo48k(Bytes(size)));
}

TEST(Adpcm, ATonePassesCleanlyEvenAfterALostBlock) {
  MacImaAdpcmEncoder encoder;
  std::ignore = encoder.encodeStereo(toneBlock(0, 440, 1000));
  std::ignore = encoder.encodeMono24kFromStereo48k(toneBlock(0, 440, 440));

  const Bytes stereo = encoder.encodeStereo(toneBlock(1, 440, 1000));
  EXPECT_EQ(stereo.size(), 488U);
  EXPECT_GT(signalToNoiseDb(toneBlock(1, 440, 1000), Decoder::decodeStereo(stereo).value()), 30);

  const Bytes mono = encoder.encodeMono24kFromStereo48k(toneBlock(1, 440, 440));
  EXPECT_EQ(mono.size(), 124U);
  EXPECT_GT(signalToNoiseDb(toneBlock(1, 440, 440), Decoder::decodeMono24kToStereo48k(mono).value()), 25);
}

}  // namespace
}  // namespace quorvane::wire
