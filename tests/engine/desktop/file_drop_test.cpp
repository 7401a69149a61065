#include "engine/desktop/file_drop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWindow>
#include <filesystem>

#include "support/temp_folder.h"

namespace quorvane::engine::desktop {
namespace {

namespace fs = std::filesystem;

QUrl urlOf(const fs::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

void makeFiles(const fs::path& folder, int count) {
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) test::writeFile(folder / ("f" + std::to_string(i)), "x");
}

QStringList relPaths(const DroppedFiles& dropped) {
  QStringList paths;
  for (const QVariant& item : dropped.items) paths.append(item.toMap().value("relPath").toString());
  paths.sort();
  return paths;
}

TEST(FileDrop, ReportsFilesWithTheirPlaceInTheDroppedTree) {
  test::TempFolder root;
  const fs::path f = root.path() / "F";
  fs::create_directories(f / "x" / "empty");
  test::writeFile(f / "x" / "y", "twelve bytes");
  test::writeFile(f / ".hidden", "h");
  fs::create_directories(f / ".cache");
  test::writeFile(f / ".cache" / "z", "z");
  fs::create_symlink(f / "x" / "y", f / "link");
  test::writeFile(root.path() / ".top", "t");
  fs::create_symlink(root.path() / ".top", root.path() / "toplink");

  const DroppedFiles dropped = expandDrop(
      {urlOf(f), urlOf(root.path() / ".top"), urlOf(root.path() / "toplink"), urlOf(root.path() / "gone")});
  EXPECT_EQ(relPaths(dropped), (QStringList{".top", "F/x/y"}));
  ASSERT_EQ(dropped.paths.size(), 2);
  const QVariantMap y = dropped.items[0].toMap();
  EXPECT_EQ(y.value("path").toString().toStdString(), (f / "x" / "y").string());
  EXPECT_EQ(dropped.paths[0], y.value("path"));
  EXPECT_EQ(y.value("size").toLongLong(), 12);

  EXPECT_TRUE(expandDrop({urlOf(f / "x" / "empty")}).items.isEmpty());
}

TEST(FileDrop, StopsAtFiveHundredFilesAndEightLevels) {
  test::TempFolder root;
  makeFiles(root.path() / "big", 700);
  EXPECT_EQ(expandDrop({urlOf(root.path() / "big")}).items.size(), 500);

  for (const char* name : {"a", "b", "c"}) makeFiles(root.path() / name, 300);
  const DroppedFiles three =
      expandDrop({urlOf(root.path() / "a"), urlOf(root.path() / "b"), urlOf(root.path() / "c")});
  ASSERT_EQ(three.items.size(), 500);
  int fromA = 0, fromB = 0, fromC = 0;
  for (const QVariant& item : three.items) {
    const QString rel = item.toMap().value("relPath").toString();
    fromA += rel.startsWith("a/");
    fromB += rel.startsWith("b/");
    fromC += rel.startsWith("c/");
  }
  EXPECT_EQ(fromA, 300);
  EXPECT_EQ(fromB, 200);
  EXPECT_EQ(fromC, 0);

  // The file "at<n>" lies n levels below the dropped folder "d": in it for n = 1.
  fs::path level = root.path() / "d";
  for (int depth = 1; depth <= 9; ++depth) {
    fs::create_directories(level);
    test::writeFile(level / ("at" + std::to_string(depth)), "x");
    level /= "l";
  }
  const QStringList deep = relPaths(expandDrop({urlOf(root.path() / "d")}));
  ASSERT_EQ(deep.size(), 8);
  EXPECT_TRUE(deep.contains("d/l/l/l/l/l/l/l/at8"));
  EXPECT_FALSE(deep.contains("d/l/l/l/l/l/l/l/l/at9"));
}

struct Watched {
  QWindow window;
  std::vector<QVariantMap> events;
  FileDropTarget target{window, [this](QVariantMap event) { events.push_back(std::move(event)); }};

  Watched() { window.resize(400, 200); }

  bool send(QEvent& event) {
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
  }
};

TEST(FileDrop, ReportsHoverAndDropAsEvents) {
  test::TempFolder root;
  test::writeFile(root.path() / "one.txt", "1");
  QMimeData files;
  files.setUrls({urlOf(root.path() / "one.txt")});
  QMimeData text;
  text.setText("plain");

  Watched watched;
  QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  EXPECT_FALSE(watched.send(textEnter));
  EXPECT_TRUE(watched.events.empty());

  QDragEnterEvent top(QPoint(100, 0), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(watched.send(top));
  QDragMoveEvent bottom(QPoint(400, 200), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(watched.send(bottom));
  QDragLeaveEvent leave;
  watched.send(leave);
  QDropEvent drop(QPointF(200, 50), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(watched.send(drop));

  ASSERT_EQ(watched.events.size(), 5u);
  const auto expectHover = [](const QVariantMap& e, bool active, double x, double y, int count) {
    EXPECT_EQ(e.value("type"), "drag_hover");
    EXPECT_EQ(e.value("active").toBool(), active);
    EXPECT_DOUBLE_EQ(e.value("xNorm").toDouble(), x);
    EXPECT_DOUBLE_EQ(e.value("yNorm").toDouble(), y);
    EXPECT_EQ(e.value("fileCount").toInt(), count);
  };
  expectHover(watched.events[0], true, 0.25, 0, 1);
  expectHover(watched.events[1], true, 1, 1, 1);
  expectHover(watched.events[2], false, 0, 0, 0);
  expectHover(watched.events[3], false, 0.5, 0.25, 0);
  EXPECT_EQ(watched.events[4].value("type"), "drag_drop");
  EXPECT_EQ(watched.events[4].value("paths").toList().size(), 1);

  // A drop that yields no file ends the hover and reports nothing more.
  fs::create_directories(root.path() / "empty");
  QMimeData nothing;
  nothing.setUrls({urlOf(root.path() / "empty")});
  QDropEvent empty(QPointF(0, 0), Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
  EXPECT_FALSE(watched.send(empty));
  ASSERT_EQ(watched.events.size(), 6u);
  EXPECT_EQ(watched.events[5].value("type"), "drag_hover");
}

}  // namespace
}  // namespace quorvane::engine::desktop
