#include "base/text.h"
#include "clients.h"
#include "support/service/captcha_solver.h"

namespace quorvane::test {
namespace {

class Api : public testing::Test {
 protected:
  ServiceReply enter(const std::string& how, const std::string& phone, const std::string& password) {
    return service.call(
        "POST", "/api/auth/" + how, {},
        {{"phone", phone}, {"password", password}, {"captchaVerification", service.passCaptcha()}});
  }

  RunningService service;
};

TEST_F(Api, CaptchaAllowsOneTryAtTheGapAndOneUse) {
  const json puzzle = service.call("POST", "/captcha/get").body.at("repData");
  const auto text = [&](const char* key) { return puzzle.at(key).get<std::string>(); };
  const int gap = findGap(*fromBase64(text("originalImageBase64")), *fromBase64(text("jigsawImageBase64")));
  const auto signUpWith = [&](const std::string& verification, const char* phone) {
    const json request{{"phone", phone}, {"password", "secret"}, {"captchaVerification", verification}};
    return service.call("POST", "/api/auth/register", {}, request).status;
  };

  for (const int x : {gap + 12, gap}) {
    const std::string point = encodeCaptchaPoint(text("secretKey"), x);
    const json verdict =
        service.call("POST", "/captcha/check", {}, {{"token", text("token")}, {"pointJson", point}}).body;
    EXPECT_EQ(verdict.at("successRes"), false);
    EXPECT_EQ(signUpWith(text("token") + "---" + point, "13800000001"), 400);
  }
  EXPECT_EQ(signUpWith("", "13800000001"), 400);

  const std::string passed = service.passCaptcha();
  EXPECT_EQ(signUpWith(passed, "13800000001"), 200);
  EXPECT_EQ(signUpWith(passed, "13800000002"), 400);
  EXPECT_EQ(
      service.call("POST", "/api/auth/login", {}, {{"phone", "13800000001"}, {"password", "secret"}}).status,
      400);
}

TEST_F(Api, AnAccountFromRegistrationToSigningOut) {
  const std::string phone = "138');DROP/**/TABLE/**/accounts;";
  EXPECT_EQ(enter("register", phone, "short").status, 400);
  const std::string first = service.signUp(phone, "old secret");
  EXPECT_EQ(enter("register", phone, "other secret").status, 409);
  EXPECT_EQ(enter("login", phone, "other secret").status, 401);
  const std::string second = enter("login", phone, "old secret").body.at("token");

  std::string nickname;
  for (int i = 0; i < 24; ++i) nickname += "名";
  EXPECT_EQ(service.call("POST", "/api/auth/profile", first, {{"nickname", nickname}}).status, 200);
  EXPECT_EQ(service.call("POST", "/api/auth/profile", first, {{"nickname", nickname + "x"}}).status, 400);
  EXPECT_EQ(service.call("GET", "/api/auth/me", second).body.at("user"),
            json({{"phone", phone}, {"nickname", nickname}}));

  const auto changeFrom = [&](const char* old) {
    return service.call("POST", "/api/auth/change-password", first,
                        {{"old_password", old}, {"new_password", "new secret"}});
  };
  EXPECT_EQ(changeFrom("a guess").status, 400);
  EXPECT_EQ(changeFrom("old secret").status, 200);
  EXPECT_EQ(service.call("GET", "/api/auth/me", second).status, 401);
  EXPECT_EQ(service.call("GET", "/api/auth/me", first).status, 200);
  EXPECT_EQ(enter("login", phone, "new secret").status, 200);

  service.call("POST", "/api/auth/logout", first);
  EXPECT_EQ(service.call("GET", "/api/auth/me", first).status, 401);
}

TEST_F(Api, PrivateEndpointsNeedASession) {
  const std::pair<const char*, const char*> endpoints[] = {
      {"GET", "/api/auth/me"},
      {"POST", "/api/auth/profile"},
      {"POST", "/api/auth/change-password"},
      {"GET", "/api/devices"},
      {"POST", "/api/devices/delete"},
      {"POST", "/api/logs/upload"},
      {"GET", "/api/mesh/networks"},
      {"POST", "/api/mesh/networks"},
      {"POST", "/api/mesh/join-token"},
      {"POST", "/api/v1/assist-links"},
      {"DELETE", "/api/v1/assist-links/abcdefghijkl"},
  };
  for (const auto& [method, path] : endpoints) {
    const ServiceReply reply = service.call(method, path, "stale");
    EXPECT_EQ(reply.status, 401) << path;
    EXPECT_TRUE(explainsInChinese(reply.body)) << path;
  }
}

TEST_F(Api, RoomsBelongToOneAccountAndKeepEachDevicesAddress) {
  const std::string owner = service.signUp();
  const std::string stranger = service.signUp("13900000000");
  EXPECT_EQ(service.call("POST", "/api/mesh/networks", owner, {{"name", "  "}}).status, 400);
  service.call("POST", "/api/mesh/networks", owner, {{"name", "家"}});
  const json id = service.call("GET", "/api/mesh/networks", owner).body.at("networks").at(0).at("id");
  const auto join = [&](const std::string& token, const char* device) {
    return service.call("POST", "/api/mesh/join-token", token, {{"network_id", id}, {"device_id", device}});
  };

  EXPECT_EQ(join(owner, "111111111").body.at("virtual_ip"), "10.66.0.1");
  EXPECT_EQ(join(owner, "222222222").body.at("virtual_ip"), "10.66.0.2");
  EXPECT_EQ(join(owner, "111111111").body.at("virtual_ip"), "10.66.0.1");
  EXPECT_EQ(join(stranger, "333333333").status, 404);
  EXPECT_EQ(service.call("GET", "/api/mesh/networks", stranger).body.at("networks"), json::array());
}

TEST_F(Api, HoldsWhatUsersTypeToTheFormsThatTheAppAsksFor) {
  const std::string owner = service.signUp();
  const std::tuple<const char*, json, const char*> refused[] = {
      {"/api/auth/register", {{"phone", "' OR 1=1 --"}}, "请输入有效的手机号"},
      {"/api/auth/register", {{"phone", "138 0000 0001"}}, "请输入有效的手机号"},
      {"/api/auth/register", {{"phone", "13800\n00001"}}, "请输入有效的手机号"},
      {"/api/auth/register", {{"phone", "138000"}}, "请输入有效的手机号"},
      {"/api/auth/register",
       {{"phone", "13800000001"}, {"nickname", "evil\u202Etxt.exe"}},
       "昵称包含不支持的字符"},
      {"/api/auth/profile", {{"nickname", "bell\u0007"}}, "昵称包含不支持的字符"},
      {"/api/auth/profile", {{"nickname", "\u200B"}}, "昵称包含不支持的字符"},
      {"/api/mesh/join-token",
       {{"network_id", 1}, {"device_id", "../../etc/passwd"}},
       "请输入 9 位远程设备代码"},
      {"/api/mesh/join-token", {{"network_id", 1}, {"device_id", "12345678"}}, "请输入 9 位远程设备代码"},
  };
  service.call("POST", "/api/mesh/networks", owner, {{"name", "家"}});
  for (const auto& [path, fields, text] : refused) {
    json body =
        with({{"password", RunningService::kPassword}, {"captchaVerification", service.passCaptcha()}},
             json::parse(fields.dump()));
    const ServiceReply reply = service.call("POST", path, owner, body);
    EXPECT_EQ(reply.status, 400) << fields;
    EXPECT_EQ(reply.body.value("error", ""), text) << fields;
  }

  SignalingClient host(service);
  const json refusal = host.ask(with(registration(owner), {{"device_id", "../../etc/passwd"}}));
  EXPECT_EQ(refusal, json({{"type", "auth_error"}, {"error", "请输入 9 位远程设备代码"}}));

  // What the app sends is taken, and the account is as it was.
  EXPECT_EQ(service.call("GET", "/api/auth/me", owner).body.at("user").at("nickname"), "");
  EXPECT_EQ(service.call("POST", "/api/auth/profile", owner, {{"nickname", "小林 🙂"}}).status, 200);
  // The sign-in screen checks only the length, in UTF-16 units, and sets no upper bound.
  for (const char* phone : {"+86(138)00000002", "\U0001F4DE\U0001F4DE\U0001F4DE\U0001F4DE",
                            "0086138000000030000000000000000000000000"}) {
    EXPECT_EQ(enter("register", phone, RunningService::kPassword).status, 200) << phone;
  }
  host.send(registration(owner));
  EXPECT_TRUE(host.isQuiet());
  EXPECT_TRUE(service.isOnline(owner, kDevice));
}

/// The status of a sign-in that comes from `source`.
int signInFrom(const RunningService& service, const std::string& source, const std::string& password) {
  const std::string body =
      json{{"phone", "13800000000"}, {"password", password}, {"captchaVerification", service.passCaptcha()}}
          .dump();
  const UniqueFd socket = connectTo(service, source);
  sendAll(socket.get(), concat("POST /api/auth/login HTTP/1.1\r\nConnection: close\r\nContent-Length: ",
                               body.size(), "\r\n\r\n", body));
  const std::string reply = untilHangUp(socket.get()).value_or("");
  return parseInteger<int>(reply.substr(std::string_view("HTTP/1.1 ").size(), 3)).value_or(0);
}

TEST_F(Api, GuessersLockOutOnlyThemselvesAndTheOwnerGetsIn) {
  std::ignore = service.signUp();
  for (int guess = 0; guess < 5; ++guess) EXPECT_EQ(signInFrom(service, "127.0.0.2", "wrong guess"), 401);
  EXPECT_EQ(signInFrom(service, "127.0.0.2", RunningService::kPassword), 429);
  EXPECT_EQ(signInFrom(service, "127.0.0.1", RunningService::kPassword), 200);

  // From many addresses, each has one wrong try before it waits, and the owner still gets in.
  for (int source = 3; source < 20; ++source) {
    EXPECT_EQ(signInFrom(service, concat("127.0.0.", source), "wrong guess"), 401);
  }
  EXPECT_EQ(signInFrom(service, "127.0.0.3", "wrong guess"), 429);
  EXPECT_EQ(signInFrom(service, "127.0.0.3", RunningService::kPassword), 429);
  EXPECT_EQ(signInFrom(service, "127.0.0.20", RunningService::kPassword), 200);
  EXPECT_EQ(signInFrom(service, "127.0.0.1", RunningService::kPassword), 200);
}

TEST_F(Api, PublishesTheOperatorsFiles) {
  EXPECT_EQ(service.call("GET", "/api/app/version").body, json::object());
  const json version{{"latest_version", "2.9.1"}};
  const json notices = json::array({{{"id", "hello"}, {"title", "你好"}}});
  writeFile(service.dataFolder() / "app_version.json", version.dump());
  writeFile(service.dataFolder() / "popups.json", notices.dump());
  writeFile(service.dataFolder() / "capabilities.json", R"({"version": 4})");

  EXPECT_EQ(service.call("GET", "/api/app/version").body, version);
  EXPECT_EQ(service.call("GET", "/api/app/popups?platform=macos").body,
            json({{"popups", notices}, {"app_version", version}}));
  EXPECT_EQ(service.call("GET", "/api/v1/client/capabilities?platform=macos").body.at("version"), 4);
  writeFile(service.dataFolder() / "popups.json", "[broken");
  EXPECT_EQ(service.call("GET", "/api/app/popups").body.at("popups"), json::array());
}

TEST_F(Api, TakesTheLargestLogThatAnAppSends) {
  const ServiceReply reply =
      service.call("POST", "/api/logs/upload", service.signUp(), {{"content", std::string(245'760, '\x1B')}});
  EXPECT_EQ(reply.body.at("remaining_today"), 19);
}

}  // namespace
}  // namespace quorvane::test
