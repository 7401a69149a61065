#include "service/accounts/accounts.h"

#include "base/text.h"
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

void requireValidNickname(std::string_view nickname) {
  requireLength(nickname, 1, 24, "昵称长度需在 1 到 24 个字符之间");
}

}  // namespace

std::string Accounts::signUp(const std::string& phone, std::string_view password, std::string_view nickname) {
  requireLength(phone, 7, 32, "请输入有效的手机号");
  requireValidPassword(password);
  if (!nickname.empty()) requireValidNickname(nickname);
  const auto created = database_.first(
      "INSERT OR IGNORE INTO accounts (phone, nickname, password_hash) VALUES (?, ?, ?) RETURNING id",
      {phone, nickname, hashPassword(password)});
  if (!created) throw Refusal(Status::Conflict, "该手机号已注册");
  return openSession(created->integer(0));
}

std::string Accounts::signIn(const std::string& phone, std::string_view password, WallTime now) {
  const auto account = checkPassword(phone, password, now);
  if (!account) throw Refusal(Status::Unauthorized, "手机号或密码错误");
  return openSession(*account);
}

void Accounts::signOut(std::string_view token) {
  database_.run("DELETE FROM sessions WHERE token_hash = ?", {tokenHash(token)});
}

std::optional<Account> Accounts::find(std::string_view token) {
  const auto row = database_.first(
      "SELECT id, phone, nickname FROM accounts JOIN sessions ON account = id WHERE token_hash = ?",
      {tokenHash(token)});
  if (!row) return std::nullopt;
  return Account{.id = row->integer(0), .phone = row->text(1), .nickname = row->text(2)};
}

Account Accounts::require(std::string_view token) {
  std::optional<Account> account = find(token);
  if (!account)
    throw Refusal(Status::Unauthorized, token.empty() ? "请先登录账号" : "登录已失效，请重新登录");
  return std::move(*account);
}

void Accounts::changePassword(std::string_view token, std::string_view oldPassword,
                              std::string_view newPassword, WallTime now) {
  const Account account = require(token);
  requireValidPassword(newPassword);
  if (!checkPassword(account.phone, oldPassword, now)) throw Refusal(Status::BadRequest, "原密码错误");
  database_.run("DELETE FROM sessions WHERE account = ? AND token_hash <> ?", {account.id, tokenHash(token)});
  database_.run("UPDATE accounts SET password_hash = ? WHERE id = ?",
                {hashPassword(newPassword), account.id});
}

void Accounts::rename(AccountId account, std::string_view nickname) {
  requireValidNickname(nickname);
  database_.run("UPDATE accounts SET nickname = ? WHERE id = ?", {nickname, account});
}

std::optional<AccountId> Accounts::checkPassword(const std::string& phone, std::string_view password,
                                                 WallTime now) {
  if (wrongPasswords_.blocks(phone, now)) {
    throw Refusal(Status::TooManyRequests, "密码错误次数过多，请稍后再试");
  }
  const auto row = database_.first("SELECT id, password_hash FROM accounts WHERE phone = ?", {phone});
  if (passwordMatches(password, row ? row->text(1) : "") && row) return row->integer(0);
  wrongPasswords_.strike(phone, now);
  return std::nullopt;
}

std::string Accounts::openSession(AccountId account) {
  std::string token = randomToken(kSessionTokenBytes);
  database_.run("INSERT INTO sessions (token_hash, account) VALUES (?, ?)", {tokenHash(token), account});
  return token;
}

}  // namespace quorvane::service
