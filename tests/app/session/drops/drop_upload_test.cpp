/*
 * Tests file drops from three sides: turning a drag event into a list of local files and remote
 * names, wording the closing card, and the whole way from a drag event to transfer calls and
 * progress cards. The engine is a double that answers as scripted, emits events on request and
 * records the calls made to it, and the checks read those records. Uploads finish later than the
 * drop itself, so a test sets its answers first, drops, waits for the closing state and only then
 * compares the calls.
 */
#include "app/session/drop_upload.h"

#include <gmock/gmock.h>

#include <QTest>

#include "app/services/corner_hud_service.h"
#include "app/session/dropped_files.h"
#include "app/session/engine_calls.h"
#include "app/session/viewer_hud_state.h"
#include "app/session/viewer_session.h"

namespace quorvane::test {
namespace {

using app::DroppedFile;
using app::ViewerHudState;

// With no relPath given, the key is left out altogether, which is a different input from an empty
// relPath. A size is put in even when the caller names none, so cases without a size or a path
// build their map by hand.
QVariantMap item(const QString& path, const QVariant& relPath = {}, qint64 size = 1) {
  QVariantMap entry{{"path", path}, {"size", size}};
  if (relPath.isValid()) entry.insert("relPath", relPath);
  return entry;
}

// Nine items go in and six files come out: the empty path, the value that is no map and the map
// without a path are skipped, while a missing size only becomes 0. Without a relPath the last part
// of the local path is the name, for Windows paths too. The "." and ".." parts are dropped, so
// "../../Windows/./evil.txt" stays below Desktop.
TEST(DroppedFiles, NamesBelowTheRemoteDesktop) {
  const QVariantMap event{
      {"type", "drag_drop"},
      {"paths", QVariantList{"/ignored"}},
      {"items",
       QVariantList{item("/home/u/a.txt", "a.txt", 5), item("/home/u/photos/2024/c.png", "photos/2024/c.png"),
                    item("/home/u/notes.md"), item("C:\\Users\\u\\win.txt"),
                    item("/home/u/x/evil.txt", "../../Windows/./evil.txt"), item(""), QVariant("not a map"),
                    QVariantMap{{"relPath", "no/path.txt"}}, QVariantMap{{"path", "/home/u/nosize"}}}}};
  QStringList remote;
  for (const DroppedFile& file : app::droppedFiles(event)) {
    remote << QStringLiteral("%1 > %2 (%3)")
                  .arg(file.localPath, app::remoteDesktopPath(file.relativeName))
                  .arg(file.size);
  }
  EXPECT_EQ(remote, (QStringList{"/home/u/a.txt > Desktop\\a.txt (5)",
                                 "/home/u/photos/2024/c.png > Desktop\\photos\\2024\\c.png (1)",
                                 "/home/u/notes.md > Desktop\\notes.md (1)",
                                 "C:\\Users\\u\\win.txt > Desktop\\win.txt (1)",
                                 "/home/u/x/evil.txt > Desktop\\Windows\\evil.txt (1)",
                                 "/home/u/nosize > Desktop\\nosize (0)"}));
  EXPECT_TRUE(app::droppedFiles({{"items", "not a list"}}).isEmpty());
}

TEST(DropOutcome, TheClosingCardCountsWhatTheEngineTook) {
  struct Case {
    app::DropOutcome outcome;
    const char* title;
    const char* subtitle;
  };
  // A partial success keeps the wording of a full one and differs only in its count, 2/3. Only
  // zero accepted files switch both lines to the notice about the missing channel.
  const Case cases[] = {
      {{.total = 3, .accepted = 3},
       "已提交 3/3 个文件到远程桌面",
       "后台多路传输中（画质 4K@120Hz 无感让路）"},
      {{.total = 3, .accepted = 2},
       "已提交 2/3 个文件到远程桌面",
       "后台多路传输中（画质 4K@120Hz 无感让路）"},
      {{.total = 3, .accepted = 0}, "拖拽传输未建立 P2P 通道", "请确认已建立 P2P 连接后重试"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.outcome.title(), QString::fromUtf8(c.title));
    EXPECT_EQ(c.outcome.subtitle(), QString::fromUtf8(c.subtitle));
  }
}

// Drops onto a live session window, whose engine answers as the test says.
class DropTest : public testing::Test {
 protected:
  // The session is connected before the HUD is attached to it. Forgetting the calls comes last, so
  // that the records a test reads begin with its own drop.
  void SetUp() override {
    session.setDeviceId(QStringLiteral("123456789"));
    session.start();
    engine.emitEvent({{"connected", true}, {"statusText", "已连接"}});
    hud.setSession(&session);
    engine.forgetCalls();
  }

