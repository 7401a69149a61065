#pragma once

#include <optional>
#include <string>

#include "service/accounts/account_id.h"
#include "service/common/database.h"
#include "service/common/wall_time.h"

namespace quorvane::service {

struct AssistLink {
  std::string deviceId;
  std::string deviceName;
  bool requireConfirm = false;
  WallTime expiresAt;
};

/// One-time tokens that let anybody pair with one device. A broken rule throws a Refusal. Used from one
/// thread.
class AssistLinks {
 public:
  static constexpr auto kLifetime = 900s;
  static constexpr const char* kDeadLinkText = "该一次性协助链接已使用或已过期";

  explicit AssistLinks(Database& database) : database_(database) {}

  /// Gives the new link's token. Only the owner of the device may.
  [[nodiscard]] std::string create(AccountId account, const AssistLink& link);
  void revoke(AccountId account, std::string_view token);

  /// Nothing when the token is unknown, expired, revoked or used up.
  [[nodiscard]] std::optional<AssistLink> find(std::string_view token, WallTime now);
  void useUp(std::string_view token);
  void dropExpired(WallTime now);

 private:
  Database& database_;
};

}  // namespace quorvane::service
