#include "platform/path_monitor.h"

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/descriptor_limit.h"
#include "support/inbox.h"

namespace quorvane::platform {
namespace {

bool runs(const std::string& script) {
  return test::ChildProcess({.arguments = {"sh", "-ec", "PATH=$PATH:/usr/sbin:/sbin; " + script}}).wait() ==
         0;
}

/// Needs a network of its own, so it starts the test program again inside one.
TEST(PathMonitor, FollowsALinkThatComesAndLosesItsCarrier) {
  if (std::getenv("QUORVANE_TEST_OWN_NETWORK") == nullptr) {
    if (!runs("unshare -rn ip link add near type veth peer name far"))
      GTEST_SKIP() << "no network namespaces here";
    test::ChildProcess inside(
        {.arguments = {"unshare", "-rn", std::filesystem::read_symlink("/proc/self/exe"),
                       "--gtest_filter=PathMonitor.*"},
         .environment = {{"QUORVANE_TEST_OWN_NETWORK", "1"}}});
    EXPECT_EQ(inside.wait(3 * test::kPatience), 0) << inside.output();
    return;
  }

  test::Inbox<NetworkPath> paths;
  const PathMonitor monitor([&](const NetworkPath& path) { paths.add(path); });
  ASSERT_TRUE(paths.waitFor(1));
  EXPECT_FALSE(paths.all()[0].satisfied);

  ASSERT_TRUE(
      runs("ip link add near type veth peer name far; ip address add 10.1.0.2/24 dev near;"
           "ip link set near up; ip link set far up"));
  ASSERT_TRUE(test::eventually([&] { return paths.all().back().satisfied; }));
  const NetworkPath connected = paths.all().back();
  EXPECT_TRUE(connected.supportsIpv4);
  EXPECT_FALSE(connected.supportsIpv6);
  ASSERT_EQ(connected.interfaces.size(), 1u);
  EXPECT_EQ(connected.interfaces[0].name, "near");

  ASSERT_TRUE(runs("ip link set far down"));
  EXPECT_TRUE(test::eventually([&] { return !paths.all().back().satisfied; }));
}

TEST(PathMonitor, ReportsOnceAndStillEndsWhenItHasNoDescriptors) {
  if (!test::NoMoreDescriptors::kWorksHere)
    GTEST_SKIP() << "the address checker needs descriptors of its own";
  test::Inbox<NetworkPath> paths;
  {
    const test::NoMoreDescriptors none;
    const PathMonitor monitor([&](const NetworkPath& path) { paths.add(path); });
    ASSERT_TRUE(paths.waitFor(1));
  }
  EXPECT_EQ(paths.all().size(), 1u);
}

}  // namespace
}  // namespace quorvane::platform
