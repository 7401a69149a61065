#pragma once

#include <optional>
#include <string>

#include "service/accounts/account_id.h"
#include "service/common/database.h"
#include "service/common/wrong_passwords.h"

namespace quorvane::service {

/// A password checked on another thread against the hash that was stored then ("" for no account).
struct PasswordCheck {
  std::string stored;
  bool matches = false;
};

struct Account {
  AccountId id = 0;
  std::string phone;
  std::string nickname;
};

/// Accounts and their session tokens. A broken rule throws a Refusal. Used from one thread.
class Accounts {
 public:
  /// A session that is not used for this long ends, as if its user had signed out.
  static constexpr auto kSessionIdleLifetime = std::chrono::days(30);

  explicit Accounts(Database& database) : database_(database) {}

  /// Both give a new session token. A hash or a check that was made beforehand saves doing it here;
  /// one made against a hash that has changed since is done again.
  [[nodiscard]] std::string signUp(const std::string& phone, std::string_view password,
                                   std::string_view nickname, WallTime now,
                                   std::optional<std::string> passwordHash = {});
  /// `source` is the caller's address.
  [[nodiscard]] std::string signIn(const std::string& phone, std::string_view password,
                                   const std::string& source, WallTime now,
                                   const std::optional<PasswordCheck>& checked = {});
  void signOut(std::string_view token);

  /// Each use of a session keeps it alive.
  [[nodiscard]] std::optional<Account> find(std::string_view token, WallTime now);
  [[nodiscard]] Account require(std::string_view token, WallTime now);

  /// Ends the account's other sessions: they may belong to whoever knew the old password.
  void changePassword(std::string_view token, std::string_view oldPassword, std::string_view newPassword,
                      const std::string& source, WallTime now,
                      const std::optional<PasswordCheck>& checked = {},
                      std::optional<std::string> newHash = {});
  /// What a password for `phone` is checked against: empty when there is no such account.
  [[nodiscard]] std::string storedHash(const std::string& phone);
  void rename(AccountId account, std::string_view nickname);

 private:
  [[nodiscard]] std::optional<AccountId> checkPassword(const std::string& phone, std::string_view password,
                                                       const std::string& source, WallTime now,
                                                       const std::optional<PasswordCheck>& checked);
  [[nodiscard]] std::string openSession(AccountId account, WallTime now);

  static constexpr auto kUseRecordedEvery = std::chrono::hours(1);

  Database& database_;
  WrongPasswords wrongPasswords_{
      {.perSource = 5, .sourceWindow = 5min, .beforeSlowing = 20, .targetWindow = 15min}};
};

}  // namespace quorvane::service
