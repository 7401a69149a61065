#include "support/link/simulated_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace quorvane::test {
namespace {

using transport::isDirect;
using transport::isRelayed;

constexpr wire::StreamConfigData kFullHd{
    .width = 1920, .height = 1080, .fps = 60, .bitrateKbps = 12'000_kbps};
constexpr Micros kFluent = 200ms;

int64_t fecRecovered(const SimulatedSession& session) {
  int64_t sum = 0;
  for (const auto& status : session.statuses()) sum += status.figures.fecRecovered;
  return sum;
}

bool showed(const SimulatedSession& session, std::string_view text) {
  return std::ranges::any_of(session.statuses(),
                             [&](const auto& status) { return status.statusText == text; });
}

bool startedWith(const SimulatedSession& session, const wire::StreamConfigData& config) {
  const auto& start = session.encoder().starts().back();
  return start.width == config.width && start.height == config.height && start.fps == config.fps &&
         start.bitrate == config.bitrateKbps;
}

/// What the viewer saw, for a case that fails.
std::string summary(const SimulatedSession& session) {
  std::ostringstream out;
  out << "decoded " << session.decoder().decoded() << ", keyframes " << session.decoder().keyframes()
      << ", repaired " << session.repairedFrames() << " (" << session.retransmittedFrames()
      << " sent again), FEC " << fecRecovered(session) << ", rate " << session.encoder().bitrate().value
      << " kbps, path " << session.viewerPathScore() << ", pairings " << session.pairings() << ", starts";
  for (const auto& start : session.encoder().starts())
    out << " " << start.width << "x" << start.height << "@" << start.fps << "/" << start.bitrate.value;
  return out.str();
}

struct Case {
  std::string name;
  NetworkOptions network;
  /// Runs the session, disturbs it and checks what this case is about.
  std::function<void(SimulatedSession&)> story;
};

void fecRepairsScatteredLoss(SimulatedSession& session) {
  session.runFor(10s);
  EXPECT_GT(fecRecovered(session), 0);
  EXPECT_GT(session.repairedFrames(), 0);
}

void retransmissionRepairsBursts(SimulatedSession& session) {
  session.runFor(10s);
  EXPECT_GT(session.retransmittedFrames(), 0);
}

void keyframeEndsABlackout(SimulatedSession& session) {
  session.runFor(4s);
  const int64_t keyframes = session.decoder().keyframes();
  session.blackOut(2s);
  session.runFor(2s);
  EXPECT_GT(session.sinceLastPicture(), 1s);
  session.runFor(3s);
  EXPECT_LT(session.sinceLastPicture(), kFluent);
  EXPECT_GT(session.decoder().keyframes(), keyframes);
}

void rateFollowsABottleneck(SimulatedSession& session) {
  constexpr Kbps kBottleneck = 4000_kbps;
  session.runFor(4s);
  EXPECT_GT(session.encoder().bitrate(), kBottleneck);
  session.toViewer().conditions.bottleneck = kBottleneck;
  session.runFor(10s);
  const Kbps squeezed = session.encoder().bitrate();
  EXPECT_LT(squeezed, kBottleneck);
  EXPECT_LT(session.sinceLastPicture(), kFluent);

  session.toViewer().conditions.bottleneck.reset();
  session.runFor(90s);  // The rate climbs by steps after long clean runs.
  EXPECT_GT(session.encoder().bitrate(), kBottleneck);
  EXPECT_LT(session.sinceLastPicture(), kFluent);
}

void qualityRisesInStages(SimulatedSession& session) {
  session.runFor(10s);
  ASSERT_GE(session.encoder().starts().size(), 2U);
  EXPECT_LT(session.encoder().starts().front().width, kFullHd.width);
  EXPECT_TRUE(startedWith(session, kFullHd));
  EXPECT_LT(session.sinceLastPicture(), kFluent);
}

void relayUntilDirectOpens(SimulatedSession& session) {
  session.runFor(8s);
  EXPECT_TRUE(isRelayed(session.viewerPathScore()));
  EXPECT_LT(session.sinceLastPicture(), kFluent);
  for (const auto& start : session.encoder().starts()) EXPECT_LE(start.bitrate, 3000_kbps);

  session.setDirectOpen(true);
  session.runFor(12s);
  EXPECT_TRUE(isDirect(session.viewerPathScore()));
  EXPECT_TRUE(startedWith(session, kFullHd));
  EXPECT_LT(session.sinceLastPicture(), kFluent);
  EXPECT_EQ(session.pairings(), 1);
}

void repairsSilentlyAfterTheHostRestarts(SimulatedSession& session) {
  session.runFor(4s);
  session.forgetHostSession();
  session.runFor(8s);
  EXPECT_EQ(session.pairings(), 2);
  EXPECT_TRUE(showed(session, "正在恢复安全连接…"));
  EXPECT_TRUE(startedWith(session, kFullHd));
  EXPECT_LT(session.sinceLastPicture(), kFluent);
}

void repairsSilentlyAfterANetworkChange(SimulatedSession& session) {
  session.runFor(4s);
  session.blackOut(3s);
  session.runFor(100ms);
  session.changeViewerNetwork();
  session.runFor(10s);
  EXPECT_EQ(session.pairings(), 2);
  EXPECT_TRUE(showed(session, "网络已切换，正在快速重连…"));
  EXPECT_TRUE(startedWith(session, kFullHd));
  EXPECT_LT(session.sinceLastPicture(), kFluent);
}

void picturesComeThroughHeavyDamage(SimulatedSession& session) {
  session.runFor(15s);
  EXPECT_GT(session.repairedFrames(), 0);
}

const Case kCases[] = {
    {"FecRepairsScatteredLoss",
     {.direct = {.delay = 20ms, .jitter = 3ms, .loss = 0.01}, .requested = kFullHd, .seed = 2},
     fecRepairsScatteredLoss},
    {"RetransmissionRepairsBursts",
     {.direct = {.delay = 3ms, .loss = 0.01, .burstLength = 3, .reordering = 0.02, .duplication = 0.02},
      .requested = {.width = 1280, .height = 720, .fps = 30, .bitrateKbps = 6000_kbps},
      .seed = 3},
     retransmissionRepairsBursts},
    {"KeyframeEndsABlackout",
     {.direct = {.delay = 20ms}, .requested = kFullHd, .seed = 4},
     keyframeEndsABlackout},
    {"RateFollowsABottleneck",
     {.direct = {.delay = 20ms}, .requested = kFullHd, .seed = 5},
     rateFollowsABottleneck},
    {"QualityRisesInStages",
     {.direct = {.delay = 30ms, .jitter = 5ms}, .requested = kFullHd, .seed = 6},
     qualityRisesInStages},
    {"RelayUntilDirectOpens",
     {.direct = {.delay = 15ms}, .directOpen = false, .requested = kFullHd, .relayMax = 3000_kbps, .seed = 7},
     relayUntilDirectOpens},
    {"RepairsSilentlyAfterTheHostRestarts",
     {.direct = {.delay = 20ms}, .requested = kFullHd, .seed = 8},
     repairsSilentlyAfterTheHostRestarts},
    {"PicturesComeThroughHeavyDamage",
     {.direct = {.delay = 40ms,
                 .jitter = 15ms,
                 .loss = 0.02,
                 .burstLength = 4,
                 .reordering = 0.05,
                 .reorderDelay = 8ms,
                 .duplication = 0.03,
                 .bottleneck = 8000_kbps},
      .requested = kFullHd,
      .seed = 10},
     picturesComeThroughHeavyDamage},
    {"RepairsSilentlyAfterANetworkChange",
     {.direct = {.delay = 20ms}, .requested = kFullHd, .seed = 9},
     repairsSilentlyAfterANetworkChange},
};

void PrintTo(const Case& which, std::ostream* out) {
  *out << which.name;
}

class LinkTable : public testing::TestWithParam<Case> {};

TEST_P(LinkTable, TheDecoderGetsOnlyWholeFramesWhoseReferencesItHas) {
  SimulatedSession session(GetParam().network);
  GetParam().story(session);
  EXPECT_GT(session.decoder().decoded(), 0);
  EXPECT_EQ(session.decoder().damaged(), 0);
  EXPECT_EQ(session.decoder().unreferenced(), 0);
  if (testing::Test::HasFailure()) std::cout << summary(session) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

/// Whatever the network does, and whatever befalls either end meanwhile.
TEST(SimulatedSession, NoNetworkGetsADamagedOrUnreferencedFrameToTheDecoder) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(seed);
    const auto between = [&](double low, double high) {
      return low +
             (high - low) * static_cast<double>(random()) / (static_cast<double>(std::mt19937::max()) + 1);
    };
    const auto micros = [&](Micros low, Micros high) {
      return Micros(
          static_cast<int64_t>(between(static_cast<double>(low.count()), static_cast<double>(high.count()))));
    };
    LinkConditions link{.delay = micros(1ms, 80ms),
                        .jitter = micros(0ms, 20ms),
                        .loss = between(0, 0.05),
                        .burstLength = static_cast<int>(between(1, 6)),
                        .reordering = between(0, 0.1),
                        .reorderDelay = micros(500us, 30ms),
                        .duplication = between(0, 0.05)};
    if (seed % 3 == 0) link.bottleneck = Kbps{static_cast<uint32_t>(between(1500, 9000))};
    SimulatedSession session(
        {.direct = link, .relay = link, .directOpen = seed % 4 != 0, .requested = kFullHd, .seed = seed});
    session.runFor(5s);
    if (seed % 5 == 0) session.blackOut(1500ms);
    if (seed % 7 == 0) session.forgetHostSession();
    if (seed % 4 == 0) session.setDirectOpen(true);
    session.runFor(5s);
    EXPECT_EQ(session.decoder().damaged(), 0) << "seed " << seed;
    EXPECT_EQ(session.decoder().unreferenced(), 0) << "seed " << seed;
  }
}

/// The checks above are only as good as the decoder that makes them.
TEST(CheckingDecoder, CountsDamagedReorderedAndUnreferencedFrames) {
  TracedEncoder encoder;
  std::vector<host::EncodedMacFrame> made;
  ASSERT_TRUE(encoder.start({.fps = 60, .bitrate = 1000_kbps},
                            [&](const host::EncodedMacFrame& frame) { made.push_back(frame); }));
  for (int frame = 0; frame < 4; ++frame)
    encoder.encode(std::make_shared<platform::Picture>(platform::Size{2, 2}, platform::PixelFormat::Sdr8), {},
                   false);
  ASSERT_EQ(made.size(), 4U);
  const auto frame = [&](size_t index) { return transport::DecodableFrame{.annexB = made[index].annexB}; };

  CheckingDecoder decoder(encoder);
  decoder.submit(frame(1));  // Its reference, the keyframe, is missing.
  EXPECT_EQ(decoder.unreferenced(), 1);
  decoder.submit(frame(0));  // Older than one already decoded.
  EXPECT_EQ(decoder.unreferenced(), 2);

  transport::DecodableFrame damaged = frame(2);
  damaged.annexB.back() ^= 1;
  decoder.submit(damaged);
  damaged.annexB.pop_back();
  decoder.submit(damaged);
  EXPECT_EQ(decoder.damaged(), 2);

  decoder.submit(frame(3));  // Its reference never came whole.
  EXPECT_EQ(decoder.unreferenced(), 3);
  EXPECT_EQ(decoder.keyframes(), 1);
}

}  // namespace
}  // namespace quorvane::test
