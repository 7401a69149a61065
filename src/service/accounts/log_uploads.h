#pragma once

#include <string>

#include "service/accounts/account_id.h"
#include "service/common/database.h"
#include "service/common/wall_time.h"

namespace quorvane::service {

struct LogUpload {
  std::string appVersion;
  std::string note;
  std::string content;
};

/// Keeps the logs that apps send after a session, for a week. Used from one thread.
class LogUploads {
 public:
  static constexpr int64_t kDailyLimit = 20;

  explicit LogUploads(Database& database) : database_(database) {}

  /// How many more the account may send on this day (UTC). Throws a Refusal when it may send none.
  [[nodiscard]] int64_t add(AccountId account, const LogUpload& upload, WallTime now);

 private:
  Database& database_;
};

}  // namespace quorvane::service
