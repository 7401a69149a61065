#include "service/accounts/accounts.h"

#include "base/text.h"
#include "service/accounts/forms.h"
#include "service/common/refusal.h"
#include "service/common/secrets.h"

namespace quorvane::service {
namespace {

constexpr size_t kSessionTokenBytes = 32;

void requireLength(std::string_view utf8, int least, int most, const char* complaint) {
  const auto codePoints = std::ranges::count_if(utf8, [](char byte) { return (byte & 0xC0) != 0x80; });
  if (codePoints < least || codePoints > most) throw Refusal(Status::BadRequest, complaint);
}

void requireValidPassword(std::string_view password) {
  requireLength(password, 6, 64, "密码长度需在 6 到 64 位之间");
}

}  // namespace

std::string Accounts::signUp(const std::string& phone, std::string_view password, std::string_view nickname,
                             WallTime now, std::optional<std::string> passwordHash) {
  requirePhone(phone);
  requireValidPassword(password);
  if (!nickname.empty()) requireNickname(nickname);
  const auto created = database_.first(
      "INSERT OR IGNORE INTO accounts (phone, nickname, password_hash) VALUES (?, ?, ?) RETURNING id",
      {phone, nickname, passwordHash ? *passwordHash : hashPassword(password)});
  if (!created) throw Refusal(Status::Conflict, "该手机号已注册");
  return openSession(created->integer(0), now);
}

std::string Accounts::signIn(const std::string& phone, std::string_view password, const std::string& source,
                             WallTime now, const std::optional<PasswordCheck>& checked) {
  const auto account = checkPassword(phone, password, source, now, checked);
  if (!account) throw Refusal(Status::Unauthorized, "手机号或密码错误");
  return openSession(*account, now);
}

void Accounts::signOut(std::string_view token) {
  database_.run("DELETE FROM sessions WHERE token_hash = ?", {tokenHash(token)});
}

std::optional<Account> Accounts::find(std::string_view token, WallTime now) {
  const std::string hash = tokenHash(token);
  const auto row = database_.first(
      "SELECT id, phone, nickname, last_used_at FROM accounts JOIN sessions ON account = id WHERE token_hash "
      "= ?",
      {hash});
  if (!row) return std::nullopt;
  const WallTime lastUsed{std::chrono::seconds(row->integer(3))};
  if (now - lastUsed >= kSessionIdleLifetime) {
    database_.run("DELETE FROM sessions WHERE token_hash = ?", {hash});
    return std::nullopt;
  }
  // Each write waits for the disk, so the time of use is kept only roughly.
  if (now - lastUsed >= kUseRecordedEvery) {
    database_.run("UPDATE sessions SET last_used_at = ? WHERE token_hash = ?", {toUnixSeconds(now), hash});
  }
  return Account{.id = row->integer(0), .phone = row->text(1), .nickname = row->text(2)};
}

Account Accounts::require(std::string_view token, WallTime now) {
  std::optional<Account> account = find(token, now);
  if (!account)
    throw Refusal(Status::Unauthorized, token.empty() ? "请先登录账号" : "登录已失效，请重新登录");
  return std::move(*account);
}

void Accounts::changePassword(std::string_view token, std::string_view oldPassword,
                              std::string_view newPassword, const std::string& source, WallTime now,
                              const std::optional<PasswordCheck>& checked,
                              std::optional<std::string> newHash) {
  const Account account = require(token, now);
  requireValidPassword(newPassword);
  if (!checkPassword(account.phone, oldPassword, source, now, checked))
    throw Refusal(Status::BadRequest, "原密码错误");
  database_.run("DELETE FROM sessions WHERE account = ? AND token_hash <> ?", {account.id, tokenHash(token)});
  database_.run("UPDATE accounts SET password_hash = ? WHERE id = ?",
                {newHash ? *newHash : hashPassword(newPassword), account.id});
}

void Accounts::rename(AccountId account, std::string_view nickname) {
  requireNickname(nickname);
  database_.run("UPDATE accounts SET nickname = ? WHERE id = ?", {nickname, account});
}

std::optional<AccountId> Accounts::checkPassword(const std::string& phone, std::string_view password,
                                                 const std::string& source, WallTime now,
                                                 const std::optional<PasswordCheck>& checked) {
  if (wrongPasswords_.blocks(source, phone, now)) {
    throw Refusal(Status::TooManyRequests, "密码错误次数过多，请稍后再试");
  }
  const auto row = database_.first("SELECT id, password_hash FROM accounts WHERE phone = ?", {phone});
  const std::string stored = row ? row->text(1) : "";
  const bool matches =
      checked && checked->stored == stored ? checked->matches : passwordMatches(password, stored);
  if (matches && row) return row->integer(0);
  wrongPasswords_.strike(source, phone, now);
  return std::nullopt;
}

std::string Accounts::storedHash(const std::string& phone) {
  const auto row = database_.first("SELECT password_hash FROM accounts WHERE phone = ?", {phone});
  return row ? row->text(0) : "";
}

std::string Accounts::openSession(AccountId account, WallTime now) {
  database_.run("DELETE FROM sessions WHERE last_used_at <= ?", {toUnixSeconds(now - kSessionIdleLifetime)});
  std::string token = randomToken(kSessionTokenBytes);
  database_.run("INSERT INTO sessions (token_hash, account, last_used_at) VALUES (?, ?, ?)",
                {tokenHash(token), account, toUnixSeconds(now)});
  return token;
}

}  // namespace quorvane::service
