#include <gtest/gtest.h>

#include <variant>

#include "base/text.h"
#include "service/api/api.h"
#include "service/common/json.h"
#include "service/common/secrets.h"
#include "service/relay/relay_table.h"
#include "service/service.h"
#include "support/service/captcha_solver.h"
#include "support/temp_folder.h"
#include "wire/relay_register.h"

// The rules that take minutes or hours to show, with the time handed to them.

namespace quorvane::service {
namespace {

struct RecordingPeer final : Peer {
  void send(std::string message) override { last = std::move(message); }
  void close() override { closed = true; }

  std::string last;
  bool closed = false;
};

class Lifetimes : public testing::Test {
 protected:
  Lifetimes() {
    service.signaling.onOpened(host, "host", start);
    service.signaling.onMessage(
        host,
        concat(R"({"type":"register","device_id":"123456789","password":"246810","auth_token":")", token,
               "\"}"),
        start);
  }

  bool pairs(const std::string& source, std::string_view password, WallTime now) {
    RecordingPeer viewer;
    service.signaling.onOpened(viewer, source, now);
    service.signaling.onMessage(
        viewer, concat(R"({"type":"pair","device_id":"123456789","password":")", password, "\"}"), now);
    service.signaling.onClosed(viewer, now);
    return viewer.last.find("peer_pair") != std::string::npos;
  }

  const WallTime start = std::chrono::sys_days(std::chrono::year(2026) / 3 / 1);
  test::TempFolder data;
  Service service{data.path(),
                  {.openPairing =
                       [](const std::string&, const std::string&) {
                         return RelayTicket{1, 1};
                       },
                   .endPairing = [](uint32_t) {},
                   .moveHost = [](uint32_t, const std::string&) {}}};
  const std::string token = service.accounts.signUp("13800000000", "secret", "", start);
  const AccountId account = service.accounts.require(token, start).id;
  RecordingPeer host;
};

TEST_F(Lifetimes, AnAssistLinkLastsFifteenMinutes) {
  const ApiResponse created = answer(service,
                                     {.method = "POST",
                                      .target = "/api/v1/assist-links",
                                      .authorization = "Bearer " + token,
                                      .body = R"({"device_id":"123456789"})"},
                                     start);
  const std::string link = parseRequest(created.body).at("token");
  EXPECT_TRUE(service.assistLinks.find(link, start + 899s));
  EXPECT_FALSE(service.assistLinks.find(link, start + 900s));
}

TEST_F(Lifetimes, AGuesserIsHeldBackForAWhileEvenWithManyAddresses) {
  for (int guess = 0; guess < 5; ++guess) EXPECT_FALSE(pairs("guesser", "000000", start));
  EXPECT_FALSE(pairs("guesser", "246810", start + 4min));
  EXPECT_TRUE(pairs("friend", "246810", start + 4min));
  EXPECT_TRUE(pairs("guesser", "246810", start + 5min));

  // Guessed at from many addresses, the device allows each of them one wrong try in five minutes.
  for (int guess = 0; guess < 15; ++guess) EXPECT_FALSE(pairs(concat("bot", guess), "000000", start + 6min));
  EXPECT_FALSE(pairs("bot1", "246810", start + 10min));
  EXPECT_FALSE(pairs("another bot", "000000", start + 10min));
  EXPECT_FALSE(pairs("another bot", "246810", start + 10min));
  EXPECT_TRUE(pairs("friend", "246810", start + 10min));
  EXPECT_TRUE(pairs("bot1", "246810", start + 11min));
  for (int guess = 0; guess < 2; ++guess) EXPECT_FALSE(pairs("bot1", "000000", start + 59min));
  EXPECT_FALSE(pairs("bot1", "246810", start + 59min));
  // Then it forgets.
  for (int guess = 0; guess < 4; ++guess) EXPECT_FALSE(pairs("bot1", "000000", start + 65min));
  EXPECT_TRUE(pairs("bot1", "246810", start + 65min));
}

TEST_F(Lifetimes, WrongAccountPasswordsCloseSignInForAWhileToTheGuesserOnly) {
  const auto signIn = [&](const char* source, const char* password, WallTime now) {
    return service.accounts.signIn("13800000000", password, source, now);
  };
  for (int guess = 0; guess < 5; ++guess) EXPECT_THROW(signIn("guesser", "a guess", start), Refusal);
  EXPECT_THROW(signIn("guesser", "secret", start + 4min), Refusal);
  EXPECT_NO_THROW(signIn("owner", "secret", start + 4min));
  EXPECT_NO_THROW(signIn("guesser", "secret", start + 5min));
}

