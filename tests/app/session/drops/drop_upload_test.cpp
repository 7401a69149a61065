#include "app/session/drop_upload.h"

#include <gmock/gmock.h>

#include <QTest>
#include <memory>

#include "app/bridge/event_channel.h"
#include "app/bridge/method_channel.h"
#include "app/services/remote_access/transfer_fixture.h"
#include "app/session/dropped_files.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

using app::DroppedFile;
using app::DropUpload;
using app::LiveTransferTaskStatus;
using testing::Contains;
using testing::Not;

QVariantMap item(const QString& path, const QVariant& relPath = {}) {
  QVariantMap entry{{"path", path}, {"size", 1}};
  if (relPath.isValid()) entry.insert("relPath", relPath);
  return entry;
}

TEST(DroppedFiles, NamesBelowTheRemoteDesktop) {
  const QVariantMap event{
      {"type", "drag_drop"},
      {"paths", QVariantList{"/ignored"}},
      {"items",
       QVariantList{item("/home/u/a.txt", "a.txt"), item("/home/u/photos/2024/c.png", "photos/2024/c.png"),
                    item("/home/u/notes.md"), item("C:\\Users\\u\\win.txt"),
                    item("/home/u/x/evil.txt", "../../Windows/evil.txt"), item(""), QVariant("not a map"),
                    QVariantMap{{"relPath", "no/path.txt"}}}}};
  QStringList remote;
  for (const DroppedFile& file : app::droppedFiles(event)) {
    remote << file.localPath + " > " + app::remoteDesktopPath(file.relativeName);
  }
  EXPECT_EQ(remote,
            (QStringList{"/home/u/a.txt > Desktop\\a.txt",
                         "/home/u/photos/2024/c.png > Desktop\\photos\\2024\\c.png",
                         "/home/u/notes.md > Desktop\\notes.md", "C:\\Users\\u\\win.txt > Desktop\\win.txt",
                         "/home/u/x/evil.txt > Desktop\\Windows\\evil.txt"}));
  EXPECT_EQ(app::remoteFoldersFor(app::droppedFiles(event)),
            (QStringList{"Desktop\\photos", "Desktop\\photos\\2024", "Desktop\\Windows"}));
  EXPECT_TRUE(app::droppedFiles({{"items", "not a list"}}).isEmpty());
}

TEST(DropOutcome, TheClosingCardSaysWhatArrived) {
  struct Case {
    app::DropOutcome outcome;
    const char* title;
    const char* subtitle;
  };
  const Case cases[] = {
      {{.total = 3, .done = 3}, "已传输 3/3 个文件到远程桌面", "已保存到远程电脑的桌面"},
      {{.total = 3, .done = 2, .failed = 1, .lastError = "本地文件不存在"},
       "已传输 2/3 个文件到远程桌面",
       "1 个失败：本地文件不存在"},
      {{.total = 3, .failed = 3, .lastError = "目录不存在"}, "拖拽传输失败", "目录不存在"},
      {{.total = 3, .done = 1, .canceled = true}, "已取消拖拽传输", "已传输 1/3 个文件"},
      {{.total = 2, .interrupted = true}, "拖拽传输已中断", "已结束远控会话 · 已传输 0/2 个文件"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.outcome.title(), QString::fromUtf8(c.title));
    EXPECT_EQ(c.outcome.subtitle(), QString::fromUtf8(c.subtitle));
  }
}

/// Channels for the process's engine facade once the test's engine is gone.
struct IdleChannels final : app::MethodChannel, app::EventChannel {
  void invokeMethod(const QString&, const QVariant&, Answer answer) override {
    answer(app::MethodAnswer::notImplemented());
  }
  void listen(Sink) override {}
  void cancel() override {}
};

// Drops sent to a remote computer over the real account service, through the session's queue.
class DropTest : public TransferTest {
 protected:
  void TearDown() override {
    files.reset();
    static IdleChannels idle;
    app::RemoteEngine::install(idle, idle);
  }

