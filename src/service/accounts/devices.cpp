#include "service/accounts/devices.h"

#include "service/accounts/forms.h"
#include "service/common/refusal.h"

namespace quorvane::service {

void Devices::claim(AccountId account, const Device& device) {
  requireDeviceCode(device.id);
  const auto stored = database_.first(
      "INSERT INTO devices (id, account, name, platform, lan_ip, last_seen_at) VALUES (?1, ?2, ?3, ?4, ?5, "
      "?6) "
      "ON CONFLICT DO UPDATE SET name = ?3, platform = ?4, lan_ip = ?5, last_seen_at = ?6 "
      "WHERE account = ?2 RETURNING id",
      {device.id, account, device.name, device.platform, device.lanIp, toUnixSeconds(device.lastSeen)});
  if (!stored) throw Refusal(Status::Forbidden, "该设备码已绑定其他账号，请先在原账号中移除此设备");
}

void Devices::markSeen(std::string_view deviceId, WallTime now) {
  database_.run("UPDATE devices SET last_seen_at = ? WHERE id = ?", {toUnixSeconds(now), deviceId});
}

void Devices::remove(AccountId account, std::string_view deviceId) {
  if (!database_.first("DELETE FROM devices WHERE id = ? AND account = ? RETURNING id",
                       {deviceId, account})) {
    throw Refusal(Status::NotFound, "设备不存在");
  }
}

std::vector<Device> Devices::list(AccountId account) {
  std::vector<Device> devices;
  for (const auto& row : database_.run(
           "SELECT id, name, platform, lan_ip, last_seen_at FROM devices WHERE account = ? ORDER BY rowid",
           {account})) {
    devices.push_back({.id = row.text(0),
                       .name = row.text(1),
                       .platform = row.text(2),
                       .lanIp = row.text(3),
                       .lastSeen = WallTime(std::chrono::seconds(row.integer(4)))});
  }
  return devices;
}

}  // namespace quorvane::service