TEST_F(Lifetimes, ASessionLastsWhileItIsUsedAndEndsAfterAMonthUnused) {
  const auto readProfile = [&](WallTime now) {
    return answer(service, {.method = "GET", .target = "/api/auth/me", .authorization = "Bearer " + token},
                  now);
  };
  WallTime now = start;
  for (int month = 0; month < 3; ++month) {
    now += Accounts::kSessionIdleLifetime - 1h;
    EXPECT_EQ(readProfile(now).status, Status::Ok) << month;
  }
  now += Accounts::kSessionIdleLifetime;
  const ApiResponse expired = readProfile(now);
  EXPECT_EQ(expired.status, Status::Unauthorized);
  EXPECT_EQ(parseRequest(expired.body).at("error"), "登录已失效，请重新登录");
  EXPECT_EQ(readProfile(start).status, Status::Unauthorized);
}

TEST(Upgrade, SessionsOfAnOlderDatabaseLiveOn) {
  const test::TempFolder data;
  {
    Database old(data.path() / "service.sqlite");
    old.runScript(
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY, phone TEXT NOT NULL UNIQUE, nickname TEXT NOT NULL,"
        "  password_hash TEXT NOT NULL);"
        "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, account INTEGER NOT NULL REFERENCES accounts);"
        "INSERT INTO accounts VALUES (1, '13800000000', '', '');");
    old.run("INSERT INTO sessions VALUES (?, 1)", {tokenHash("kept")});
  }
  Service service{data.path(), {}};
  EXPECT_EQ(service.accounts.require("kept", wallNow()).phone, "13800000000");
  EXPECT_FALSE(service.accounts.find("kept", wallNow() + Accounts::kSessionIdleLifetime + 1h));
}

TEST_F(Lifetimes, IdleSocketsAreClosedUnlessTheyAreHosts) {
  RecordingPeer idler, chatterer, viewer;
  for (RecordingPeer* peer : {&idler, &chatterer, &viewer}) service.signaling.onOpened(*peer, "peer", start);
  service.signaling.onMessage(viewer, R"({"type":"pair","device_id":"123456789","password":"246810"})",
                              start);
  for (const WallTime now : {start + 1s, start + 100s}) service.signaling.onMessage(chatterer, "{", now);
  service.signaling.onMessage(viewer, "{", start + 100s);

  service.signaling.expire(start + Signaling::kIntroductionLimit - 1s);
  EXPECT_FALSE(idler.closed || chatterer.closed);
  service.signaling.expire(start + Signaling::kIntroductionLimit);
  EXPECT_TRUE(idler.closed && chatterer.closed);
  service.signaling.expire(start + Signaling::kIdleLimit - 1s);
  EXPECT_FALSE(viewer.closed);
  service.signaling.expire(start + Signaling::kIdleLimit);
  EXPECT_TRUE(viewer.closed);
  EXPECT_FALSE(host.closed);
}

TEST_F(Lifetimes, CaptchasExpireAndAreRationed) {
  const auto solves = [&](int miss, WallTime when) {
    const CaptchaChallenge puzzle = service.captchas.issue("user", start);
    const int x = test::findGap(puzzle.backgroundPng, puzzle.piecePng) + miss;
    return service.captchas.check(puzzle.token, test::encodeCaptchaPoint(puzzle.secretKey, x), when);
  };
  EXPECT_FALSE(solves(0, start + Captchas::kLifetime));
  for (int i = 1; i < 60; ++i) EXPECT_TRUE(solves(i % 7 - 3, start + 120s));
  EXPECT_THROW(solves(0, start), Refusal);
  EXPECT_NO_THROW(std::ignore = service.captchas.issue("somebody else", start));
}

TEST_F(Lifetimes, TheLogAllowanceStartsAgainEachDay) {
  const auto upload = [&](WallTime now) { return service.logUploads.add(account, {.content = "line"}, now); };
  for (int left = 19; left >= 0; --left) EXPECT_EQ(upload(start + 23h), left);
  EXPECT_THROW(upload(start + 23h), Refusal);
  EXPECT_EQ(upload(start + 24h), 19);
}

