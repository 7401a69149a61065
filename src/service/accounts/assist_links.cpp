#include "service/accounts/assist_links.h"

#include "service/common/refusal.h"
#include "service/common/secrets.h"

namespace quorvane::service {
namespace {

constexpr size_t kTokenBytes = 16;

}  // namespace

std::string AssistLinks::create(AccountId account, const AssistLink& link) {
  std::string token = randomToken(kTokenBytes);
  const auto created = database_.first(
      "INSERT INTO assist_links (token_hash, device, device_name, require_confirm, expires_at) "
      "SELECT ?, id, coalesce(nullif(?, ''), name), ?, ? FROM devices WHERE id = ? AND account = ? "
      "RETURNING device",
      {tokenHash(token), link.deviceName, int64_t{link.requireConfirm}, toUnixSeconds(link.expiresAt),
       link.deviceId, account});
  if (!created) throw Refusal(Status::Forbidden, "该设备不属于当前账号，请先开启被控服务");
  return token;
}

void AssistLinks::revoke(AccountId account, std::string_view token) {
  const auto revoked = database_.first(
      "DELETE FROM assist_links WHERE token_hash = ? AND device IN (SELECT id FROM devices WHERE account = "
      "?) "
      "RETURNING device",
      {tokenHash(token), account});
  if (!revoked) throw Refusal(Status::NotFound, "协助链接不存在");
}

std::optional<AssistLink> AssistLinks::find(std::string_view token, WallTime now) {
  const auto row = database_.first(
      "SELECT device, device_name, require_confirm, expires_at FROM assist_links "
      "WHERE token_hash = ? AND expires_at > ?",
      {tokenHash(token), toUnixSeconds(now)});
  if (!row) return std::nullopt;
  return AssistLink{.deviceId = row->text(0),
                    .deviceName = row->text(1),
                    .requireConfirm = row->integer(2) != 0,
                    .expiresAt = WallTime(std::chrono::seconds(row->integer(3)))};
}

void AssistLinks::useUp(std::string_view token) {
  database_.run("DELETE FROM assist_links WHERE token_hash = ?", {tokenHash(token)});
}

void AssistLinks::dropExpired(WallTime now) {
  database_.run("DELETE FROM assist_links WHERE expires_at <= ?", {toUnixSeconds(now)});
}

}  // namespace quorvane::service
