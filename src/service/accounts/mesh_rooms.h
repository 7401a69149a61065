#pragma once

#include <string>
#include <vector>

#include "service/accounts/account_id.h"
#include "service/common/database.h"

namespace quorvane::service {

struct MeshNode {
  std::string deviceId;
  std::string deviceName;
  std::string virtualIp;
};

struct MeshRoom {
  int64_t id = 0;
  std::string name;
  std::vector<MeshNode> nodes;
};

/// An account's virtual networks and the addresses handed out in them. A broken rule throws a Refusal.
/// Used from one thread.
class MeshRooms {
 public:
  static constexpr const char* kCidr = "10.66.0.0/16";

  explicit MeshRooms(Database& database) : database_(database) {}

  void create(AccountId account, std::string_view name);
  /// The device's address in the room: the same one each time that it joins.
  [[nodiscard]] std::string join(AccountId account, int64_t room, std::string_view deviceId,
                                 std::string_view deviceName);
  [[nodiscard]] std::vector<MeshRoom> list(AccountId account);

 private:
  Database& database_;
};

}  // namespace quorvane::service
