#include <fstream>

#include "transfer_fixture.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

using app::LiveTransferTaskStatus;
using app::RemoteFileEntry;
using app::TransferBannerState;

QStringList namesOf(const QList<RemoteFileEntry>& entries) {
  QStringList names;
  for (const RemoteFileEntry& entry : entries) names.append(entry.name);
  names.sort();
  return names;
}

RemoteFileEntry fileAt(const QString& path, const QString& name, qint64 size) {
  return {.name = name, .path = path, .isDir = false, .size = size};
}

TEST_F(TransferTest, BrowsesTheRemoteDiskAndMakesFolders) {
  std::filesystem::create_directory(disk.path() / "docs");
  writeFile(disk.path() / "readme.txt", "hello");
  auto files = ownSession();

  await(files->loadRoots());
  ASSERT_EQ(files->entries().size(), 1);
  const RemoteFileEntry root = files->entries().front();
  EXPECT_TRUE(root.isDir);
  await(files->openDirectory(root.path));
  EXPECT_EQ(namesOf(files->entries()), QStringList({"docs", "readme.txt"}));
  const auto listed = files->entries();
  const auto readme = std::ranges::find(listed, QString("readme.txt"), &RemoteFileEntry::name);
  EXPECT_EQ(readme->size, 5);
  EXPECT_EQ(readme->path, "/readme.txt");
  await(files->openDirectory("/docs"));
  EXPECT_EQ(files->currentPath(), "/docs");
  EXPECT_TRUE(files->entries().isEmpty());

  EXPECT_EQ(await(files->createFolder("   ")), "请输入文件夹名称");
  EXPECT_EQ(await(files->createFolder("照片")),
            std::nullopt);  // "/docs" + "\" + name, as a Windows host joins it
  EXPECT_TRUE(std::filesystem::is_directory(disk.path() / "docs" / "照片"));
  EXPECT_EQ(namesOf(files->entries()), QStringList({"照片"}));
  EXPECT_EQ(await(files->createFolder("照片")), "无法创建文件夹");

  await(files->openDirectory("/missing"));
  EXPECT_EQ(files->errorText(), "目录不存在");
  EXPECT_EQ(files->currentPath(), "/docs");
  EXPECT_EQ(namesOf(files->entries()), QStringList({"照片"}));

  await(files->goUp());
  EXPECT_EQ(files->currentPath(), "/");
  await(files->goUp());
  EXPECT_TRUE(files->currentPath().isEmpty());
  EXPECT_FALSE(files->canGoUp());
  EXPECT_EQ(await(files->createFolder("x")), "请先进入磁盘或常用目录");
  const auto asked = peer.requests().size();
  await(files->goUp());
  EXPECT_EQ(peer.requests().size(), asked);
}

