#include "app/services/host_output.h"

#include <gtest/gtest.h>

#include "app/services/host_log_ring.h"
#include "app/services/host_manager.h"
#include "app/services/live_file_transfer_controller.h"

namespace quorvane::app {
namespace {

HostReadings afterLines(std::initializer_list<const char*> lines) {
  HostReadings readings;
  for (const char* line : lines) readHostLine(QString::fromUtf8(line), readings);
  return readings;
}

TEST(HostOutput, PortLinesSetThePortOnlyWhenItIsPositive) {
  const HostReadings zero = afterLines({"[Network] Listening UDP port: 0"});
  EXPECT_EQ(zero.activeUdpPort, 23800);
  EXPECT_EQ(zero.statusText, "未启动");
  const HostReadings real = afterLines({"[Network] Listening UDP port: 23801"});
  EXPECT_EQ(real.activeUdpPort, 23801);
  EXPECT_EQ(real.statusText, "运行中 · UDP 23801");
}

TEST(HostOutput, NatLabelFollowsTheAgentsOwnWordsAndTheSignallingState) {
  struct Case {
    std::initializer_list<const char*> lines;
    const char* label;
  };
  const Case cases[] = {
      {{"[STUN] NAT=cone step=0 candidates=2"}, "锥型 NAT"},
      {{"[STUN] NAT=symmetric step=2 candidates=3"}, "对称型 NAT"},
      {{"[STUN] NAT=unknown step=0 candidates=1"}, "探测中..."},
      {{"[NAT] Symmetric behind a router"}, "对称型 NAT"},
      {{"[NAT] IPv6 global address"}, "IPv6 直连就绪"},
      {{"[Signaling] Connected to ws://a/ws as ID=1", "[Signaling] Connected to ws://a/ws as ID=1"},
       "信令已在线 · 探测中..."},
      {{"[Signaling] Connected to ws://a/ws", "[STUN] NAT=cone"}, "信令已在线 · 锥型 NAT"},
      {{"[Signaling] Connected to ws://a/ws", "[Signaling] Disconnected", "[STUN] NAT=cone"}, "锥型 NAT"},
  };
  for (const Case& one : cases) {
    EXPECT_EQ(afterLines(one.lines).natLabel, QString::fromUtf8(one.label)) << *one.lines.begin();
  }
}

TEST(HostOutput, DriverAndPipelineLines) {
  EXPECT_FALSE(
      afterLines({"Virtual Display Driver detected", "No Virtual Display Driver detected"}).vddActive);
  EXPECT_TRUE(afterLines({"Virtual display physical screen-off ACTIVE"}).vddActive);
  EXPECT_TRUE(afterLines({"Running as Administrator: YES"}).runningAsAdmin);
  EXPECT_FALSE(afterLines({"Running as Administrator: YES", "Running as Administrator: NO"}).runningAsAdmin);
  EXPECT_FALSE(
      afterLines({"[Gamepad] ViGEmBus driver ready", "[Gamepad] ViGEmBus not installed"}).gamepadDriverReady);

  const QString initial = HostReadings().pipelineLabel;
  EXPECT_EQ(afterLines({"[Pipeline] Ready"}).pipelineLabel, initial);
  EXPECT_EQ(afterLines({"[Pipeline] Ready |"}).pipelineLabel, initial);
  EXPECT_EQ(afterLines({"|[Pipeline] Ready"}).pipelineLabel, initial);
  EXPECT_EQ(afterLines({"[Pipeline] Ready | XShm · x264 "}).pipelineLabel, "XShm · x264");
}

TEST(HostOutput, ALineRaisesAtMostOneSessionEndAndHudLinesChangeNothing) {
  HostReadings readings;
  EXPECT_EQ(readHostLine("Graceful Disconnect received; Client idle >15s", readings).hostEvent,
            "host_disconnect");
  EXPECT_EQ(readHostLine("[Watchdog] Client timed out", readings).hostEvent, "host_timeout");
  EXPECT_FALSE(readHostLine("[Signaling] Disconnected", readings).hostEvent);

  const auto hud = readHostLine(R"([HUD_EVENT] {"type":"x"} [Network] Listening UDP port: 5)", readings);
  EXPECT_EQ(hud.hudEvent, R"({"type":"x"} [Network] Listening UDP port: 5)");
  EXPECT_EQ(readings.activeUdpPort, 23800);
}

TEST(HostLogRing, KeepsTheNewest300AndHandsOutWhatIsNew) {
  HostLogRing ring;
  for (int i = 1; i <= 350; ++i) ring.append(QString::number(i));
  EXPECT_EQ(ring.seq(), 350);
  ASSERT_EQ(ring.records().size(), 300u);
  EXPECT_EQ(ring.records().front().seq, 51);
  EXPECT_EQ(ring.records().front().line, "51");

  const auto [seq, lines] = ring.since(0);
  EXPECT_EQ(seq, 350);
  ASSERT_EQ(lines.size(), 300);
  EXPECT_EQ(lines.front(), "51");
  EXPECT_EQ(lines.back(), "350");
  EXPECT_EQ(ring.since(348).second, QStringList({"349", "350"}));
  EXPECT_TRUE(ring.since(350).second.isEmpty());
}

TEST(SizeTexts, FileSizesAndSpeeds) {
  const std::pair<qint64, const char*> sizes[] = {{0, "0 B"},
                                                  {1023, "1023 B"},
                                                  {1024, "1.0 KB"},
                                                  {1536, "1.5 KB"},
                                                  {1048575, "1024.0 KB"},
                                                  {1048576, "1.0 MB"},
                                                  {1073741823, "1024.0 MB"},
                                                  {1073741824, "1.00 GB"},
                                                  {3221225472, "3.00 GB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(HostManager::formatFileSize(bytes), text) << bytes;

  const std::pair<double, const char*> speeds[] = {{0, "0 KB/s"},    {-5, "0 KB/s"},        {512, "512 B/s"},
                                                   {2048, "2 KB/s"}, {1572864, "1.5 MB/s"}, {1535, "1 KB/s"}};
  for (const auto& [rate, text] : speeds)
    EXPECT_EQ(LiveFileTransferController::formatSpeed(rate), text) << rate;
}

}  // namespace
}  // namespace quorvane::app
