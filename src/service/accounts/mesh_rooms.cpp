#include "service/accounts/mesh_rooms.h"

#include "base/text.h"
#include "service/accounts/forms.h"
#include "service/common/refusal.h"

namespace quorvane::service {
namespace {

constexpr size_t kMaxRoomsPerAccount = 64;
constexpr int64_t kMaxNodesPerRoom = 254;

std::string virtualIp(int64_t nodeNumber) {
  return concat("10.66.0.", nodeNumber);
}

}  // namespace

void MeshRooms::create(AccountId account, std::string_view name) {
  if (name.empty()) throw Refusal(Status::BadRequest, "请输入房间名称");
  if (database_.run("SELECT id FROM rooms WHERE account = ?", {account}).size() >= kMaxRoomsPerAccount) {
    throw Refusal(Status::Conflict, "房间数量已达上限");
  }
  database_.run("INSERT INTO rooms (account, name) VALUES (?, ?)", {account, name});
}

std::string MeshRooms::join(AccountId account, int64_t room, std::string_view deviceId,
                            std::string_view deviceName) {
  requireDeviceCode(deviceId);
  if (!database_.first("SELECT id FROM rooms WHERE id = ? AND account = ?", {room, account})) {
    throw Refusal(Status::NotFound, "房间不存在");
  }
  const auto known = database_.first(
      "UPDATE room_nodes SET device_name = ? WHERE room = ? AND device_id = ? RETURNING number",
      {deviceName, room, deviceId});
  if (known) return virtualIp(known->integer(0));

  const int64_t number =
      std::ssize(database_.run("SELECT number FROM room_nodes WHERE room = ?", {room})) + 1;
  if (number > kMaxNodesPerRoom) throw Refusal(Status::Conflict, "房间节点数量已达上限");
  database_.run("INSERT INTO room_nodes (room, device_id, device_name, number) VALUES (?, ?, ?, ?)",
                {room, deviceId, deviceName, number});
  return virtualIp(number);
}

std::vector<MeshRoom> MeshRooms::list(AccountId account) {
  std::vector<MeshRoom> rooms;
  for (const auto& row :
       database_.run("SELECT id, name FROM rooms WHERE account = ? ORDER BY id", {account})) {
    MeshRoom& room = rooms.emplace_back(MeshRoom{.id = row.integer(0), .name = row.text(1)});
    for (const auto& node :
         database_.run("SELECT device_id, device_name, number FROM room_nodes WHERE room = ? ORDER BY number",
                       {room.id})) {
      room.nodes.push_back({node.text(0), node.text(1), virtualIp(node.integer(2))});
    }
  }
  return rooms;
}

}  // namespace quorvane::service
