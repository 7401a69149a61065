#pragma once

#include <string>
#include <vector>

#include "service/accounts/account_id.h"
#include "service/common/database.h"
#include "service/common/wall_time.h"

namespace quorvane::service {

struct Device {
  std::string id;
  std::string name;
  std::string platform;
  std::string lanIp;
  WallTime lastSeen;
};

/// The computers that have registered as hosts. A device code belongs to the first account that uses it,
/// until that account removes it. A broken rule throws a Refusal. Used from one thread.
class Devices {
 public:
  explicit Devices(Database& database) : database_(database) {}

  /// Adds the device, or brings its record up to date.
  void claim(AccountId account, const Device& device);
  void markSeen(std::string_view deviceId, WallTime now);
  void remove(AccountId account, std::string_view deviceId);

  [[nodiscard]] std::vector<Device> list(AccountId account);

 private:
  Database& database_;
};

}  // namespace quorvane::service
