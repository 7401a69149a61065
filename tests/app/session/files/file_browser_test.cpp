/*
 * Drives the remote file browser and its transfer pill through a real window, from the tap on a
 * row to the bytes on disk. Listings and file contents come from a peer that serves a temporary
 * folder through a running account service, while video, input and the local file picker are
 * played by the engine double. The tests find items by object name, tap them with mouse events and
 * poll until the expected text or state appears. Holding the peer's replies freezes a listing or
 * transfer midway, so that states which would otherwise pass too quickly can be checked.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QTest>
#include <memory>
#include <random>

#include "app/session/engine_calls.h"
#include "app/session/live_file_transfer_sheet_model.h"
#include "app/session/session_scene.h"
#include "app/session/session_services.h"
#include "app/session/signed_in_services.h"
#include "support/file_peer/file_peer.h"
#include "support/qt/key_typing.h"
#include "support/service/running_service.h"
#include "support/temp_folder.h"

// Statically linked QML plugins have to be named like this, or the imports in the test scene would
// not find their modules. The macro must stand outside any namespace.
Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SessionPlugin)

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kDeviceId = "555666777";
constexpr const char* kDevicePassword = "peer-pass";
const QString kTimedOut = QStringLiteral("远程主机响应超时（请确认被控端在线）");

QString qtPath(const fs::path& path) {
  return QString::fromStdString(path.string());
}

/// Any item under `from` with this object name, also inside views and popups.
QQuickItem* itemNamed(QQuickItem* from, const QString& name) {
  if (from == nullptr) return nullptr;
  if (from->objectName() == name) return from;
  // The walk follows visual children and not QObject children, because view delegates and popup
  // contents hang below the window only visually. It goes depth first, so of two items with the
  // same name the earlier one wins.
  for (QQuickItem* child : from->childItems()) {
    if (QQuickItem* found = itemNamed(child, name)) return found;
  }
  return nullptr;
}

// isVisible() already takes hidden ancestors into account, but opacity is the item's own: an item
// inside a faded-out parent still counts as shown.
bool shown(QQuickItem* item) {
  return item != nullptr && item->isVisible() && item->opacity() > 0;
}

// The size is also the seed, so a given size yields the same bytes on every run and a failure can
// be repeated, while the 600,000 and 400,000 byte files differ in content.
std::string randomBytes(size_t size) {
  std::minstd_rand random(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Files written one right after another may get almost the same time, so sorting by time needs
// ages set by hand.
void setAge(const fs::path& path, std::chrono::hours age) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// The session screen in a real window over the engine double, with the window's overlay for the
// browser, and a real account service with a remote computer on it that serves `disk`. Taps are
// real pointer events.
class FileBrowserTest : public testing::Test {
 protected:
  // The environment is set before any scene is opened. HOME points to a temporary folder, which is
  // why downloads are later looked for in home.path() / "Downloads" and the user's own folder
  // stays untouched.
  void SetUp() override {
    qputenv("QUORVANE_UNDER_TEST", "1");
    qputenv("QUORVANE_SERVICE_URL", QByteArray::fromStdString(service.url()));
    qputenv("HOME", home.path().c_str());
    engine.filesDir = qtPath(appFiles.path());
    ASSERT_NO_FATAL_FAILURE(signedIn.signIn(service.url(), owner, QStringLiteral("13800000000")));
    QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
  }

  // The scene goes first and gets 100 ms for deletions that are still queued, and only then are
  // the services it uses taken away.
  void TearDown() override {
    root.reset();
    QTest::qWait(100);
    app::SessionServices::install({});
  }

  // Builds the scene with the id and password filled in as %1 and %2. A failed assertion in here
  // only leaves this helper, and the calling test runs on.
  void open(QSize size, const QString& deviceId = kDeviceId, const QString& password = kDevicePassword) {
    const QString scene = QStringLiteral(R"(
import QtQuick
import Quorvane.Design
import Quorvane.Session

Item {
    ViewerScreen {
        objectName: "screen"
        anchors.fill: parent
        deviceId: "%1"
        password: "%2"
        displayName: "书房电脑"
        autoConnect: true
    }
    QvOverlayHost { anchors.fill: parent }
}
)")
                              .arg(deviceId, password);
    root = showScene(qml, window, scene.toUtf8(), size);
    ASSERT_NE(sessionOf(root.get()), nullptr);
    QTest::qWait(50);
  }

  // Searches the live window anew on each call, so a null result is how the tests see that a sheet
  // or dialog has closed. Don't keep the pointer across a close.
  QQuickItem* item(const QString& name) { return itemNamed(window.contentItem(), name); }

  // Clicks the middle of the item as it lies at this moment, after moving the pointer there. Items
  // that are missing or not shown fail here, so a tap also proves that its target was visible.
  void tap(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_TRUE(shown(target)) << name.toStdString();
    const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
    QTest::mouseMove(&window, centre.toPoint());
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QTest::qWait(30);
  }

  /// Opens the browser as the HUD's files button does, and waits for its listing.
  app::LiveFileTransferSheetModel* openBrowser() {
    QMetaObject::invokeMethod(item(QStringLiteral("screen")), "openFileBrowser");
    return browser();
  }
  // Null while no sheet is open, and also if the sheet has not been created yet right after
  // opening. Helpers such as rowNames() use the result unchecked and need an open sheet.
  app::LiveFileTransferSheetModel* browser() {
    QQuickItem* sheet = item(QStringLiteral("fileSheet"));
    return sheet != nullptr ? sheet->property("browserModel").value<app::LiveFileTransferSheetModel*>()
                            : nullptr;
  }
  // An empty folder never counts as listed, since at least one entry is required. Tests that enter
  // one wait for emptyText or the path line instead.
  bool listed(app::LiveFileTransferSheetModel* files) {
    return files != nullptr && !files->loading() && files->errorText().isEmpty() &&
           files->entries()->count() > 0;
  }
  void waitForListing() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(browser()); }, 30'000));
    QTest::qWait(300);  // the dialog has grown in
  }
  QStringList rowNames() {
    QStringList names;
    for (const auto& entry : browser()->entries()->entries()) names << entry.name;
    return names;
  }
  // A missing item reads as an empty text, so a wait can poll for a text before its item exists.
  QString text(const QString& name) {
    return item(name) != nullptr ? item(name)->property("text").toString() : QString();
  }

  // The window size is part of the name, as in file-list-900x620.png, so the runs at different
  // sizes don't overwrite each other's pictures.
  void shoot(const QString& name) {
    window.grabWindow().save(QStringLiteral("%1/%2-%3x%4.png")
                                 .arg(QStringLiteral(QUORVANE_SCREENSHOTS), name)
                                 .arg(window.width())
                                 .arg(window.height()));
  }

  // Members are built in this order and destroyed in reverse: the peer needs the service, the
  // owner's token and the disk folder, and the scene in root must be gone before the window and
  // the QML engine.
  RunningService service;
  std::string owner = service.signUp();
  TempFolder disk;
  TempFolder home;
  TempFolder appFiles;
  FilePeer peer{
      service,
      {.authToken = owner, .deviceId = kDeviceId, .password = kDevicePassword, .folder = disk.path()}};
  EngineDouble& engine = sessionEngine();
  SignedInServices signedIn;
  QQmlEngine qml;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
};

// The same at the smallest and the default window sizes, each with its pictures.
class FileBrowserAtSize : public FileBrowserTest, public testing::WithParamInterface<QSize> {};
INSTANTIATE_TEST_SUITE_P(WindowSizes, FileBrowserAtSize, testing::Values(QSize(900, 620), QSize(1180, 760)));

TEST_P(FileBrowserAtSize, BrowsesSortsAndMakesAFolder) {
  fs::create_directory(disk.path() / "docs");
  fs::create_directory(disk.path() / "Music");
  writeFile(disk.path() / "a.txt", std::string(5, 'a'));
  writeFile(disk.path() / "b.txt", std::string(300, 'b'));
  writeFile(disk.path() / "C.bin", std::string(2000, 'c'));
  writeFile(disk.path() / "d.bin", std::string(300, 'd'));
  setAge(disk.path() / "a.txt", 1h);
  setAge(disk.path() / "b.txt", 3h);
  setAge(disk.path() / "C.bin", 2h);
  setAge(disk.path() / "d.bin", 4h);
  open(GetParam());
  openBrowser();
  waitForListing();
  // The start page lists roots and is no folder itself, so there is nothing above it, and
  // uploading or making a folder is answered with a notice instead of a dialog.
  EXPECT_EQ(text("pathLine"), "远程磁盘与常用目录 · 不中断画面");
  EXPECT_FALSE(shown(item("upButton")));
  tap("uploadButton");
  EXPECT_EQ(text("noticeText"), "请先进入目标磁盘或文件夹后再上传");
  tap("newFolderButton");
  EXPECT_EQ(text("noticeText"), "请先进入磁盘或文件夹再新建目录");
  EXPECT_EQ(item("newFolderDialog"), nullptr);

  tap("row:磁盘");
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames().size() == 6; }, 30'000));
  EXPECT_EQ(text("pathLine"), "/");
  EXPECT_EQ(rowNames(), QStringList({"docs", "Music", "a.txt", "b.txt", "C.bin", "d.bin"}));
  tap("sortChip2");
  EXPECT_EQ(item("sortChip2")->property("label").toString(), "大小 ↓");
  EXPECT_EQ(rowNames(), QStringList({"Music", "docs", "C.bin", "d.bin", "b.txt", "a.txt"}))
      << "folders first, largest first, equal sizes by name descending";
  // The first tap moves the sort to this chip and the second turns its direction. The two folders
  // stay in front and are cut off by mid(2), leaving ages of 4, 3, 2 and 1 hours.
  tap("sortChip1");
  tap("sortChip1");
  EXPECT_EQ(item("sortChip1")->property("label").toString(), "时间 ↑");
  EXPECT_EQ(item("sortChip2")->property("label").toString(), "大小");
  EXPECT_EQ(rowNames().mid(2), QStringList({"d.bin", "b.txt", "C.bin", "a.txt"})) << "oldest first";
  shoot(QStringLiteral("file-list"));

  tap("row:b.txt");
  tap("row:d.bin");
  EXPECT_TRUE(shown(item("selectionBar")));
  EXPECT_EQ(browser()->selectionText(), "已选 2 个文件");
  // Tapping a file selects it, but tapping a folder enters it, and the selection made in the old
  // folder is dropped on the way.
  tap("row:docs");
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("pathLine") == "/docs"; }, 30'000));
  EXPECT_FALSE(shown(item("selectionBar")));
  EXPECT_TRUE(shown(item("emptyText")));
  shoot(QStringLiteral("file-empty"));

  tap("newFolderButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("folderName") != nullptr; }, 5000));
  QTest::qWait(300);
  // The spaces around the name are trimmed: the notice, the folder on disk and the new row all say
  // "photos".
  typeCharacters(window, QStringLiteral("  photos "));
  QTest::keyClick(&window, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("noticeText") == "已创建文件夹「photos」"; }, 30'000));
  EXPECT_TRUE(fs::is_directory(disk.path() / "docs" / "photos"));
  EXPECT_EQ(rowNames(), QStringList({"photos"}));

  tap("upButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("pathLine") == "/"; }, 30'000));
  // Even at "/" there is a way up, because the list of roots lies above it.
  EXPECT_TRUE(shown(item("upButton")));
  tap("closeButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("fileSheet") == nullptr; }, 5000));

  // Opened again, it shows the folder where it was left without asking again, sorted afresh.
  const auto asked = peer.requests().size();
  openBrowser();
  QTest::qWait(300);
  EXPECT_EQ(text("pathLine"), "/");
  EXPECT_EQ(rowNames().first(), "docs");
  EXPECT_EQ(peer.requests().size(), asked);

  // Left in an empty folder, it starts again at the roots.
  tap("row:docs");
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames() == QStringList({"photos"}); }, 30'000));
  tap("row:photos");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(item("emptyText")); }, 30'000));
  tap("closeButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("fileSheet") == nullptr; }, 5000));
  openBrowser();
  waitForListing();
  EXPECT_EQ(text("pathLine"), "远程磁盘与常用目录 · 不中断画面");
  EXPECT_EQ(rowNames(), QStringList({"磁盘"}));
  tap("row:磁盘");
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("pathLine") == "/"; }, 30'000));

  // A browser still open when its session's screen goes closes with it, and so does the new-folder
  // dialog open over it.
  tap("newFolderButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("folderName") != nullptr; }, 5000));
  // Deleting a child item takes it out of its parent, so root stays valid and won't delete it a
  // second time.
  delete item("screen");
  EXPECT_TRUE(QTest::qWaitFor([&] { return item("fileSheet") == nullptr; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return item("newFolderDialog") == nullptr; }, 5000));
}

TEST_P(FileBrowserAtSize, DownloadsAndUploadsShowTheirProgressOnThePill) {
  const std::string big = randomBytes(600'000);
  writeFile(disk.path() / "big.bin", big);
  writeFile(disk.path() / "small.txt", "small");
  fs::create_directory(disk.path() / "inbox");
  TempFolder local;
  const std::string mine = randomBytes(400'000);
  writeFile(local.path() / "mine.bin", mine);
  // Stands in for the system's file picker, so the upload button gets mine.bin without a dialog.
  engine.answer("pickLocalFiles", [&](const QVariant&) {
    return app::MethodAnswer::of(QVariantList{QVariantMap{{"path", qtPath(local.path() / "mine.bin")}}});
  });
  open(GetParam());
  engine.emitEvent(
      {{"connected", true}, {"statusText", "已连接"}, {"videoWidth", 1600}, {"videoHeight", 900}});
  QTest::qWait(300);
  EXPECT_EQ(item("transferPill")->width(), 0) << "nothing while idle";
  engine.forgetCalls();
  // The idle pill must not swallow clicks in its corner. In the small window this point is (30,
  // 600), and the press has to reach the engine as remote input.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(30, GetParam().height() - 20));
  EXPECT_TRUE(inputLines(engine).join(' ').contains("button 1 down")) << "the corner is the video's";
  openBrowser();
  waitForListing();
  tap("row:磁盘");
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames().contains("big.bin"); }, 30'000));

  // With replies held, neither download can finish, so the count, the zero speed and the waiting
  // row can be checked without a race. The queue lists newest first, while the transfers run in
  // the order they were added, hence big.bin on the pill.
  peer.holdReplies(true);
  tap("row:big.bin");
  tap("row:small.txt");
  tap("downloadSelected");
  EXPECT_EQ(text("noticeText"), "已加入后台传输（2 个文件），可关闭窗口继续操控");
  EXPECT_FALSE(shown(item("selectionBar")));
  EXPECT_EQ(item("queueChip")->property("label").toString(), "队列 (2)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(item("transferCard")); }, 5000));
  EXPECT_EQ(text("pillTitle"), "big.bin");
  EXPECT_EQ(text("pillCount"), "1/2");
  EXPECT_EQ(text("pillSpeed"), "0 KB/s");
  tap("queueChip");
  EXPECT_TRUE(shown(item("queuePanel")));
  EXPECT_EQ(item("queueAction")->property("label").toString(), "全部取消");
  const auto queue = browser()->queueRows();
  ASSERT_EQ(queue.size(), 2);
  EXPECT_EQ(queue[0].toMap().value("name"), "small.txt") << "newest first";
  EXPECT_EQ(queue[0].toMap().value("status"), "等待中");
  shoot(QStringLiteral("file-queue"));
  tap("closeButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("fileSheet") == nullptr; }, 5000));
  peer.holdReplies(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("pillCount") == "2/2"; }, 30'000)) << "the second file";
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("pillTitle") == "传输完成"; }, 30'000));
  EXPECT_EQ(text("pillDetail"), "small.txt");
  EXPECT_EQ(readFile(home.path() / "Downloads" / "big.bin"), big);
  EXPECT_EQ(readFile(home.path() / "Downloads" / "small.txt"), "small");

  // A tap on the card opens the browser where it was left, and never reaches the remote computer.
  engine.forgetCalls();
  tap("transferCard");
  EXPECT_FALSE(inputLines(engine).join(' ').contains("button"))
      << inputLines(engine).join(", ").toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return browser() != nullptr; }, 5000));
  QTest::qWait(300);
  EXPECT_EQ(text("pathLine"), "/");
  EXPECT_FALSE(shown(item("queuePanel"))) << "the panel starts closed";
  tap("queueChip");
  // The same button changes its meaning with the queue: it cancels while something is running and
  // clears the records once all is done.
  EXPECT_EQ(item("queueAction")->property("label").toString(), "清空记录");
  tap("row:inbox");
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("pathLine") == "/inbox"; }, 30'000));
  peer.holdReplies(true);
  tap("uploadButton");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return text("noticeText").startsWith("已加入后台传输（1 个文件）"); }, 5000));
  tap("closeButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("fileSheet") == nullptr; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("pillTitle") == "mine.bin"; }, 5000));
  EXPECT_TRUE(shown(item("pillPercent")));
  shoot(QStringLiteral("pill-card"));
  tap("pillFold");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return shown(item("transferBadge")) && !shown(item("transferCard")); }, 5000));
  // The peer is still holding its replies, so no progress has been made and the badge has to read
  // 0%.
  EXPECT_EQ(text("badgePercent"), "0%");
  shoot(QStringLiteral("pill-badge"));
  peer.holdReplies(false);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The file may exist before all of its bytes are there, so the wait compares the content
        // too, and it checks for existence before reading.
        return fs::exists(disk.path() / "inbox" / "mine.bin") &&
               readFile(disk.path() / "inbox" / "mine.bin") == mine;
      },
      30'000));
  // The end comes in steps: the percentage gives way first while the badge stays, then the pill
  // shrinks to width 0, and the badge is given one more second to vanish.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(item("badgePercent")); }, 30'000)) << "the check";
  EXPECT_TRUE(shown(item("transferBadge"))) << "folded it stays";
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("transferPill")->width() == 0; }, 10'000)) << "then goes";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(item("transferBadge")); }, 1000));
}

TEST_F(FileBrowserTest, AFailedBatchShowsItsErrorAsTheCardsTitle) {
  writeFile(disk.path() / "cut.bin", randomBytes(300'000));
  // Reads stop at 131,072 of the 300,000 bytes, so the download ends short without the connection
  // failing. It has to be reported as incomplete and not as done.
  peer.endReadsAt(131072);
  open({900, 620});
  openBrowser();
  waitForListing();
  tap("row:磁盘");
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames().contains("cut.bin"); }, 30'000));
  tap("download:cut.bin");
  EXPECT_EQ(text("noticeText"), "已加入后台传输「cut.bin」");
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("pillTitle") == "传输不完整，请重试"; }, 30'000));
  EXPECT_FALSE(shown(item("pillPercent")));
  tap("queueChip");
  ASSERT_EQ(browser()->queueRows().size(), 1);
  EXPECT_EQ(browser()->queueRows()[0].toMap().value("status"), "传输不完整，请重试");
  EXPECT_TRUE(browser()->queueRows()[0].toMap().value("failed").toBool());
  shoot(QStringLiteral("pill-error"));
}

TEST_F(FileBrowserTest, AHostThatDoesNotAnswerShowsTheTimeOutAndRetryRecovers) {
  // Replies are held before the screen opens, so that even the first listing stays unanswered. The
  // 40 seconds leave room for the browser's own time limit to strike, and the retry then works in
  // the same sheet.
  peer.holdReplies(true);
  open({900, 620});
  openBrowser();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(item("loadingSpinner")); }, 5000));
  QTest::qWait(300);
  shoot(QStringLiteral("file-loading"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(item("errorView")); }, 40'000)) << "no hang";
  EXPECT_EQ(text("errorText"), kTimedOut);
  shoot(QStringLiteral("file-error"));
  peer.holdReplies(false);
  tap("retryButton");
  waitForListing();
  EXPECT_EQ(rowNames(), QStringList({"磁盘"}));
}

TEST_F(FileBrowserTest, UsesOnlyThisSessionsDeviceAndPassword) {
  // The last connection made elsewhere points at another computer.
  const std::string stranger = service.signUp("13900000001");
  TempFolder otherDisk;
  FilePeer other(
      service,
      {.authToken = stranger, .deviceId = "999888777", .password = "other-pass", .folder = otherDisk.path()});
  // The stored settings now name the other computer with valid credentials, so falling back on
  // them would show up as requests to that peer.
  signedIn.store->updateNetworkSettings(QStringLiteral("999888777"), QStringLiteral("other-pass"));

  open({900, 620}, QString(), QString());  // an assist-link session names no device
  openBrowser();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(item("errorView")); }, 30'000));
  EXPECT_EQ(text("errorText"), "当前为直连会话，未绑定远程设备 ID，暂无法通过信令浏览文件");
  // Both scenes use the same object names, so the first must be gone before the next opens, or
  // item() could find the old sheet.
  root.reset();
  QTest::qWait(100);

  // An id typed in groups must reach the same device: "555 666 777" finds the peer that is
  // registered as 555666777.
  open({900, 620}, QStringLiteral("555 666 777"), QStringLiteral("peer-pass"));
  openBrowser();
  waitForListing();
  EXPECT_FALSE(peer.requests().empty());
  EXPECT_TRUE(other.requests().empty());
}

}  // namespace
}  // namespace quorvane::test
