#include "base/text.h"
#include "service/api/endpoints.h"

namespace quorvane::service::endpoints {

Json listDevices(const Call& call) {
  Json devices = Json::array();
  for (const Device& device : call.service.devices.list(call.account().id)) {
    const bool online = call.service.signaling.isOnline(device.id);
    devices.push_back({{"device_id", device.id},
                       {"device_name", device.name},
                       {"platform", device.platform},
                       {"lan_ip", device.lanIp},
                       {"online", online},
                       {"last_seen_at", toUnixSeconds(online ? call.now : device.lastSeen)}});
  }
  return {{"devices", devices}};
}

Json removeDevice(const Call& call) {
  const std::string deviceId = textField(call.body, "device_id");
  call.service.devices.remove(call.account().id, deviceId);
  call.service.signaling.disconnect(deviceId);
  return {{"ok", true}};
}

Json createAssistLink(const Call& call) {
  const AccountId account = call.account().id;
  const AssistLink link{.deviceId = textField(call.body, "device_id"),
                        .deviceName = textField(call.body, "device_name"),
                        .requireConfirm = flagField(call.body, "require_confirm"),
                        .expiresAt = call.now + AssistLinks::kLifetime};
  call.service.assistLinks.dropExpired(call.now);
  const std::string token = call.service.assistLinks.create(account, link);
  // The app builds the web link itself: it knows the address that reaches us, and we do not.
  return {{"ok", true}, {"token", token}, {"expires_at", toUnixSeconds(link.expiresAt)}};
}

Json revokeAssistLink(const Call& call) {
  call.service.assistLinks.revoke(call.account().id, call.pathToken);
  return {{"ok", true}};
}

Json describeAssistLink(const Call& call) {
  const auto link = call.service.assistLinks.find(call.pathToken, call.now);
  if (!link) return {{"valid", false}, {"reason", AssistLinks::kDeadLinkText}};
  return {{"valid", true},
          {"device_name", link->deviceName},
          {"require_confirm", link->requireConfirm},
          {"expires_at", toUnixSeconds(link->expiresAt)}};
}

Json listRooms(const Call& call) {
  Json rooms = Json::array();
  for (const MeshRoom& room : call.service.meshRooms.list(call.account().id)) {
    Json nodes = Json::array();
    for (const MeshNode& node : room.nodes) {
      nodes.push_back(
          {{"device_id", node.deviceId}, {"device_name", node.deviceName}, {"virtual_ip", node.virtualIp}});
    }
    rooms.push_back({{"id", room.id}, {"name", room.name}, {"cidr", MeshRooms::kCidr}, {"nodes", nodes}});
  }
  return {{"ok", true}, {"networks", rooms}};
}

Json createRoom(const Call& call) {
  call.service.meshRooms.create(call.account().id, trimmed(textField(call.body, "name")));
  return {{"ok", true}};
}

Json joinRoom(const Call& call) {
  const std::string virtualIp =
      call.service.meshRooms.join(call.account().id, integerField(call.body, "network_id"),
                                  textField(call.body, "device_id"), textField(call.body, "device_name"));
  return {{"ok", true}, {"virtual_ip", virtualIp}, {"allow_relay", false}, {"relay_max_mbps", 0}};
}

}  // namespace quorvane::service::endpoints
