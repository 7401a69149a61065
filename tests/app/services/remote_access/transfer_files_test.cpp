#include "app/services/transfer_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/services/live_transfer_task.h"
#include "support/temp_folder.h"

namespace quorvane::app {
namespace {

void touch(const QString& path, const QByteArray& content = "x") {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

TEST(TransferFiles, RemoteNamesCannotLeaveTheDownloadsFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.pdf", "report.pdf"}, {"../../.bashrc", ".bashrc"}, {"C:\\Users\\a\\..\\b.txt", "b.txt"},
      {"/etc/passwd", "passwd"},    {"", "download.bin"},         {".", "download.bin"},
      {"..", "download.bin"},       {"a/..", "download.bin"},     {"dir\\", "download.bin"},
  };
  for (const auto& [remote, local] : cases)
    EXPECT_EQ(downloadName(QString::fromUtf8(remote)), local) << remote;
}

TEST(TransferFiles, PartFilesAndRemotePaths) {
  EXPECT_EQ(partFileName(7, "a:b?.txt"), "live_7_a_b_.txt");
  EXPECT_EQ(partFileName(1, "x<>|*\"/\\y"), "live_1_x_______y");
  EXPECT_EQ(joinRemotePath("C:\\", "a"), "C:\\a");
  EXPECT_EQ(joinRemotePath("/home/", "a"), "/home/a");
  EXPECT_EQ(joinRemotePath("C:\\Users", "a"), "C:\\Users\\a");
}

TEST(TransferFiles, AFinishedDownloadTakesTheFirstFreeName) {
  const test::TempFolder home;
  const QString homePath = QString::fromStdString(home.path().string());
  const QString downloads = homePath + "/Downloads";
  struct Case {
    const char* name;
    QStringList existing;
    const char* saved;
  };
  const Case cases[] = {
      {"report.pdf", {"report.pdf", "report (1).pdf"}, "report (2).pdf"},
      {".profile", {".profile"}, ".profile (1)"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
      {"new.txt", {}, "new.txt"},
  };
  for (const Case& one : cases) {
    QDir(downloads).removeRecursively();
    QDir().mkpath(downloads);
    for (const QString& name : one.existing) touch(downloads + "/" + name);
    const QString part = homePath + "/part";
    touch(part, "content");
    EXPECT_EQ(moveIntoHomeDownloads(part, one.name, homePath), downloads + "/" + one.saved) << one.name;
    EXPECT_FALSE(QFile::exists(part));
    QFile saved(downloads + "/" + one.saved);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "content");
  }
}

TEST(TransferFiles, WithoutAHomeThePartFileStays) {
  const test::TempFolder folder;
  const QString part = QString::fromStdString((folder.path() / "part").string());
  touch(part);
  EXPECT_EQ(moveIntoHomeDownloads(part, "a.txt", ""), part);
  EXPECT_TRUE(QFile::exists(part));
}

TEST(TransferBanner, CountsAndActiveTasks) {
  using Status = LiveTransferTaskStatus;
  const auto make = [](qint64 id, Status status) {
    return LiveTransferTask{.id = id, .name = QString::number(id), .status = status};
  };
  TransferBanner banner;
  const QList<LiveTransferTask> queue = {make(1, Status::Done), make(2, Status::Canceled),
                                         make(3, Status::Pending)};
  banner.syncFromQueue(queue);
  EXPECT_EQ(banner.state, TransferBannerState::Idle);
  EXPECT_EQ(banner.totalCount, 2);
  EXPECT_EQ(banner.doneCount, 1);
  banner.syncFromQueue(queue, true);
  EXPECT_EQ(banner.state, TransferBannerState::Running);
  EXPECT_EQ(banner.fileName, "3");
  EXPECT_EQ(banner.activeCount(queue), 1);

  // Nothing queued any more while the banner still runs: what is left of the batch.
  banner.totalCount = 5;
  banner.doneCount = 3;
  EXPECT_EQ(banner.activeCount({}), 2);
  banner.doneCount = 5;
  EXPECT_EQ(banner.activeCount({}), 1);
  banner.state = TransferBannerState::Done;
  EXPECT_EQ(banner.activeCount({}), 0);
}

}  // namespace
}  // namespace quorvane::app
