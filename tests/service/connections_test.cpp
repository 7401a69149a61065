#include <gmock/gmock.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

#include "base/text.h"
#include "clients.h"
#include "service/signaling/signaling.h"

namespace quorvane::test {
namespace {

using testing::StartsWith;

constexpr std::string_view kRequestHead = "GET /api/app/version HTTP/1.1\r\nHost: service\r\n";

TEST(Connections, AClientThatKeepsTheServiceWaitingIsLetGoButAHostIsNot) {
  const RunningService service({"--timeout", "1"});
  const std::string owner = service.signUp();
  SignalingClient host(service);
  host.send(registration(owner));
  ASSERT_TRUE(host.isQuiet());

  const UniqueFd halfSent = connectTo(service);
  sendAll(halfSent.get(), kRequestHead);
  const UniqueFd lingering = connectTo(service);
  sendAll(lingering.get(), concat(kRequestHead, "\r\n"));

  EXPECT_EQ(untilHangUp(halfSent.get()), "");
  EXPECT_THAT(untilHangUp(lingering.get()).value_or("kept open"), StartsWith("HTTP/1.1 200"));
  EXPECT_EQ(SignalingClient(service).ask(pairRequest({{"auth_token", owner}})).at("type"), "peer_pair");
  EXPECT_EQ(host.receive().at("type"), "peer_pair");
}

TEST(Connections, AHostThatAnswersNoPingGoesOffline) {
  const RunningService service({"--timeout", "1"});
  const std::string owner = service.signUp();
  const UniqueFd deaf = registerDeafHost(service, owner);
  ASSERT_TRUE(eventually([&] { return service.isOnline(owner, kDevice); }));

  EXPECT_TRUE(untilHangUp(deaf.get()));
  EXPECT_FALSE(service.isOnline(owner, kDevice));
}

TEST(Connections, BeyondWhatItsDescriptorsAllowAreTurnedAwayUntilOthersLeave) {
  constexpr int kOpenFiles = 64;
  const RunningService service({}, {"prlimit", concat("--nofile=", kOpenFiles), "--"});
  const std::string owner = service.signUp();
  SignalingClient host(service);
  host.send(registration(owner));
  ASSERT_TRUE(host.isQuiet());

  // From many addresses, so that no one of them meets its own limit first.
  std::vector<UniqueFd> crowd;
  for (int i = 0; i < kOpenFiles; ++i) crowd.push_back(connectTo(service, concat("127.0.0.", 2 + i % 16)));
  ASSERT_TRUE(std::ranges::all_of(crowd, [](const UniqueFd& socket) { return socket.get() >= 0; }));
  EXPECT_EQ(untilHangUp(crowd.back().get()), "");

  sendAll(crowd.front().get(), concat(kRequestHead, "Connection: close\r\n\r\n"));
  EXPECT_THAT(untilHangUp(crowd.front().get()).value_or("kept open"), StartsWith("HTTP/1.1 200"));
  EXPECT_TRUE(host.isQuiet());

  crowd.clear();
  EXPECT_TRUE(eventually([&] { return service.call("GET", "/api/app/version").status == 200; }));
  EXPECT_EQ(SignalingClient(service).ask(pairRequest({{"auth_token", owner}})).at("type"), "peer_pair");
}

TEST(Connections, OneAddressCannotTakeTheWholeCap) {
  constexpr int kOpenFiles = 128;  // A cap of 96.
  const RunningService service({}, {"prlimit", concat("--nofile=", kOpenFiles), "--"});
  std::vector<UniqueFd> slow;
  for (int i = 0; i < 120; ++i) {
    slow.push_back(connectTo(service, "127.0.0.2"));
    sendAll(slow.back().get(), kRequestHead);
  }
  int served = 0;
  for (int i = 0; i < 20; ++i) served += service.call("GET", "/api/app/version").status == 200 ? 1 : 0;
  EXPECT_EQ(served, 20);
  // Those beyond the address's share were let go at once.
  EXPECT_EQ(untilHangUp(slow.back().get()), "");
}

TEST(Connections, ASignalingSocketThatNeverIntroducesItselfIsClosedWhateverItSends) {
  const RunningService service;
  const std::string owner = service.signUp();
  SignalingClient host(service);
  host.send(registration(owner));
  ASSERT_TRUE(host.isQuiet());
  SignalingClient chatterer(service);
  SignalingClient viewer(service);
  ASSERT_EQ(viewer.ask(pairRequest({{"auth_token", owner}})).at("type"), "peer_pair");

  const Instant deadline = monotonicNow() + service::Signaling::kIntroductionLimit + 3s;
  bool closed = false;
  while (!closed && monotonicNow() < deadline) {
    chatterer.sendText(R"({"type":"file_resp","req_id":"x"})");
    chatterer.sendText("not even JSON");
    closed = chatterer.closesWithin(500ms);
  }
  EXPECT_TRUE(closed);
  // A socket that was let in is kept, and so is the host.
  EXPECT_EQ(viewer.ask(pairRequest({{"auth_token", owner}})).at("type"), "peer_pair");
  EXPECT_EQ(host.receive().at("type"), "peer_pair");
  EXPECT_EQ(host.receive().at("type"), "peer_pair");
}

/// How long one request takes from `source`, on a connection of its own, and the start of the reply.
std::pair<Micros, std::string> timedExchange(const RunningService& service, const std::string& source,
                                             std::string_view request) {
  const Instant start = monotonicNow();
  const UniqueFd socket = connectTo(service, source);
  if (socket.get() < 0) return {monotonicNow() - start, ""};
  sendAll(socket.get(), request);
  std::string reply = untilHangUp(socket.get()).value_or("");
  return {monotonicNow() - start, reply.substr(0, reply.find("\r\n"))};
}

Micros percentile(std::vector<Micros> times, double share) {
  std::ranges::sort(times);
  return times.at(static_cast<size_t>(share * static_cast<double>(times.size() - 1)));
}

std::string post(std::string_view path, const json& body) {
  const std::string text = body.dump();
  return concat("POST ", path, " HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: ", text.size(),
                "\r\nConnection: close\r\n\r\n", text);
}

TEST(Connections, PicturesAndPasswordsLeaveTheLoopFreeForPlainRequests) {
  const RunningService service;
  service.signUp();
  // Right and wrong passwords and unknown phones: each of them is hashed.
  constexpr int kSignIns = 45;
  std::vector<std::string> signIns;
  for (int i = 0; i < kSignIns; ++i) {
    const char* phone = i % 3 == 2 ? "13900000000" : "13800000000";
    const char* password = i % 3 == 0 ? ServiceClient::kPassword : "a wrong password";
    signIns.push_back(
        post("/api/auth/login",
             {{"phone", phone}, {"password", password}, {"captchaVerification", service.passCaptcha()}}));
  }

  constexpr int kThreads = 12;
  constexpr int kSourcesEach = 13;  // About 150 in all.
  constexpr int kSigners = 3;
  std::atomic<bool> done = false;
  std::atomic<size_t> nextSignIn = 0;
  std::mutex mutex;
  std::vector<Micros> puzzles, passwords;
  {
    std::vector<std::jthread> crowd;
    for (int thread = 0; thread < kThreads; ++thread) {
      crowd.emplace_back([&, thread] {
        for (int i = 0; !done; ++i) {
          const auto [time, status] =
              timedExchange(service, concat("127.0.", thread + 1, ".", i % kSourcesEach + 1),
                            "POST /captcha/get HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          const std::scoped_lock lock(mutex);
          if (status.starts_with("HTTP/1.1 200")) puzzles.push_back(time);
        }
      });
    }
    for (int thread = 0; thread < kSigners; ++thread) {
      crowd.emplace_back([&] {
        for (size_t next = 0; !done && (next = nextSignIn++) < signIns.size();) {
          // A source each, so that none is refused for guessing.
          const auto [time, status] = timedExchange(service, concat("127.0.100.", next + 1), signIns[next]);
          const std::scoped_lock lock(mutex);
          EXPECT_THAT(status, testing::AnyOf("HTTP/1.1 200 OK", "HTTP/1.1 401 Unauthorized")) << next;
          passwords.push_back(time);
        }
      });
    }
    const auto signedIn = [&] {
      const std::scoped_lock lock(mutex);
      return passwords.size();
    };
    std::vector<Micros> plain;
    // At least 200, and on until enough sign-ins have been hashed, which takes longer in a sanitized build.
    for (int i = 0; i < 200 || (signedIn() <= 20U && i < 4000); ++i) {
      const auto [time, status] =
          timedExchange(service, "127.0.0.1", concat(kRequestHead, "Connection: close\r\n\r\n"));
      EXPECT_THAT(status, StartsWith("HTTP/1.1 200"));
      plain.push_back(time);
      std::this_thread::sleep_for(5ms);
    }
    done = true;
    crowd.clear();

    const std::scoped_lock lock(mutex);
    // Enough that the workers were busy throughout.
    ASSERT_GT(puzzles.size(), 20U);
    ASSERT_GT(passwords.size(), 20U);
    const Micros plainP99 = percentile(plain, 0.99);
    const Micros puzzleMedian = percentile(puzzles, 0.5);
    const Micros passwordMedian = percentile(passwords, 0.5);
    std::cout << "plain p99 " << plainP99.count() << " us, puzzle median " << puzzleMedian.count()
              << " us, sign-in median " << passwordMedian.count() << " us\n";
    // On the loop, a plain request queues behind the pictures and hashes and waits about as long as they
    // do; with the workers it waits for none of them. Relative, so that it holds in every build.
    EXPECT_LT(plainP99 * 2, puzzleMedian);
    EXPECT_LT(plainP99 * 2, passwordMedian);
  }
}

}  // namespace
}  // namespace quorvane::test