class RelayRoutes : public testing::Test {
 protected:
  void connect(const RelayAddress& viewerEnd) {
    const uint32_t token = table.openPairing({}, now);
    EXPECT_FALSE(table.route(wire::buildRelayRegister(wire::RelayRole::Host, token), host, now));
    EXPECT_FALSE(table.route(wire::buildRelayRegister(wire::RelayRole::Viewer, token), viewerEnd, now));
  }
  std::optional<RelayAddress> routeFrom(const RelayAddress& from) {
    return table.route(asBytes("data"), from, now);
  }

  RelayTable table;
  Instant now;
  const RelayAddress host{.port = 1};
  const RelayAddress viewer{.port = 2};
};

TEST_F(RelayRoutes, LiveWhileTrafficFlows) {
  connect(viewer);
  for (int round = 0; round < 3; ++round) {
    now += RelayTable::kIdleLifetime - 1s;
    EXPECT_EQ(routeFrom(host), viewer);
  }
  now += RelayTable::kIdleLifetime;
  EXPECT_FALSE(routeFrom(host));
}

TEST_F(RelayRoutes, FollowAHostToItsNextSession) {
  const RelayAddress nextViewer{.port = 3};
  connect(viewer);
  connect(nextViewer);
  EXPECT_EQ(routeFrom(host), nextViewer);
  EXPECT_FALSE(routeFrom(viewer));
}

RelayAddress at(uint8_t machine, uint16_t port) {
  RelayAddress address{.port = port};
  address.ip[10] = address.ip[11] = 0xFF;
  address.ip[12] = 10;
  address.ip[15] = machine;
  return address;
}

/// What happens to a relayed session whose host's signalling has come back from another address.
struct HostMove {
  const char* story;
  std::vector<std::variant<RelayAddress, Micros>> beforeTheMove;  ///< Host registrations, or time passing.
  std::vector<RelayAddress> afterTheMove;
  RelayAddress seated;
};

const RelayAddress kOldHost = at(1, 1), kViewer = at(2, 2), kNewHost = at(3, 3);

const HostMove kHostMoves[] = {
    {"registered just before the signalling moved", {kNewHost}, {}, kNewHost},
    {"registered after it", {}, {kNewHost}, kNewHost},
    {"the old address, after the move", {}, {at(1, 7)}, kOldHost},
    {"the seat moves once", {}, {kNewHost, at(3, 9)}, kNewHost},
    {"a registration long before the move", {kNewHost, RelayTable::kMoveWindow}, {}, kOldHost},
    {"an address that the signalling did not move to", {at(4, 4)}, {at(4, 4)}, kOldHost},
};

TEST_F(RelayRoutes, GiveAHostsSeatOnlyToTheAddressItsSignallingMovedTo) {
  for (const HostMove& row : kHostMoves) {
    SCOPED_TRACE(row.story);
    RelayTable relay;
    const uint32_t token = relay.openPairing({.host = kOldHost.ip, .viewer = kViewer.ip}, now);
    const auto registers = [&](wire::RelayRole role, const RelayAddress& from) {
      (void)relay.route(wire::buildRelayRegister(role, token), from, now);
    };
    registers(wire::RelayRole::Host, kOldHost);
    registers(wire::RelayRole::Viewer, kViewer);
    for (const auto& step : row.beforeTheMove) {
      if (const auto* from = std::get_if<RelayAddress>(&step)) registers(wire::RelayRole::Host, *from);
      if (const auto* pause = std::get_if<Micros>(&step)) now += *pause;
    }
    EXPECT_EQ(relay.route(asBytes("data"), kViewer, now), kOldHost);
    relay.moveHost(token, kNewHost.ip, now);
    for (const RelayAddress& from : row.afterTheMove) registers(wire::RelayRole::Host, from);
    EXPECT_EQ(relay.route(asBytes("data"), kViewer, now), row.seated);
    EXPECT_EQ(relay.route(asBytes("data"), row.seated, now), kViewer);
  }
}

TEST_F(RelayRoutes, InUseOutlastAFloodOfPairings) {
  connect(viewer);
  for (size_t i = 0; i < RelayTable::kMaxSessions + 10; ++i) {
    now += 1ms;
    ASSERT_EQ(routeFrom(viewer), host);
    ASSERT_NE(table.openPairing({}, now), 0);
  }
}

}  // namespace
}  // namespace quorvane::service
