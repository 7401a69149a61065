#include "base/text.h"
#include "service/api/endpoints.h"
#include "service/common/secrets.h"

namespace quorvane::service::endpoints {
namespace {

constexpr const char* kCaptchaAccepted = "0000";
constexpr const char* kCaptchaMissed = "6111";
/// Apps send up to 245,760 characters.
constexpr size_t kMaxLogBytes = 1 << 20;

std::string trimmedField(const Call& call, const char* key) {
  return std::string(trimmed(textField(call.body, key)));
}

Json sessionPayload(const Call& call, const std::string& token) {
  const Account account = call.service.accounts.require(token, call.now);
  Json payload = notices(call);
  payload["token"] = token;
  payload["user"] = {{"phone", account.phone}, {"nickname", account.nickname}};
  return payload;
}

/// Checks `password` against what `phone` has stored now.
Prework checking(Service& service, const std::string& phone, std::string password) {
  return [stored = service.accounts.storedHash(phone), password = std::move(password)] {
    return Groundwork{.check = PasswordCheck{stored, passwordMatches(password, stored)}};
  };
}

void requireCaptcha(const Call& call) {
  call.service.captchas.redeem(textField(call.body, "captchaVerification"), call.now);
}

}  // namespace

Prework prepare(Service& service, const std::string& path, const Json& body, const std::string& bearerToken,
                const std::string& source, WallTime now) {
  const auto passedCaptcha = [&] {
    return service.captchas.hasPassed(textField(body, "captchaVerification"), now);
  };
  if (path == "/captcha/get") {
    if (!service.captchas.wouldIssue(source, now)) return {};
    return [] { return Groundwork{.puzzle = Puzzle::random()}; };
  }
  if (path == "/api/auth/register") {
    if (!passedCaptcha()) return {};
    return [password = textField(body, "password")] {
      return Groundwork{.newPasswordHash = hashPassword(password)};
    };
  }
  if (path == "/api/auth/login") {
    if (!passedCaptcha()) return {};
    return checking(service, std::string(trimmed(textField(body, "phone"))), textField(body, "password"));
  }
  if (path == "/api/auth/change-password") {
    const auto account = service.accounts.find(bearerToken, now);
    if (!account) return {};
    return [check = checking(service, account->phone, textField(body, "old_password")),
            password = textField(body, "new_password")] {
      Groundwork groundwork = check();
      groundwork.newPasswordHash = hashPassword(password);
      return groundwork;
    };
  }
  return {};
}

Json getCaptcha(const Call& call) {
  const CaptchaChallenge challenge =
      call.service.captchas.issue(call.request.source, call.now, std::move(call.groundwork.puzzle));
  return {{"repCode", kCaptchaAccepted},
          {"repData",
           {{"token", challenge.token},
            {"secretKey", challenge.secretKey},
            {"originalImageBase64", toBase64(challenge.backgroundPng)},
            {"jigsawImageBase64", toBase64(challenge.piecePng)}}}};
}

Json checkCaptcha(const Call& call) {
  if (call.service.captchas.check(textField(call.body, "token"), textField(call.body, "pointJson"),
                                  call.now)) {
    return {{"repCode", kCaptchaAccepted}, {"successRes", true}};
  }
  // Status 200 all the same: the app takes any other for an outage, not for a miss.
  return {{"repCode", kCaptchaMissed}, {"successRes", false}, {"repMsg", "拼图未对齐，请重新拖动"}};
}

Json signUp(const Call& call) {
  requireCaptcha(call);
  return sessionPayload(
      call, call.service.accounts.signUp(trimmedField(call, "phone"), textField(call.body, "password"),
                                         trimmedField(call, "nickname"), call.now,
                                         std::move(call.groundwork.newPasswordHash)));
}

Json signIn(const Call& call) {
  requireCaptcha(call);
  return sessionPayload(
      call, call.service.accounts.signIn(trimmedField(call, "phone"), textField(call.body, "password"),
                                         call.request.source, call.now, call.groundwork.check));
}

Json signOut(const Call& call) {
  call.service.accounts.signOut(call.bearerToken);
  return {{"ok", true}};
}

Json readProfile(const Call& call) {
  return sessionPayload(call, call.bearerToken);
}

Json changeProfile(const Call& call) {
  call.service.accounts.rename(call.account().id, trimmedField(call, "nickname"));
  return readProfile(call);
}

Json changePassword(const Call& call) {
  call.service.accounts.changePassword(call.bearerToken, textField(call.body, "old_password"),
                                       textField(call.body, "new_password"), call.request.source, call.now,
                                       call.groundwork.check, std::move(call.groundwork.newPasswordHash));
  return {{"ok", true}};
}

Json uploadLogs(const Call& call) {
  const LogUpload upload{.appVersion = textField(call.body, "app_version"),
                         .note = textField(call.body, "note"),
                         .content = textField(call.body, "content", kMaxLogBytes)};
  const int64_t remaining = call.service.logUploads.add(call.account().id, upload, call.now);
  return {{"ok", true}, {"remaining_today", remaining}};
}

Json versionPolicy(const Call& call) {
  return call.service.announcements.versionPolicy();
}

Json notices(const Call& call) {
  return {{"popups", call.service.announcements.notices()}, {"app_version", versionPolicy(call)}};
}

Json transportPolicy(const Call& call) {
  return call.service.announcements.transportPolicy();
}

}  // namespace quorvane::service::endpoints
