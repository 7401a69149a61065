#include "transport/streams/jank_telemetry.h"

#include <gmock/gmock.h>

#include "support/link/recording_sender.h"
#include "wire/data_stream.h"

namespace quorvane::transport {
namespace {

using testing::ElementsAre;
using wire::DataStreamHeader;

class Jank : public testing::Test {
 protected:
  void record(Millis when, double cap, double enc = 0, double net = 0, double dec = 0, double ren = 0) {
    telemetry.evaluateAndRecord({.decMs = dec,
                                 .renMs = ren,
                                 .doneUs = toTimestampUs(Instant(when)),
                                 .context = {.hostCapMs = cap, .hostEncMs = enc, .rxNetMs = net}});
  }

  std::vector<std::string> log;
  test::RecordingSender sender;
  JankTelemetry telemetry{sender,
                          [this](std::string_view, std::string_view line) { log.emplace_back(line); }};
};

TEST_F(Jank, BlamesTheWorstStageAtMostOnceASecond) {
  record(1s, 9.9);
  record(2s, 3, 3, 10, 5, 4);
  record(2999ms, 10);
  record(3s, 0, 20, 0, 28);
  EXPECT_THAT(log,
              ElementsAre("7-stage cap=3.0ms enc=3.0ms pacer=0.0ms rx=10.0ms q=0.0ms dec=5.0ms ren=4.0ms | "
                          "scores(cap=96 enc=100 net=80 dec=100 ren=85) | jank attribution cause:transport",
                          testing::EndsWith("cause:encode")));
}

TEST_F(Jank, ReportsEachWindowToTheHost) {
  for (int frame = 0; frame < 400; ++frame) record(1s, 0, 0, 100 + frame);
  record(6s, 10);
  record(11s, 0, 0, 0, 0, 14.25);

  const auto reports = sender.take(wire::PacketType::DataStream);
  ASSERT_EQ(reports.size(), 2u);
  const auto text = [&](size_t index) { return asText(reports[index]).substr(DataStreamHeader::kSize); };
  EXPECT_EQ(text(0), R"({"platform":"linux","decoder":"libavcodec","top_jank_cause":"transport","janks":401,)"
                     R"("p95_ms":{"cap":0.0,"enc":0.0,"net":385.0,"dec":0.0,"ren":0.0}})");
  EXPECT_THAT(text(1), testing::HasSubstr(R"("render","janks":1,)"));
  EXPECT_THAT(*DataStreamHeader::parse(reports[1]), testing::FieldsAre(5, 13, 1, 2, text(1).size()));
}

}  // namespace
}  // namespace quorvane::transport
