#include "engine/client_log.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <thread>

#include "support/temp_folder.h"

namespace quorvane::engine {
namespace {

TEST(ClientLog, KeepsTheNewestEightHundredLinesAndEveryLineOnDisk) {
  test::TempFolder folder;
  ClientLog log(folder.path() / "client.log");
  EXPECT_EQ(log.read(), "");
  for (int i = 1; i <= 801; ++i) log.append("T", "line " + std::to_string(i));

  const QStringList kept = log.read().split('\n');
  ASSERT_EQ(kept.size(), 800);
  EXPECT_TRUE(kept.front().endsWith("[T] line 2"));
  EXPECT_TRUE(kept.back().endsWith("[T] line 801"));
  static const QRegularExpression shape(R"(^\[\d\d:\d\d:\d\d\] \[T\] line 801$)");
  EXPECT_TRUE(shape.match(kept.back()).hasMatch()) << kept.back().toStdString();

  const std::string file = test::readFile(folder.path() / "client.log");
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 801);
  EXPECT_NE(file.find("[T] line 1\n"), std::string::npos);
}

TEST(ClientLog, StartsTheFileAgainAfterItIsRemovedOrCleared) {
  test::TempFolder folder;
  const auto path = folder.path() / "client.log";
  ClientLog log(path);
  log.append("A", "one");
  std::filesystem::remove(path);
  log.append("A", "two");
  const std::string recreated = test::readFile(path);
  EXPECT_EQ(std::count(recreated.begin(), recreated.end(), '\n'), 1);
  EXPECT_NE(recreated.find("[A] two\n"), std::string::npos);

  log.append("A", "three");
  log.clear();
  EXPECT_EQ(log.read(), "");
  EXPECT_EQ(test::readFile(path), "");
  log.append("B", "four");
  const std::string after = test::readFile(path);
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1);
  EXPECT_TRUE(after.ends_with("[B] four\n"));
}

TEST(ClientLog, NeverMixesLinesWrittenFromSeveralThreads) {
  test::TempFolder folder;
  ClientLog log(folder.path() / "client.log");
  const std::string message(300, 'x');
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) log.append("W", message);
    });
  }
  for (auto& writer : writers) writer.join();
  std::istringstream lines(test::readFile(folder.path() / "client.log"));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) ASSERT_TRUE(line.ends_with("] [W] " + message));
  EXPECT_EQ(count, 800);
}

}  // namespace
}  // namespace quorvane::engine