  void drop(const QVariantList& items) { engine.emitEvent({{"type", "drag_drop"}, {"items", items}}); }

  /// The cards of the panel, oldest first, as "id: title | subtitle".
  [[nodiscard]] QStringList cards() const {
    QStringList shown;
    for (const auto& call : engine.callsOf("hudShowOrUpdateCard")) {
      const QVariantMap card = call.arguments.toMap();
      // Only the part of the id before the first underscore is kept, so "transfer_7" would read as
      // "transfer" and the expected texts need not know the rest.
      shown << card.value("id").toString().section('_', 0, 0) + ": " + card.value("title").toString() +
                   " | " + card.value("subtitle").toString();
    }
    return shown;
  }

  [[nodiscard]] QStringList transfersStarted() const {
    QStringList started;
    for (const auto& call : engine.callsOf("startP2pFileTransfer")) {
      const QVariantMap args = call.arguments.toMap();
      started << QStringLiteral("%1 %2 %3 > %4 (%5, %6 lanes)")
                     .arg(args.value("transferId").toLongLong())
                     .arg(args.value("op").toString(), args.value("localPath").toString(),
                          args.value("remotePath").toString())
                     .arg(args.value("size").toLongLong())
                     .arg(args.value("lanes").toInt());
    }
    return started;
  }

  // Waiting runs the event loop, which lets the upload go on, for at most five seconds. Only the
  // newest card counts, and the empty check must come first because last() needs an element.
  [[nodiscard]] bool closed(const QString& title) const {
    return QTest::qWaitFor([&] { return !cards().isEmpty() && cards().last().contains(title); }, 5000);
  }

