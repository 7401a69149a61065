#include "engine/desktop/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/child_process.h"

namespace quorvane::engine::desktop {
namespace {

bool waitFor(const std::function<bool()>& condition) {
  return test::eventually([&] {
    QCoreApplication::processEvents();
    return condition();
  });
}

// The app's socket lives in the user's runtime folder; each test gets one of its own.
struct RuntimeFolder {
  test::TempFolder folder;
  QByteArray before = qgetenv("XDG_RUNTIME_DIR");
  RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.path().string())); }
  ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", before); }
};

TEST(SingleInstance, ASecondLaunchOfTheAppHandsItsLinkToTheFirst) {
  RuntimeFolder runtime;
  SingleInstance first;
  std::vector<QStringList> arrived;
  ASSERT_TRUE(first.serve([&](const QStringList& arguments) { arrived.push_back(arguments); }));

  test::ChildProcess second({.arguments = {test::builtProgram("Quorvane"), "quorvane://join?token=abc"},
                             .environment = {{"XDG_RUNTIME_DIR", runtime.folder.path().string()},
                                             {"QT_QPA_PLATFORM", "offscreen"}}});
  ASSERT_TRUE(waitFor([&] { return !arrived.empty(); })) << second.output();
  EXPECT_EQ(arrived.front(), QStringList{"quorvane://join?token=abc"});
  EXPECT_EQ(second.wait(), 0) << second.output();
  EXPECT_EQ(arrived.size(), 1u);
}

TEST(SingleInstance, TakesOverASocketLeftBehindAndKeepsOtherUsersOut) {
  RuntimeFolder runtime;
  SingleInstance nobody;
  EXPECT_FALSE(nobody.handOver({"quorvane://x"}));

  test::writeFile(nobody.socketPath().toStdString(), "stale");
  SingleInstance first;
  QStringList arrived;
  ASSERT_TRUE(first.serve([&](const QStringList& arguments) { arrived = arguments; }));
  EXPECT_EQ(std::filesystem::status(first.socketPath().toStdString()).permissions() &
                (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);

  SingleInstance late;  // Started at the same time as the first, and lost the race.
  EXPECT_FALSE(late.serve([](const QStringList&) {}));
  ASSERT_TRUE(late.handOver({"quorvane://join?token=b"}));
  ASSERT_TRUE(waitFor([&] { return !arrived.isEmpty(); }));
  EXPECT_EQ(arrived, QStringList{"quorvane://join?token=b"});
}

}  // namespace
}  // namespace quorvane::engine::desktop
