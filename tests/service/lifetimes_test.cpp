#include <gtest/gtest.h>

#include <variant>

#include "base/text.h"
#include "service/api/api.h"
#include "service/common/json.h"
#include "service/common/secrets.h"
#include "service/common/source_key.h"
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

TEST_F(Lifetimes, AnIpv6GuesserCountsAsOneSourceAcrossItsNetwork) {
  const auto signIn = [&](const std::string& source, const char* password) {
    return service.accounts.signIn("13800000000", password, source, start);
  };
  for (int guess = 0; guess < 5; ++guess) {
    EXPECT_THROW(signIn(concat("2001:db8:0:7::", guess + 1), "a guess"), Refusal);
  }
  EXPECT_THROW(signIn("2001:db8:0:7:ffff::1", "secret"), Refusal);
  EXPECT_NO_THROW(signIn("2001:db8:0:8::1", "secret"));
}

struct SourceCase {
  const char* address;
  const char* key;
};

const SourceCase kSources[] = {
    {"192.0.2.7", "192.0.2.7"},
    {"::ffff:192.0.2.7", "192.0.2.7"},
    {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
    {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
    {"::1", "::/64"},
    {"guesser", "guesser"},
};

TEST(SourceKey, CountsIpv4ByAddressAndIpv6ByNetwork) {
  for (const SourceCase& row : kSources)
    EXPECT_EQ(sourceKey(std::string(row.address)), row.key) << row.address;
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

TEST_F(Lifetimes, AHostThatStaysOnlineKeepsItsSessionInUse) {
  WallTime now = start;
  for (int month = 0; month < 3; ++month) {
    now += Accounts::kSessionIdleLifetime - 1h;
    service.signaling.expire(now);
  }
  EXPECT_NO_THROW(std::ignore = service.accounts.require(token, now + 1h));
  service.signaling.onClosed(host, now + 1h);
  service.signaling.expire(now + Accounts::kSessionIdleLifetime);
  EXPECT_THROW(std::ignore = service.accounts.require(token, now + Accounts::kSessionIdleLifetime + 2h),
               Refusal);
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
  uint32_t connect(const RelayAddress& viewerEnd) {
    const uint32_t token = table.openPairing({}, now);
    EXPECT_FALSE(table.route(wire::buildRelayRegister(wire::RelayRole::Host, token), host, now));
    EXPECT_FALSE(table.route(wire::buildRelayRegister(wire::RelayRole::Viewer, token), viewerEnd, now));
    return token;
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

RelayAddress at6(uint8_t network, uint8_t machine, uint16_t port) {
  RelayAddress address{.ip = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, network}, .port = port};
  address.ip[15] = machine;
  return address;
}

const RelayAddress kOldHost = at(1, 1), kViewer = at(2, 2), kNewHost = at(3, 3);

/// What happens to a relayed session whose host's signalling has come back, from another address
/// unless said otherwise.
struct HostMove {
  const char* story;
  std::vector<std::variant<RelayAddress, Micros>> beforeTheMove;  ///< Host registrations, or time passing.
  std::vector<std::variant<RelayAddress, Micros>> afterTheMove;
  RelayAddress seated;
  RelayIp signalsFrom = kNewHost.ip;
};

const HostMove kHostMoves[] = {
    {"registered just before the signalling moved", {kNewHost}, {}, kNewHost},
    {"registered after it", {}, {kNewHost}, kNewHost},
    {"the old address, after the move", {}, {at(1, 7)}, kOldHost},
    {"the seat moves once", {}, {kNewHost, at(3, 9)}, kNewHost},
    {"a registration long before the move", {kNewHost, RelayTable::kMoveWindow}, {}, kOldHost},
    {"a registration long after the move", {}, {RelayTable::kMoveWindow, kNewHost}, kOldHost},
    {"an address that the signalling did not move to", {at(4, 4)}, {at(4, 4)}, kOldHost},
    {"another family, after the move", {}, {at6(3, 3, 3)}, kOldHost},
    {"another address's registration after the host's", {kNewHost, at(4, 4)}, {}, kNewHost},
    {"a registration that the holder's came after", {kNewHost, kOldHost}, {}, kOldHost},
    {"the same IP address: a neighbour just before", {at(1, 7)}, {}, kOldHost, kOldHost.ip},
    {"the same IP address: a neighbour later", {}, {30s, at(1, 7)}, kOldHost, kOldHost.ip},
};

TEST_F(RelayRoutes, GiveAHostsSeatOnlyToTheAddressItsSignallingMovedTo) {
  for (const HostMove& row : kHostMoves) {
    SCOPED_TRACE(row.story);
    RelayTable relay;
    const uint32_t token = relay.openPairing({.host = kOldHost.ip, .viewer = kViewer.ip}, now);
    const auto registers = [&](wire::RelayRole role, const RelayAddress& from) {
      (void)relay.route(wire::buildRelayRegister(role, token), from, now);
    };
    const auto play = [&](const std::vector<std::variant<RelayAddress, Micros>>& steps) {
      for (const auto& step : steps) {
        if (const auto* from = std::get_if<RelayAddress>(&step)) registers(wire::RelayRole::Host, *from);
        if (const auto* pause = std::get_if<Micros>(&step)) now += *pause;
      }
    };
    registers(wire::RelayRole::Host, kOldHost);
    registers(wire::RelayRole::Viewer, kViewer);
    play(row.beforeTheMove);
    EXPECT_EQ(relay.route(asBytes("data"), kViewer, now), kOldHost);
    relay.moveHost(token, row.signalsFrom, now);
    play(row.afterTheMove);
    EXPECT_EQ(relay.route(asBytes("data"), kViewer, now), row.seated);
    EXPECT_EQ(relay.route(asBytes("data"), row.seated, now), kViewer);
  }
}

TEST_F(RelayRoutes, ARepeatedRegistrationCostsNothingButGuessesCostTheWholeNetwork) {
  // Anyone who has seen a peer's registration can send it again, from that peer's address.
  const uint32_t first = connect(viewer);
  for (int i = 0; i < 2 * RelayTable::kRegistrationBurst; ++i) {
    EXPECT_FALSE(table.route(wire::buildRelayRegister(wire::RelayRole::Viewer, first), viewer, now));
  }
  const RelayAddress nextViewer{.port = 3};
  connect(nextViewer);
  EXPECT_EQ(routeFrom(host), nextViewer);

  // A guesser that takes a new IPv6 address for each guess is slowed as one.
  const RelayAddress peer = at6(9, 1, 1);
  const uint32_t token = table.openPairing({.host = peer.ip, .viewer = peer.ip}, now);
  for (uint8_t guess = 0; guess < RelayTable::kRegistrationBurst; ++guess) {
    EXPECT_FALSE(
        table.route(wire::buildRelayRegister(wire::RelayRole::Host, token + 1), at6(9, guess, 1), now));
  }
  EXPECT_FALSE(table.route(wire::buildRelayRegister(wire::RelayRole::Host, token), peer, now));
  EXPECT_FALSE(table.route(wire::buildRelayRegister(wire::RelayRole::Viewer, token), at6(9, 1, 2), now));
  EXPECT_FALSE(table.route(asBytes("data"), peer, now));
}

TEST(SourceBudget, KeepsAGuesserThroughAFloodOfOtherSources) {
  SourceBudget budget(2, 1s);
  const Instant now;
  const RelayIp guesser = {1};
  for (int i = 0; i < 2; ++i) budget.spend(guesser, now);
  for (size_t i = 0; i <= SourceBudget::kMaxSources; ++i) {
    budget.spend({2, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)}, now);
  }
  EXPECT_FALSE(budget.allows(guesser, now));
  EXPECT_TRUE(budget.allows(guesser, now + 1s));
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
