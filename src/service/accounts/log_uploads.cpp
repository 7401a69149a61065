#include "service/accounts/log_uploads.h"

#include "service/common/refusal.h"

namespace quorvane::service {
namespace {

constexpr std::chrono::days kRetention{7};

}  // namespace

int64_t LogUploads::add(AccountId account, const LogUpload& upload, WallTime now) {
  if (upload.content.empty()) throw Refusal(Status::BadRequest, "暂无可上传的运行日志");
  const WallTime midnight = std::chrono::floor<std::chrono::days>(now);
  const int64_t sentToday =
      std::ssize(database_.run("SELECT rowid FROM log_uploads WHERE account = ? AND uploaded_at >= ?",
                               {account, toUnixSeconds(midnight)}));
  if (sentToday >= kDailyLimit) throw Refusal(Status::TooManyRequests, "今日日志上传次数已用完");

  database_.run("DELETE FROM log_uploads WHERE uploaded_at < ?", {toUnixSeconds(now - kRetention)});
  database_.run(
      "INSERT INTO log_uploads (account, uploaded_at, app_version, note, content) VALUES (?, ?, ?, ?, ?)",
      {account, toUnixSeconds(now), upload.appVersion, upload.note, upload.content});
  return kDailyLimit - sentToday - 1;
}

}  // namespace quorvane::service