  // Declaration order matters here: the double is installed before the session and the HUD are
  // built, and the HUD is destroyed before the session it was given.
  EngineDouble& engine = sessionEngine();
  app::ViewerSession session;
  ViewerHudState hud;
};

TEST_F(DropTest, SendsEachFileThroughTheEngineAndCountsWhatItTook) {
  engine.answer("startP2pFileTransfer", [](const QVariant& args) {
    return app::MethodAnswer::of(!args.toMap().value("localPath").toString().contains("locked"));
  });
  drop({item("/home/u/a.txt", "a.txt", 5), item("/home/u/photos/2024/c.png", "photos/2024/c.png", 7000),
        item("/home/u/locked.bin")});
  ASSERT_TRUE(closed("已提交 2/3 个文件到远程桌面"));
  // The refused file was offered like the others and used up an id, 5002, so ids count attempts
  // and not successes. Its size of 1 is the default of item().
  EXPECT_EQ(transfersStarted(),
            (QStringList{"5000 push /home/u/a.txt > Desktop\\a.txt (5, 2 lanes)",
                         "5001 push /home/u/photos/2024/c.png > "
                         "Desktop\\photos\\2024\\c.png (7000, 2 lanes)",
                         "5002 push /home/u/locked.bin > Desktop\\locked.bin (1, 2 lanes)"}));
  // One card for the drop: its progress, then its end in the same place, without buttons.
  const QList<EngineDouble::Call> shown = engine.callsOf("hudShowOrUpdateCard");
  EXPECT_EQ(cards().first(), "transfer: 正在拖拽传输 1/3 个文件 | a.txt → 远程桌面");
  // The file under way counts as half done: with none of three finished that makes 0.5 / 3, about
  // 0.17.
  EXPECT_DOUBLE_EQ(shown.first().arguments.toMap().value("progress").toDouble(), 0.5 / 3);
  EXPECT_EQ(cards().last(),
            "transfer: 已提交 2/3 个文件到远程桌面 | 后台多路传输中（画质 4K@120Hz 无感让路）");
  EXPECT_EQ(shown.first().arguments.toMap().value("id"), shown.last().arguments.toMap().value("id"));
  EXPECT_TRUE(shown.last().arguments.toMap().value("actions").toList().isEmpty());
  // Neither the session's file queue nor its files button hears of the drop.
  EXPECT_TRUE(session.transfers()->queue().isEmpty());
  EXPECT_EQ(hud.filesLabel(), "文件");
  EXPECT_TRUE(engine.callsOf("sendP2pFileRpc").isEmpty());

  // The ids run on across drops; an engine that takes none ends on the notice.
  engine.forgetCalls();
  engine.answer("startP2pFileTransfer", [](const QVariant&) { return app::MethodAnswer::of(false); });
  drop({item("/home/u/b.txt"), item("/home/u/c.txt")});
  ASSERT_TRUE(closed("拖拽传输未建立 P2P 通道"));
  EXPECT_EQ(cards().last(), "transfer: 拖拽传输未建立 P2P 通道 | 请确认已建立 P2P 连接后重试");
  const QStringList again = transfersStarted();
  // Both files are tried although the first is refused, so one refusal does not end the drop.
  // Their ids follow the 5000 to 5002 of the first drop.
  ASSERT_EQ(again.size(), 2);
  EXPECT_TRUE(again[0].startsWith("5003 push /home/u/b.txt")) << again[0].toStdString();
  EXPECT_TRUE(again[1].startsWith("5004 push /home/u/c.txt")) << again[1].toStdString();
}

TEST_F(DropTest, TheCardsCancelStopsItsFileAlsoBeforeTheEngineTookIt) {
  engine.answer("startP2pFileTransfer", [](const QVariant&) { return app::MethodAnswer::of(true); });
  // Holding the call keeps its answer back until release(), which opens the gap between asking and
  // being taken in which the cancel has to arrive.
  engine.hold("startP2pFileTransfer");
  // A panel service of the test's own, which hears the panel's events on the test's engine.
  app::CornerHudService panel{app::RemoteEngine()};
  qint64 nextId = ViewerHudState::kFirstDropTransferId;
  app::DropUpload upload(
      panel,
      app::droppedFiles(
          {{"items", QVariantList{item("/home/u/big.iso", "big.iso", 1 << 30), item("/home/u/small.txt")}}}),
      QStringLiteral("1767000000000"), [&] { return nextId++; });
  upload.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.waiting() == 1; }, 5000));
  const QString card = engine.callsOf("hudShowOrUpdateCard").last().arguments.toMap().value("id").toString();
  engine.emitEvent({{"event", "hud_action"}, {"cardId", card}, {"actionId", "cancel"}});
  engine.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return upload.isFinished(); }, 5000));
  // The engine said yes to both files, yet the count is 1/2: a canceled file is not counted even
  // when its start succeeds afterwards, and the next file is still sent.
  EXPECT_EQ(cards().last(),
            "transfer: 已提交 1/2 个文件到远程桌面 | 后台多路传输中（画质 4K@120Hz 无感让路）");
  // Once when asked, and again when the engine had taken the file after all.
  QList<qint64> canceled;
  for (const auto& call : engine.callsOf("cancelP2pFileTransfer"))
    canceled << call.arguments.toMap().value("transferId").toLongLong();
  // Both cancels name 5000, the first id handed out, so small.txt with 5001 is left alone.
  EXPECT_EQ(canceled, (QList<qint64>{5000, 5000}));
}

}  // namespace
}  // namespace quorvane::test
