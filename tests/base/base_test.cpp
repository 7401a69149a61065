#include <gmock/gmock.h>
#include <sched.h>

#include <cstdlib>
#include <future>

#include "base/band_pool.h"
#include "base/log.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/url.h"

namespace quorvane {
namespace {

TEST(Text, Base64MatchesRfc4648) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(toBase64(asBytes(plain)), encoded);
    EXPECT_EQ(fromBase64(encoded), toBytes(asBytes(plain)));
  }
  for (const char* bad : {"Zg", "Z===", "Zg=a", "Zm9-", "Zm 9"}) EXPECT_FALSE(fromBase64(bad)) << bad;
}

TEST(Text, TellsWellFormedUtf8) {
  EXPECT_TRUE(isValidUtf8("aé远程😀"));
  for (const char* bad :
       {"\x80", "\xc0\xaf", "\xe8\xbf", "\xe8\x28\xa1", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
    EXPECT_FALSE(isValidUtf8(bad)) << toHex(asBytes(bad));
  }
}

TEST(Url, IsTakenApartOrRefused) {
  const auto parts = [](const char* text) {
    const Url url = Url::parse(text).value();
    return concat(url.host, " ", url.port, " ", url.toString());
  };
  EXPECT_EQ(parts("WSS://example.org/ws?a=1#top"), "example.org 443 wss://example.org/ws?a=1");
  EXPECT_EQ(parts("http://[::1]:23880"), "::1 23880 http://[::1]:23880/");
  EXPECT_EQ(parts("ws://[::1]?a"), "::1 80 ws://[::1]/?a");
  for (const char* bad :
       {"example.org", "ftp://a", "http://", "http://a:65536", "http://u@a", "http://a/\r\nX: y"}) {
    EXPECT_FALSE(Url::parse(bad)) << bad;
  }
}

TEST(Settings, TheOtherAddressesFollowFromTheService) {
  setenv("QUORVANE_SERVICE_URL", "https://desk.example:8443/", 1);
  setenv("QUORVANE_STUN_SERVERS", "a.example, b.example, ", 1);
  const Settings settings = Settings::fromEnvironment();
  EXPECT_EQ(settings.serviceUrl, "https://desk.example:8443");
  EXPECT_EQ(settings.signalingUrl(), "wss://desk.example:8443/ws");
  EXPECT_EQ(settings.serviceHost(), "desk.example");
  EXPECT_THAT(settings.stunServers, testing::ElementsAre("a.example", "b.example"));
}

TEST(Log, AMessageStaysOnOneLine) {
  EXPECT_THAT(formatLogLine("P2P", "a\nb"), testing::MatchesRegex(R"(\[[0-9:]{8}\] \[P2P\] a b)"));
}

TEST(SerialQueue, RunsWhatIsDueInOrderAndDropsTheRest) {
  std::string order;
  {
    std::promise<void> delayedRan;
    SerialQueue queue("test");
    queue.postAfter(1h, [&] { order += "never"; });
    queue.run([&] {
      queue.post([&] { order += "b"; });
      queue.postAfter(10ms, [&] { delayedRan.set_value(); });
      queue.run([&] { order += "a"; });
    });
    delayedRan.get_future().wait();
    queue.post([&] { order += "c"; });
  }
  EXPECT_EQ(order, "abc");
}

TEST(BandPool, CountsOnlyTheCoresThatTheProgramMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  // On a thread of its own, so that the test's other threads keep every core.
  std::thread([&] {
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(coreCount(), 1);
  }).join();
  EXPECT_EQ(coreCount(), CPU_COUNT(&all));
}

TEST(BandPool, RunsEveryBandOfEveryJobOnceAndReturnsWhenAllAreDone) {
  for (const int bands : {1, 5}) {
    BandPool pool("test", bands);
    ASSERT_EQ(pool.bands(), bands);
    std::vector<int> runs(bands);
    for (int job = 1; job <= 200; ++job) {
      pool.run([&](int index, int count) {
        EXPECT_EQ(count, bands);
        ++runs[index];
      });
      EXPECT_THAT(runs, testing::Each(job));
    }
  }
}

}  // namespace
}  // namespace quorvane