  /// Local files under `local`, by relative name, and the drop of all of them.
  QList<DroppedFile> localFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    QList<DroppedFile> dropped;
    for (const auto& [name, content] : files) {
      fs::create_directories((local.path() / name).parent_path());
      writeFile(local.path() / name, content);
      dropped.append({.localPath = qtPath(local.path() / name),
                      .relativeName = QString::fromStdString(name).replace('/', '\\')});
    }
    return dropped;
  }

  /// Runs the drop to its end and answers its closing card's title and subtitle.
  QString run(DropUpload& drop) {
    drop.start();
    if (!QTest::qWaitFor([&] { return drop.isFinished(); }, 30'000)) return "never finished";
    return lastCard(kBatch).value("title").toString() + " | " + lastCard(kBatch).value("subtitle").toString();
  }

  QVariantMap lastCard(const QString& batch) const {
    QVariantMap card;
    for (const auto& call : cardsShown()) {
      if (call.arguments.toMap().value("id") == "transfer_" + batch) card = call.arguments.toMap();
    }
    return card;
  }

  QStringList cardTitles() const {
    QStringList titles;
    for (const auto& call : cardsShown()) titles << call.arguments.toMap().value("title").toString();
    return titles;
  }

  static inline const QString kBatch = QStringLiteral("1767000000000");
  TempFolder local;
  std::unique_ptr<app::LiveFileTransferController> files = ownSession();
};

TEST_F(DropTest, KeepsItsFoldersBelowTheRemoteDesktopAndSaysWhatArrived) {
  fs::create_directory(disk.path() / "Desktop");
  fs::create_directories(disk.path() / "Desktop" / "photos");  // a folder of the drop that exists already
  const std::string big = randomContent(300000, 7);
  DropUpload drop(*files, *cards,
                  localFiles({{"a.txt", "hello"}, {"photos/b.jpg", big}, {"photos/2024/c.png", ""}}), kBatch);
  EXPECT_EQ(run(drop), "已传输 3/3 个文件到远程桌面 | 已保存到远程电脑的桌面");

  EXPECT_EQ(readFile(disk.path() / "Desktop" / "a.txt"), "hello");
  EXPECT_TRUE(readFile(disk.path() / "Desktop" / "photos" / "b.jpg") == big);
  EXPECT_TRUE(fs::exists(disk.path() / "Desktop" / "photos" / "2024" / "c.png"));
  EXPECT_THAT(cardTitles(), Contains("正在拖拽传输 1/3 个文件"));
  // The drop's own card is the only one that tells of its files.
  for (const QString& title : cardTitles()) EXPECT_FALSE(title.startsWith("上传完成")) << title.toStdString();
  for (const auto& task : files->queue()) {
    EXPECT_EQ(task.status, LiveTransferTaskStatus::Done) << task.error.value_or("").toStdString();
  }
}

TEST_F(DropTest, FailuresAreCountedAndNoneArrivingIsAFailure) {
  {
    fs::create_directory(disk.path() / "Desktop");
    QList<DroppedFile> dropped = localFiles({{"one.txt", "1"}, {"gone.txt", "2"}, {"three.txt", "3"}});
    fs::remove(local.path() / "gone.txt");
    DropUpload drop(*files, *cards, dropped, kBatch);
    EXPECT_EQ(run(drop), "已传输 2/3 个文件到远程桌面 | 1 个失败：本地文件不存在");
  }
  fs::remove_all(disk.path() / "Desktop");
  DropUpload drop(*files, *cards, localFiles({{"four.txt", "4"}, {"five.txt", "5"}}), kBatch);
  EXPECT_EQ(run(drop), "拖拽传输失败 | 目录不存在");
}

TEST_F(DropTest, TheCardsCancelStopsTheWholeDropAndNothingElse) {
  fs::create_directory(disk.path() / "Desktop");
  writeFile(disk.path() / "keep.bin", randomContent(1000, 3));
  DropUpload drop(
      *files, *cards,
      localFiles({{"first.bin", randomContent(400000, 1)}, {"second.bin", "2"}, {"third.bin", "3"}}), kBatch);
  peer.holdReplies(true);
  drop.start();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::ranges::any_of(
            peer.requests(), [](const auto& request) { return request.value("op", "") == "write_chunk"; });
      },
      30'000));
  // A download that the user queued in the sheet meanwhile.
  files->enqueueDownloads({{.name = "keep.bin", .path = "/keep.bin", .isDir = false, .size = 1000}});
  engine.emitEvent({{"event", "hud_action"}, {"cardId", "transfer_" + kBatch}, {"actionId", "cancel"}});
  peer.holdReplies(false);
  waitUntilSettled(*files);

  EXPECT_TRUE(drop.isFinished());
  EXPECT_EQ(lastCard(kBatch).value("title"), "已取消拖拽传输");
  EXPECT_EQ(lastCard(kBatch).value("subtitle"), "已传输 0/3 个文件");
  EXPECT_FALSE(fs::exists(disk.path() / "Desktop" / "second.bin"));
  EXPECT_FALSE(fs::exists(disk.path() / "Desktop" / "third.bin"));
  const auto firstChunks = std::ranges::count_if(
      peer.requests(), [](const auto& request) { return request.value("op", "") == "write_chunk"; });
  EXPECT_EQ(firstChunks, 1) << "the file in flight stops after its chunk";
  EXPECT_EQ(readFile(downloads() / "keep.bin"), randomContent(1000, 3));
  EXPECT_THAT(cardTitles(), Not(Contains("上传完成：first.bin")));
}

}  // namespace
}  // namespace quorvane::test
