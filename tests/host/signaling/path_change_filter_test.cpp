#include "host/signaling/path_change_filter.h"

#include <gmock/gmock.h>

#include <latch>

#include "support/inbox.h"

namespace quorvane::host {
namespace {

TEST(PathChangeFilter, ABurstGivesOneReactionAndALostPathNone) {
  const platform::NetworkPath wifi{
      .satisfied = true, .supportsIpv4 = true, .interfaces = {{"w", platform::InterfaceType::kWifi}}};
  std::latch burstIsQueued(1);
  test::Inbox<std::string> events;
  const auto log = [&](std::string_view, std::string_view line) {
    burstIsQueued.wait();
    events.add(std::string(line));
  };
  PathChangeFilter filter([&] { events.add("reaction"); }, log, 1ms);
  for (const platform::NetworkPath& path : {wifi, platform::NetworkPath(), wifi, wifi}) filter.report(path);
  burstIsQueued.count_down();
  ASSERT_TRUE(events.waitFor(3));
  filter.report({});
  ASSERT_TRUE(events.waitFor(4));

  using testing::StartsWith;
  EXPECT_THAT(events.all(),
              testing::ElementsAre("rtnetlink baseline: satisfied[v4=1,v6=0,if=w:wifi]",
                                   StartsWith("rtnetlink path changed (unsatisfied["), "reaction",
                                   StartsWith("rtnetlink path unsatisfied (satisfied[")));
}

}  // namespace
}  // namespace quorvane::host
