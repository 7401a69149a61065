#include "host/rate/rate_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/text.h"
#include "wire/feedback_records.h"

namespace quorvane::host {
namespace {

using wire::FeedbackData;

constexpr FeedbackData kClean{.rttMs = 20};
constexpr FeedbackData kHeavyLoss{.rttMs = 20, .lossPermille = 40};
constexpr FeedbackData kCollapse{.rttMs = 20, .lossPermille = 350};

/// A session at 10 Mbit/s that has seen one clean report, so it knows a round trip of 20 ms.
struct Session {
  Session() { restartAt(path.configured); }

  void restartAt(Kbps rate) {
    controller.resetAbrState(rate);
    report(kClean);
  }
  std::optional<SendBudget> report(const FeedbackData& feedback, Micros after = 500ms) {
    return controller.applyAbr(feedback, path, advisory, now += after);
  }
  Kbps runClean(Micros duration) {
    for (const Instant end = now + duration; now < end;) report(kClean);
    return controller.currentBitrate();
  }

  std::vector<std::string> log;
  RateController controller{[this](auto tag, auto message) { log.push_back(concat(tag, ": ", message)); }};
  PathLimits path{.configured = 10'000_kbps};
  std::optional<Kbps> advisory;
  Instant now;
};

TEST(RateController, AnswersEachKindOfReport) {
  constexpr std::optional<SendBudget> kHold;
  constexpr SendBudget kMild{8'800_kbps, 1};
  constexpr SendBudget kHeavy{7'200_kbps, 2};
  constexpr SendBudget kBreaker{6'500_kbps, 0};
  const std::vector<std::pair<FeedbackData, std::optional<SendBudget>>> cases = {
      {{.rttMs = 54, .lossPermille = 11, .owdSlope = 2500, .decodeQueueDepth = 9}, kHold},
      {{.rttMs = 20, .lossPermille = 12}, kMild},
      {{.rttMs = 55}, kMild},
      {{.rttMs = 94, .lossPermille = 39, .owdSlope = 2501, .decodeQueueDepth = 3}, kMild},
      {{.rttMs = 20, .owdSlope = 2501}, kMild},
      {kHeavyLoss, kHeavy},
      {{.rttMs = 95}, kHeavy},
      {{.rttMs = 20, .owdSlope = 2501, .decodeQueueDepth = 4}, kHeavy},
      {{.rttMs = 119, .lossPermille = 349}, kHeavy},
      {{.rttMs = 120, .lossPermille = 250}, kBreaker},
      {kCollapse, kBreaker},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Session().report(cases[i].first), cases[i].second) << i;
}

TEST(RateController, DecidesAtMostTwiceASecondButKeepsTrackingTheRoundTrip) {
  Session session;
  EXPECT_FALSE(session.report({.rttMs = 12, .lossPermille = 500}, 498ms));
  EXPECT_FALSE(session.report({.rttMs = 0}, 1ms));
  EXPECT_EQ(session.controller.minRtt(), 12ms);
  // A longer route becomes the baseline of the next window.
  EXPECT_FALSE(session.report({.rttMs = 200}, 10s));
  EXPECT_EQ(session.controller.minRtt(), 200ms);
}

TEST(RateController, TheBreakerKeepsParitiesOffForFiveSecondsEvenAcrossAReset) {
  Session session;
  session.report(kCollapse);
  const Instant tripped = session.now;
  EXPECT_EQ(session.log,
            std::vector<std::string>{"FEC/Breaker: Tripped FEC circuit breaker (lossPm=350, ewma=350, "
                                     "rttDelta=0ms) -> fec=0 bitrate=6500kbps"});
  EXPECT_EQ(session.report(kHeavyLoss)->fecLevel, 0);

  session.restartAt(10'000_kbps);
  EXPECT_EQ(session.controller.fecLevel(tripped + 4999ms), 0);
  EXPECT_EQ(session.controller.fecLevel(tripped + 5s), 1);
}

TEST(RateController, SmoothedLossTripsTheBreakerAgain) {
  Session session;
  session.report({.rttMs = 20, .lossPermille = 600});
  EXPECT_TRUE(session.report(kClean));   // 420 per mille
  EXPECT_FALSE(session.report(kClean));  // 294
}

TEST(RateController, ClimbsEveryEightCleanSecondsAndRemembersTheBottleneckForTwenty) {
  Session session;
  session.report(kCollapse);
  EXPECT_EQ(session.runClean(8s), 6'500_kbps);
  EXPECT_EQ(session.runClean(500ms), 6'825_kbps);
  EXPECT_EQ(session.runClean(11s), 6'825_kbps);
  EXPECT_EQ(session.runClean(500ms), 7'848_kbps);
  EXPECT_EQ(session.runClean(60s), 10'000_kbps);
  EXPECT_EQ(session.controller.fecLevel(session.now), 1);
}

TEST(RateController, AStrainedReportRestartsTheCleanRun) {
  for (const FeedbackData& strained :
       {FeedbackData{.rttMs = 20, .lossPermille = 4}, {.rttMs = 39}, {.rttMs = 20, .decodeQueueDepth = 4}}) {
    Session session;
    session.restartAt(6'500_kbps);
    session.runClean(7s);
    EXPECT_FALSE(session.report(strained));
    EXPECT_EQ(session.runClean(8s), 6'500_kbps);
    EXPECT_EQ(session.runClean(500ms), 7'474_kbps);
  }
}

TEST(RateController, TheRelayAndTheAdvisoryLowerTheCeiling) {
  const struct {
    bool onRelay;
    Kbps relayMax;
    std::optional<Kbps> advisory;
    Kbps settled;
  } cases[] = {
      {true, 0_kbps, {}, 5'500_kbps},           {true, 4'000_kbps, {}, 4'000_kbps},
      {true, 9'000_kbps, {}, 6'000_kbps},       {false, 0_kbps, 2'000_kbps, 7'600_kbps},
      {false, 0_kbps, 1'499_kbps, 10'000_kbps}, {false, 4'000_kbps, 20'000_kbps, 10'000_kbps},
  };
  for (const auto& [onRelay, relayMax, advisory, settled] : cases) {
    Session session;
    session.path = {10'000_kbps, onRelay, relayMax};
    session.advisory = advisory;
    session.restartAt(3'000_kbps);
    EXPECT_EQ(session.runClean(120s).value, settled.value);
  }
}

TEST(RateController, LastingLossEndsAtTheFloorsWithFewerParitiesOnNarrowPaths) {
  for (const bool onRelay : {false, true}) {
    Session session;
    session.path.onRelay = onRelay;
    session.report(kHeavyLoss);
    EXPECT_EQ(session.report(kHeavyLoss)->fecLevel, onRelay ? 2 : 3);
    for (int i = 0; i < 10; ++i) session.report(kHeavyLoss);
    EXPECT_EQ(session.report(kHeavyLoss), (SendBudget{1'500_kbps, 2}));
    EXPECT_EQ(session.report(kCollapse), (SendBudget{1'200_kbps, 0}));
  }
}

TEST(SendBudget, LeavesTheEncoderWhatTheParitiesDoNotTake) {
  const std::pair<SendBudget, uint32_t> cases[] = {
      {{10'000_kbps, 0}, 10'000}, {{10'000_kbps, 1}, 9'230}, {{10'000_kbps, 2}, 8'571},
      {{10'000_kbps, 3}, 8'000},  {{1'200_kbps, 0}, 1'500},  {{200'000_kbps, 1}, 80'000},
  };
  for (const auto& [budget, video] : cases) EXPECT_EQ(budget.video().value, video);
}

}  // namespace
}  // namespace quorvane::host