TEST_F(TransferTest, FilesGoBothWaysByteForByte) {
  const size_t sizes[] = {0, 1, 131072, 2 * 131072 + 17};
  std::filesystem::create_directory(disk.path() / "up");
  TempFolder local;
  QList<RemoteFileEntry> remote;
  QList<QVariantMap> picked;
  for (const size_t size : sizes) {
    const std::string name = "f" + std::to_string(size) + ".bin";
    writeFile(disk.path() / name, randomContent(size, size + 1));
    remote.append(fileAt(QString::fromStdString("/" + name), QString::fromStdString(name), qint64(size)));
    writeFile(local.path() / name, randomContent(size, size + 2));
    picked.append({{"path", qtPath(local.path() / name)}, {"name", QString::fromStdString(name)}});
  }
  auto files = ownSession();
  EXPECT_EQ(files->enqueueDownloads(remote), 4);
  waitUntilSettled(*files);
  await(files->openDirectory("/up"));
  EXPECT_EQ(files->enqueueUploads(picked), 4);
  waitUntilSettled(*files);

  for (const auto& task : files->queue()) {
    EXPECT_EQ(task.status, LiveTransferTaskStatus::Done)
        << task.name.toStdString() << task.error->toStdString();
  }
  for (const size_t size : sizes) {
    const std::string name = "f" + std::to_string(size) + ".bin";
    EXPECT_EQ(readFile(downloads() / name), randomContent(size, size + 1)) << name;
    EXPECT_TRUE(std::filesystem::exists(disk.path() / "up" / name)) << name;
    EXPECT_EQ(readFile(disk.path() / "up" / name), randomContent(size, size + 2)) << name;
  }
  const auto chunks = std::ranges::count_if(peer.requests(), [](const auto& request) {
    return request.value("op", "") == "read_chunk" && request.value("path", "") == "/f262161.bin";
  });
  EXPECT_EQ(chunks, 3);
  EXPECT_TRUE(QDir(qtPath(appFiles.path() / "qv_downloads")).isEmpty());
  EXPECT_EQ(files->banner().state, TransferBannerState::Done);
  EXPECT_EQ(files->banner().doneCount, 8);
  // The uploads' folder is listed again, so the new files show.
  EXPECT_TRUE(QTest::qWaitFor([&] { return files->entries().size() == 4; }, 30'000));
}

TEST_F(TransferTest, NameClashesGetNumberedNamesOnBothSides) {
  const std::string original = randomContent(300000, 1);
  writeFile(disk.path() / "a.bin", original);
  TempFolder local;
  const std::string mine = randomContent(300000, 2);
  writeFile(local.path() / "a.bin", mine);
  auto files = ownSession();
  await(files->openDirectory("/"));
  files->enqueueUploads({{{"path", qtPath(local.path() / "a.bin")}}});
  waitUntilSettled(*files);
  EXPECT_EQ(readFile(disk.path() / "a.bin"), original);
  EXPECT_EQ(readFile(disk.path() / "a (1).bin"), mine);

  const RemoteFileEntry entry = fileAt("/a.bin", "a.bin", 300000);
  files->enqueueDownloads({entry, entry});
  waitUntilSettled(*files);
  EXPECT_EQ(readFile(downloads() / "a.bin"), original);
  EXPECT_EQ(readFile(downloads() / "a (1).bin"), original);
  EXPECT_EQ(files->queue().back().savedPath, qtPath(downloads() / "a (1).bin"));
}

TEST_F(TransferTest, NoNameFromEitherSideLeavesItsFolder) {
  writeFile(disk.path() / "x.txt", "remote");
  std::filesystem::create_directory(disk.path() / "inbox");
  TempFolder local;
  writeFile(local.path() / "mine.txt", "local");
  auto files = ownSession();

  files->enqueueDownloads({fileAt("/x.txt", "../../escaped.txt", 6), fileAt("/x.txt", "..", 6)});
  waitUntilSettled(*files);
  EXPECT_EQ(readFile(downloads() / "escaped.txt"), "remote");
  EXPECT_EQ(readFile(downloads() / "download.bin"), "remote");
  EXPECT_FALSE(std::filesystem::exists(home.path() / "escaped.txt"));

  await(files->openDirectory("/inbox"));
  files->enqueueUploads({{{"path", qtPath(local.path() / "mine.txt")}, {"name", "..\\..\\evil.txt"}},
                         {{"path", qtPath(local.path() / "mine.txt")}, {"name", ".."}}});
  waitUntilSettled(*files);
  EXPECT_EQ(readFile(disk.path() / "inbox" / "evil.txt"), "local");
  EXPECT_EQ(readFile(disk.path() / "inbox" / "mine.txt"), "local");
  for (const auto& request : peer.requests()) {
    if (request.value("op", "") == "write_chunk") {
      EXPECT_EQ(request.value("path", "").find(".."), std::string::npos);
    }
  }
}

TEST_F(TransferTest, AShortFileIsAFailureAndSpoilsTheBatchBanner) {
  writeFile(disk.path() / "big.bin", randomContent(300000, 3));
  writeFile(disk.path() / "small.txt", "ok");
  peer.endReadsAt(131072);
  auto files = ownSession();
  files->enqueueDownloads({fileAt("/big.bin", "big.bin", 0), fileAt("/small.txt", "small.txt", 2)});
  waitUntilSettled(*files);

  const auto queue = files->queue();
  EXPECT_EQ(queue[0].status, LiveTransferTaskStatus::Failed);
  EXPECT_EQ(queue[0].error, "传输不完整，请重试");
  EXPECT_FALSE(std::filesystem::exists(downloads() / "big.bin"));
  EXPECT_EQ(std::filesystem::file_size(appFiles.path() / "qv_downloads" / "live_1_big.bin"), 131072u);
  EXPECT_EQ(queue[1].status, LiveTransferTaskStatus::Done);
  EXPECT_EQ(files->banner().state, TransferBannerState::Error);
  EXPECT_EQ(files->banner().error, "传输不完整，请重试");
  EXPECT_EQ(files->banner().doneCount, 1);
  EXPECT_EQ(files->banner().totalCount, 2);
}

TEST_F(TransferTest, CancelStopsAtTheChunkAndWorkQueuedAfterItStillRuns) {
  writeFile(disk.path() / "first.bin", randomContent(400000, 4));
  writeFile(disk.path() / "second.bin", randomContent(200000, 5));
  auto files = ownSession();
  peer.holdReplies(true);
  files->enqueueDownloads({fileAt("/first.bin", "first.bin", 400000)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.requests().empty(); }, 30'000));
  files->cancelAll();
  EXPECT_EQ(files->queue()[0].status, LiveTransferTaskStatus::Canceled);
  EXPECT_EQ(files->banner().state, TransferBannerState::Idle);

  files->enqueueDownloads({fileAt("/second.bin", "second.bin", 200000)});
  peer.holdReplies(false);
  waitUntilSettled(*files);
  EXPECT_EQ(files->queue()[0].status, LiveTransferTaskStatus::Canceled);
  EXPECT_EQ(files->queue()[1].status, LiveTransferTaskStatus::Done);
  EXPECT_EQ(readFile(downloads() / "second.bin"), randomContent(200000, 5));
  EXPECT_FALSE(std::filesystem::exists(downloads() / "first.bin"));
  EXPECT_TRUE(QDir(qtPath(appFiles.path() / "qv_downloads")).isEmpty());
  const auto firstChunks = std::ranges::count_if(
      peer.requests(), [](const auto& request) { return request.value("path", "") == "/first.bin"; });
  EXPECT_EQ(firstChunks, 1);
}

TEST_F(TransferTest, RelayUploadsStopAtAHundredMegabytes) {
  TempFolder local;
  std::ofstream(local.path() / "limit.bin").close();
  std::ofstream(local.path() / "over.bin").close();
  fs::resize_file(local.path() / "limit.bin", 104857600);
  fs::resize_file(local.path() / "over.bin", 104857601);
  auto files = ownSession();
  await(files->openDirectory("/"));
  EXPECT_EQ(files->enqueueDownloads({{.name = "folder", .path = "/folder", .isDir = true}}), 0);
  EXPECT_EQ(files->banner().state, TransferBannerState::Idle);

  files->enqueueUploads(
      {{{"path", qtPath(local.path() / "over.bin")}}, {{"path", qtPath(local.path() / "limit.bin")}}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(disk.path() / "limit.bin"); }, 30'000));
  files->cancelAll();
  waitUntilSettled(*files);
  EXPECT_EQ(files->queue()[0].error, "单次中继上传暂限制 100 MB 以内");
  EXPECT_FALSE(fs::exists(disk.path() / "over.bin"));
  EXPECT_EQ(files->queue()[1].status, LiveTransferTaskStatus::Canceled);
}

TEST_F(TransferTest, RepliesAreMatchedByIdNotByOrder) {
  std::filesystem::create_directory(disk.path() / "one");
  std::filesystem::create_directory(disk.path() / "two");
  writeFile(disk.path() / "two" / "inside.txt", "x");
  auto files = ownSession();
  peer.answerInReverse(2);
  auto first = files->rpc({.op = "list", .path = "/one"});
  auto second = files->rpc({.op = "list", .path = "/two"});
  EXPECT_EQ(app::jsonText(await(first), "path"), "/one");
  EXPECT_EQ(app::jsonText(await(second), "path"), "/two");
  EXPECT_EQ(await(second)["entries"].size(), 1u);
  EXPECT_TRUE(await(first)["entries"].empty());
}

TEST_F(TransferTest, ADroppedSocketFailsWhatWaitsAndTheNextRequestOpensAnother) {
  auto files = ownSession();
  await(files->loadRoots());
  peer.holdReplies(true);
  auto waiting = files->rpc({.op = "list", .path = "/"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return peer.requests().size() == 2; }, 30'000));
  service.crashAndRestart();
  const auto failure = failureOf(waiting);
  EXPECT_TRUE(failure == "连接中断，请重试" || failure == "连接已断开") << failure->toStdString();

  peer.holdReplies(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.isOnline(owner, kDeviceId); }, 30'000));
  await(files->openDirectory("/"));
  EXPECT_TRUE(files->errorText().isEmpty()) << files->errorText().toStdString();
}

TEST_F(TransferTest, UnansweredRequestsTimeOutAndLateRepliesAreDropped) {
  auto files = ownSession({.reply = std::chrono::milliseconds(300)});
  peer.holdReplies(true);
  EXPECT_EQ(failureOf(files->rpc({.op = "roots"})), "远程主机响应超时（请确认被控端在线）");
  peer.holdReplies(false);
  EXPECT_EQ(await(files->rpc({.op = "roots"}))["entries"].size(), 1u);
}

TEST_F(TransferTest, ASessionReachesOnlyItsOwnDeviceWithItsOwnSecrets) {
  const std::string stranger = service.signUp("13900000001");
  TempFolder otherDisk;
  writeFile(otherDisk.path() / "other.txt", "x");
  FilePeer other(
      service,
      {.authToken = stranger, .deviceId = "999888777", .password = "other-pass", .folder = otherDisk.path()});

  // A stranger with the device's password is let in; without it nothing is tried with other secrets.
  auto withPassword = controllerFor(stranger, kDeviceId, kDevicePassword);
  await(withPassword->openDirectory("/"));
  EXPECT_TRUE(withPassword->errorText().isEmpty());
  auto withoutPassword = controllerFor(stranger, kDeviceId, {});
  await(withoutPassword->openDirectory("/"));
  EXPECT_EQ(withoutPassword->errorText(), "请输入设备密码");
  auto direct = controllerFor(owner, "  ", {});
  await(direct->loadRoots());
  EXPECT_EQ(direct->errorText(), "当前为直连会话，未绑定远程设备 ID，暂无法通过信令浏览文件");
  EXPECT_TRUE(other.requests().empty());
}

TEST_F(TransferTest, DisposalFailsWhatWaits) {
  auto files = ownSession();
  peer.holdReplies(true);
  auto waiting = files->rpc({.op = "roots"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.requests().empty(); }, 30'000));
  files->dispose();
  EXPECT_EQ(failureOf(waiting), "已结束远控会话");
  EXPECT_EQ(failureOf(files->rpc({.op = "roots"})), "已结束远控会话");
}

}  // namespace
}  // namespace quorvane::test
