#include <gmock/gmock.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "base/band_pool.h"
#include "base/log.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/url.h"
#include "base/wake_ahead.h"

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

TEST(SerialQueue, AnExpectedTaskRunsInTurnAndAnExpectationThatIsNotMetHoldsNothingUp) {
  std::string order;
  {
    SerialQueue queue("test");
    queue.expect(monotonicNow(), monotonicNow() + 1h);
    std::this_thread::sleep_for(20ms);  // For the thread to be polling.
    queue.post([&] { order += "a"; });
    queue.postAfter(1h, [&] { order += "never"; });
    queue.run([&] { order += "b"; });
    // The thread polls until it is closed.
    queue.expect(monotonicNow(), monotonicNow() + 1h);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(order, "ab");
}

TEST(SerialQueue, DrainsByWaitingForTheTaskThatRuns) {
  SerialQueue queue("test");
  queue.drain();
  std::promise<void> started;
  std::promise<void> release;
  std::atomic<bool> finished = false;
  queue.post([&] {
    started.set_value();
    release.get_future().wait();
    finished = true;
  });
  started.get_future().wait();
  std::atomic<bool> drained = false;
  std::jthread draining([&] {
    queue.drain();
    drained = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(drained);
  release.set_value();
  draining.join();
  EXPECT_TRUE(finished);
}

/// How a waiter's wait went: the times it was asked to sleep until, nullopt for no time.
struct Waited {
  std::vector<std::optional<Instant>> sleeps;
  Instant ended;
};

Waited waitOnce(WakeAhead& ahead, std::optional<Instant> deadline) {
  std::mutex mutex;
  std::unique_lock lock(mutex);
  Waited waited;
  ahead.waitOnce(lock, deadline, [&](std::optional<Instant> wakeAt) { waited.sleeps.push_back(wakeAt); });
  waited.ended = monotonicNow();
  EXPECT_TRUE(lock.owns_lock());
  return waited;
}

TEST(WakeAhead, SleepsUnlessWorkIsExpectedAndThenPollsUntilSignalledOrTheLimit) {
  using testing::ElementsAre;
  WakeAhead ahead;
  const Instant now = monotonicNow();
  const Instant soon = now + 1h;
  EXPECT_THAT(waitOnce(ahead, std::nullopt).sleeps, ElementsAre(std::nullopt));
  EXPECT_THAT(waitOnce(ahead, soon).sleeps, ElementsAre(soon));

  // Work expected later: sleeps until then, or until the caller's own deadline comes first.
  ahead.expect(now + 2h, now + 3h);
  EXPECT_THAT(waitOnce(ahead, std::nullopt).sleeps, ElementsAre(now + 2h));
  EXPECT_THAT(waitOnce(ahead, soon).sleeps, ElementsAre(soon));

  // Work expected now: polls, without sleeping, until a signal or the deadline.
  ahead.expect(now, now + 3h);
  {
    std::atomic<bool> polled = false;
    std::jthread signalling([&] {
      while (!polled) {
        std::this_thread::sleep_for(10ms);
        ahead.signal();
      }
    });
    EXPECT_TRUE(waitOnce(ahead, std::nullopt).sleeps.empty());
    polled = true;
  }
  const Instant deadline = monotonicNow() + 10ms;
  const Waited limited = waitOnce(ahead, deadline);
  EXPECT_TRUE(limited.sleeps.empty());
  EXPECT_GE(limited.ended, deadline);

  // An expectation that is not met runs out, and the waiter sleeps again.
  const Instant until = monotonicNow() + 10ms;
  ahead.expect(monotonicNow(), until);
  const Waited lapsed = waitOnce(ahead, std::nullopt);
  EXPECT_TRUE(lapsed.sleeps.empty());
  EXPECT_GE(lapsed.ended, until);
  EXPECT_LT(lapsed.ended, until + 1h);
  EXPECT_THAT(waitOnce(ahead, std::nullopt).sleeps, ElementsAre(std::nullopt));

  ahead.met();
  EXPECT_THAT(waitOnce(ahead, std::nullopt).sleeps, ElementsAre(std::nullopt));
}

TEST(WakeAhead, ExpectsAStepsEndEarlyEnoughToWakeAndLateEnoughForASlowOne) {
  const Instant start{};
  struct Case {
    Micros typical;
    Micros from;
    Micros until;
  };
  for (const auto& [typical, from, until] :
       {Case{0us, 0us, 1ms}, Case{200us, 0us, 1400us}, Case{1ms, 700us, 3ms}, Case{4ms, 3500us, 9ms}}) {
    const WakeAhead::Window window = WakeAhead::around(start, typical);
    EXPECT_EQ(window.from - start, from) << typical.count();
    EXPECT_EQ(window.until - start, until) << typical.count();
  }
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
