#include <QRegularExpression>

#include "transfer_fixture.h"

namespace quorvane::test {
namespace {

using app::LiveTransferTaskStatus;
using nlohmann::json;

/// A live session whose engine takes file requests and transfers itself.
class NativePathTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    engine.answer("sendP2pFileRpc", [](const QVariant&) { return app::MethodAnswer::of(true); });
  }

  std::unique_ptr<app::LiveFileTransferController> session() {
    return std::make_unique<app::LiveFileTransferController>(
        QString::fromStdString(owner), kDeviceId, app::RemoteEngine(), QString(),
        app::LiveFileTransferOptions{.signalingUrl = QString::fromStdString(service.signalingUrl()),
                                     .nativeReplyLimit = std::chrono::milliseconds(300),
                                     .p2pStallLimit = std::chrono::milliseconds(300),
                                     .cards = cards.get()});
  }

  /// The native requests that the engine was handed, oldest first.
  [[nodiscard]] std::vector<json> nativeRequests() const {
    std::vector<json> requests;
    for (const auto& call : engine.callsOf("sendP2pFileRpc")) {
      requests.push_back(json::parse(call.arguments.toMap()["reqJson"].toString().toStdString()));
    }
    return requests;
  }

  void answerNatively(const json& request, json reply) {
    reply["req_id"] = request.at("req_id");
    engine.emitEvent({{"type", "p2p_file_rpc_resp"}, {"json", QString::fromStdString(reply.dump())}});
  }
};

TEST_F(NativePathTest, BrowsingGoesThroughTheSessionUntilItsFirstSilence) {
  auto files = session();
  auto roots = files->rpc({.op = "roots"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return nativeRequests().size() == 1; }, 30'000));
  const json first = nativeRequests()[0];
  EXPECT_TRUE(
      QRegularExpression("^p2p_\\d{13}_1$").match(QString::fromStdString(first.at("req_id"))).hasMatch())
      << first;
  EXPECT_EQ(first, json({{"req_id", first.at("req_id")}, {"op", "roots"}}));
  answerNatively(first, {{"ok", true}, {"entries", json::array({{{"name", "C:"}, {"path", "C:\\"}}})}});
  EXPECT_EQ(await(roots)["entries"][0]["path"], "C:\\");

  auto refused = files->rpc({.op = "mkdir", .path = "C:\\x"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return nativeRequests().size() == 2; }, 30'000));
  answerNatively(nativeRequests()[1], {{"ok", false}});
  EXPECT_EQ(failureOf(refused), "操作失败");
  EXPECT_TRUE(peer.requests().empty());

  // Chunks never take the native path; an unanswered listing moves everything to the socket.
  writeFile(disk.path() / "a.txt", "abc");
  EXPECT_EQ(
      app::jsonText(await(files->rpc({.op = "read_chunk", .path = "/a.txt", .length = 10})), "data_b64"),
      "YWJj");
  EXPECT_EQ(nativeRequests().size(), 2u);
  await(files->openDirectory("/"));
  EXPECT_TRUE(files->errorText().isEmpty());
  EXPECT_EQ(nativeRequests().size(), 3u);
  await(files->refresh());
  EXPECT_EQ(nativeRequests().size(), 3u);
  EXPECT_EQ(peer.requests().size(), 3u);
}

TEST_F(NativePathTest, ANativeDownloadReportsProgressAndEndsInTheDownloads) {
  QList<QVariantMap> started;
  engine.answer("startP2pFileTransfer", [&](const QVariant& arguments) {
    started.append(arguments.toMap());
    return app::MethodAnswer::of(true);
  });
  auto files = session();
  files->enqueueDownloads({{.name = "big.iso", .path = "D:\\big.iso", .size = 8388608},
                           {.name = "small.txt", .path = "D:\\small.txt", .size = 10},
                           {.name = "stalls.bin", .path = "D:\\stalls.bin", .size = 10}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() == 1; }, 30'000));
  const QVariantMap big = started[0];
  EXPECT_EQ(big["op"], "pull");
  EXPECT_EQ(big["lanes"], 4);
  EXPECT_EQ(big["remotePath"], "D:\\big.iso");
  const qint64 id = big["transferId"].toLongLong();
  engine.emitEvent({{"type", "p2p_file_progress"}, {"transferId", id}, {"bytesDone", 4194304}});
  EXPECT_DOUBLE_EQ(files->queue()[0].progress, 0.5);
  EXPECT_DOUBLE_EQ(files->banner().progress, 0.5);
  writeFile(big["localPath"].toString().toStdString(), "engine wrote this");
  engine.emitEvent({{"type", "p2p_file_done"}, {"transferId", id}, {"ok", true}});

  ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() == 2; }, 30'000));
  EXPECT_EQ(started[1]["lanes"], 1);
  EXPECT_EQ(started[1]["transferId"].toLongLong(), id + 1);
  engine.emitEvent({{"type", "p2p_file_done"}, {"transferId", id + 1}, {"ok", false}, {"error", "磁盘已满"}});
  waitUntilSettled(*files);

  const auto queue = files->queue();
  EXPECT_EQ(queue[0].status, LiveTransferTaskStatus::Done);
  EXPECT_EQ(readFile(downloads() / "big.iso"), "engine wrote this");
  EXPECT_EQ(queue[1].error, "磁盘已满");
  EXPECT_EQ(queue[2].error, "P2P 文件传输超时");
  const auto cancels = engine.callsOf("cancelP2pFileTransfer");
  ASSERT_EQ(cancels.size(), 1);
  EXPECT_EQ(cancels[0].arguments.toMap()["transferId"].toLongLong(), id + 2);
  EXPECT_EQ(files->banner().state, app::TransferBannerState::Error);
  EXPECT_EQ(files->banner().error, "P2P 文件传输超时");
}

TEST_F(NativePathTest, CancellingANativeTransferCancelsItInTheEngine) {
  engine.answer("startP2pFileTransfer", [](const QVariant&) { return app::MethodAnswer::of(true); });
  auto files = session();
  files->enqueueDownloads({{.name = "a.bin", .path = "/a.bin", .size = 10}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.callsOf("startP2pFileTransfer").size() == 1; }, 30'000));
  files->cancelAll();
  waitUntilSettled(*files);
  EXPECT_EQ(files->queue()[0].status, LiveTransferTaskStatus::Canceled);
  EXPECT_EQ(files->queue()[0].error, "已取消传输");
  EXPECT_EQ(engine.callsOf("cancelP2pFileTransfer").size(), 1);
  EXPECT_EQ(files->banner().state, app::TransferBannerState::Idle);
}

}  // namespace
}  // namespace quorvane::test
