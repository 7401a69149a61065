#include "service/signaling/signaling.h"

#include <deque>
#include <tuple>

#include "service/accounts/accounts.h"
#include "service/accounts/assist_links.h"
#include "service/accounts/devices.h"
#include "service/common/refusal.h"
#include "service/common/secrets.h"
#include "service/signaling/reachability.h"

namespace quorvane::service {
namespace {

/// The message that introduces a peer to the other one.
Json introduction(const std::string& publicKey, const Reachability& reachability, RelayTicket ticket) {
  Json message = reachability.toJson();
  message["type"] = "peer_pair";
  message["pub_key"] = publicKey;
  message["session_token"] = ticket.sessionToken;
  message["relay_port"] = ticket.port;
  return message;
}

/// Each kind of client listens for its own kind of error.
std::string errorReply(const std::string& type, const std::string& requestId, const Refusal& refusal) {
  if (type == "file_req") return FileRequests::failure(requestId, refusal.what());
  const char* replyType = "error";
  if (type == "pair") replyType = "pair_error";
  if (type == "register" || refusal.status() == Status::Unauthorized) replyType = "auth_error";
  return Json{{"type", replyType}, {"error", refusal.what()}}.dump();
}

}  // namespace

struct Signaling::Host {
  /// A host serves one viewer at a time; the pairings before these are surely over.
  static constexpr size_t kMaxPairings = 8;

