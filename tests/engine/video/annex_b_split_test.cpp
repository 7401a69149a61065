#include "engine/video/annex_b_split.h"

#include <gmock/gmock.h>

#include "engine/video/parameter_sets.h"

namespace quorvane::engine {
namespace {

using namespace testing;

std::vector<Bytes> split(const Bytes& input) {
  std::vector<Bytes> units;
  for (const ByteView unit : splitAnnexB(input)) units.push_back(toBytes(unit));
  return units;
}

struct SplitCase {
  const char* what;
  Bytes input;
  std::vector<Bytes> units;
};

class Splitting : public TestWithParam<SplitCase> {};

TEST_P(Splitting, FindsTheUnits) {
  EXPECT_EQ(split(GetParam().input), GetParam().units) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Splitting,
    Values(SplitCase{"three units",
                     {0, 0, 1, 0x67, 1, 0, 0, 0, 1, 0x68, 2, 0, 0, 1, 0x65, 3},
                     {{0x67, 1}, {0x68, 2}, {0x65, 3}}},
           SplitCase{"a start code at the end", {0, 0, 0, 1, 0x41, 9, 0, 0, 1}, {{0x41, 9}}},
           SplitCase{"bytes before the first code", {7, 7, 0, 0, 1, 0x41}, {{0x41}}},
           SplitCase{"back-to-back codes", {0, 0, 1, 0, 0, 0, 1, 0x41, 5}, {{0x41, 5}}},
           SplitCase{"further zeros stay", {0, 0, 1, 0x41, 0, 0, 0, 0, 1, 0x42}, {{0x41, 0}, {0x42}}},
           SplitCase{"no start code", {1, 2, 3, 4, 5}, {}}, SplitCase{"three bytes", {0, 0, 1}, {}}));

TEST(ParameterSets, KeepOnlyWhatTheDecoderNeedsAndNoticeChanges) {
  ParameterSets sets;
  const Bytes vps{0x40, 1}, sps{0x42, 1}, pps{0x44, 1}, sei{0x4E, 1}, idr{0x26, 1}, delimiter{0x46, 1};
  const Bytes bla{0x20, 1};  // type 16
  ClassifiedUnit first = classifyUnits({vps, sps, pps, sei, idr}, /*hevc=*/true, sets);
  EXPECT_EQ(first.sampleUnits.size(), 1u);
  EXPECT_TRUE(first.keyframe);
  EXPECT_TRUE(first.parameterSetsChanged);
  EXPECT_EQ(sets.hevcPps, pps);

  ClassifiedUnit again = classifyUnits({vps, sps, pps, sei, idr}, true, sets);
  EXPECT_FALSE(again.parameterSetsChanged);
  ClassifiedUnit blaUnit = classifyUnits({delimiter, bla}, true, sets);
  EXPECT_EQ(blaUnit.sampleUnits.size(), 2u);  // an HEVC delimiter goes into the sample
  EXPECT_FALSE(blaUnit.keyframe);

  const Bytes h264Sps{0x67, 1}, h264Pps{0x68, 1}, h264Delimiter{0x09, 0xF0}, h264Sei{0x06, 1}, slice{0x41, 1};
  ClassifiedUnit h264 = classifyUnits({h264Delimiter, h264Sps, h264Pps, h264Sei, slice}, false, sets);
  EXPECT_EQ(h264.sampleUnits.size(), 1u);
  EXPECT_FALSE(h264.keyframe);
  EXPECT_TRUE(h264.parameterSetsChanged);
  EXPECT_EQ(sets.h264Sps, h264Sps);
  EXPECT_TRUE(classifyUnits({Bytes{0x68, 2}}, false, sets).parameterSetsChanged);
}

}  // namespace
}  // namespace quorvane::engine