  Peer* peer;
  AccountId owner;
  std::string authToken;
  WallTime sessionUsed;
  std::string password;
  std::string publicKey;
  Reachability reachability;
  std::string source;
  std::deque<uint32_t> pairings;  ///< Oldest first.
};

Signaling::Signaling(Accounts& accounts, Devices& devices, AssistLinks& assistLinks, RelayDesk relay)
    : accounts_(accounts), devices_(devices), assistLinks_(assistLinks), relay_(std::move(relay)) {}

Signaling::~Signaling() = default;

void Signaling::onOpened(Peer& peer, std::string source, WallTime now) {
  connections_[&peer] = {.peer = &peer, .source = std::move(source), .opened = now, .lastAccepted = now};
}

void Signaling::onMessage(Peer& peer, std::string_view text, WallTime now) {
  Connection& from = connections_.at(&peer);
  std::string type;
  std::string requestId;
  try {
    const Json message = parseRequest(text);
    type = textField(message, "type");
    requestId = textField(message, "req_id");
    // Only what passes counts: a socket that sends anything at all is not thereby in use.
    if (dispatch(from, type, message, now)) {
      from.lastAccepted = now;
      from.introduced = true;
    }
  } catch (const std::exception& failure) {
    peer.send(errorReply(type, requestId, Refusal::from(failure)));
  }
}

void Signaling::onClosed(Peer& peer, WallTime now) {
  const std::string deviceId = connections_.at(&peer).deviceId;
  unregister(connections_.at(&peer));
  fileRequests_.forget(peer);
  connections_.erase(&peer);
  if (!deviceId.empty()) devices_.markSeen(deviceId, now);
}

void Signaling::expire(WallTime now) {
  fileRequests_.expire(now);
  // A host that stays connected uses its sign-in all the while.
  for (const auto& entry : hosts_) {
    Host& host = *entry.second;
    if (now - host.sessionUsed < kHostSessionUseEvery) continue;
    host.sessionUsed = now;
    std::ignore = accounts_.find(host.authToken, now);
  }
  for (const auto& [peer, connection] : connections_) {
    if (!connection.deviceId.empty()) continue;
    if (now - connection.lastAccepted >= kIdleLimit ||
        (!connection.introduced && now - connection.opened >= kIntroductionLimit)) {
      peer->close();
    }
  }
}

void Signaling::disconnect(const std::string& deviceId) {
  const auto host = hosts_.find(deviceId);
  if (host == hosts_.end()) return;
  Peer* peer = host->second->peer;
  unregister(connections_.at(peer));
  peer->close();
}

bool Signaling::dispatch(Connection& from, const std::string& type, const Json& message, WallTime now) {
  if (type == "register") {
    registerHost(from, message, now);
  } else if (type == "update_candidates") {
    if (from.deviceId.empty()) throw Refusal(Status::Unauthorized, "设备尚未注册");
    hosts_.at(from.deviceId)->reachability = Reachability::from(message);
  } else if (type == "pair") {
    pair(from, message, now);
  } else if (type == "file_req") {
    fileRequests_.forward(*from.peer, *admit(from, message, now).peer, message, now);
  } else if (type == "file_resp") {
    // Only a device is asked anything; an answer from anyone else is dropped unseen.
    fileRequests_.answer(*from.peer, message);
    return !from.deviceId.empty();
  } else {
    throw Refusal(Status::BadRequest, "未知的消息类型");
  }
  return true;
}

void Signaling::registerHost(Connection& from, const Json& message, WallTime now) {
  Host host{.peer = from.peer,
            .owner = accounts_.require(textField(message, "auth_token"), now).id,
            .authToken = textField(message, "auth_token"),
            .sessionUsed = now,
            .password = textField(message, "password"),
            .publicKey = textField(message, "pub_key"),
            .reachability = Reachability::from(message),
            .source = from.source};
  const Device device{.id = textField(message, "device_id"),
                      .name = textField(message, "device_name"),
                      .platform = textField(message, "platform"),
                      .lanIp = host.reachability.lanIp(),
                      .lastSeen = now};
  devices_.claim(host.owner, device);

  // The owner's host is back, perhaps from another network: its viewers are still there.
  if (const auto earlier = hosts_.find(device.id); earlier != hosts_.end()) {
    host.pairings = std::exchange(earlier->second->pairings, {});
    for (const uint32_t token : host.pairings) relay_.moveHost(token, host.source);
  }
  unregister(from);
  disconnect(device.id);
  from.deviceId = device.id;
  hosts_[device.id] = std::make_unique<Host>(std::move(host));
}

void Signaling::unregister(Connection& connection) {
  const auto host = hosts_.find(std::exchange(connection.deviceId, {}));
  if (host == hosts_.end()) return;
  for (const uint32_t token : host->second->pairings) relay_.endPairing(token);
  hosts_.erase(host);
}

void Signaling::pair(const Connection& from, const Json& message, WallTime now) {
  const std::string publicKey = textField(message, "pub_key");
  const Reachability reachability = Reachability::from(message);
  const std::string assistToken = textField(message, "assist_token");

  std::optional<AssistLink> link;
  if (!assistToken.empty()) {
    link = assistLinks_.find(assistToken, now);
    if (!link) throw Refusal(Status::Forbidden, AssistLinks::kDeadLinkText);
  }
  Host& host = link ? onlineHost(link->deviceId) : admit(from, message, now);
  const RelayTicket ticket = relay_.openPairing(host.source, from.source);
  host.pairings.push_back(ticket.sessionToken);
  if (host.pairings.size() > Host::kMaxPairings) {
    relay_.endPairing(host.pairings.front());
    host.pairings.pop_front();
  }
  if (link) assistLinks_.useUp(assistToken);

  Json offer = introduction(publicKey, reachability, ticket);
  offer["require_confirm"] = link && link->requireConfirm;
  offer["permission_scope"] = "control";
  host.peer->send(offer.dump());
  from.peer->send(introduction(host.publicKey, host.reachability, ticket).dump());
}

Signaling::Host& Signaling::onlineHost(const std::string& deviceId) {
  const auto host = hosts_.find(deviceId);
  if (host == hosts_.end()) throw Refusal(Status::NotFound, "设备不在线或设备码不存在");
  return *host->second;
}

Signaling::Host& Signaling::admit(const Connection& from, const Json& message, WallTime now) {
  const std::string deviceId = textField(message, "device_id");
  Host& host = onlineHost(deviceId);
  const std::string token = textField(message, "auth_token");
  const std::optional<Account> account = accounts_.find(token, now);
  if (account && account->id == host.owner) return host;

  const std::string password = textField(message, "password");
  if (password.empty()) {
    if (!account && !token.empty()) throw Refusal(Status::Unauthorized, "登录已失效，请重新登录");
    throw Refusal(Status::Forbidden, "请输入设备密码");
  }
  if (wrongPasswords_.blocks(from.source, deviceId, now)) {
    throw Refusal(Status::TooManyRequests, "密码错误次数过多，请稍后再试");
  }
  if (sameSecret(password, host.password)) return host;
  wrongPasswords_.strike(from.source, deviceId, now);
  throw Refusal(Status::Forbidden, "设备密码错误");
}

}  // namespace quorvane::service
