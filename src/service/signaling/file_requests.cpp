/*
 * Carries file requests from an asking peer to a device, and the answers back. Each request
 * travels under an id issued here, and its pending entry remembers the asker's own id for the way
 * back. Entries hold plain pointers to both peers, so `forget` must run before a peer is
 * destroyed.
 */
#include "service/signaling/file_requests.h"

#include "service/common/json.h"
#include "service/common/refusal.h"

namespace quorvane::service {
namespace {

/// Longer than the app waits, so that it reports the time-out in its own words.
constexpr auto kAnswerLimit = 30s;
constexpr int kMaxPendingPerAsker = 16;

}  // namespace

std::string FileRequests::failure(const std::string& id, const std::string& text) {
  return Json{{"type", "file_resp"}, {"req_id", id}, {"ok", false}, {"error", text}}.dump();
}

void FileRequests::forward(Peer& asker, Peer& device, const Json& request, WallTime now) {
  const auto isFromAsker = [&](const auto& entry) { return entry.second.asker == &asker; };
  if (std::ranges::count_if(pending_, isFromAsker) >= kMaxPendingPerAsker) {
    throw Refusal(Status::TooManyRequests, "文件请求过多，请稍后再试");
  }
  // Askers choose their ids independently, so two may both send "1"; the devices then see, say,
  // "7" and "8", and each answer finds its asker.
  const std::string id = std::to_string(++lastId_);
  pending_.emplace(id, Pending{&asker, &device, textField(request, "req_id"), now + kAnswerLimit});

  // The asker's account token is none of the device's business.
  Json forwarded = request;
  forwarded.erase("auth_token");
  forwarded.erase("password");
  forwarded["req_id"] = id;
  device.send(forwarded.dump());
}

void FileRequests::answer(const Peer& device, const Json& response) {
  const auto found = pending_.find(textField(response, "req_id"));
  // Drops an answer that is late or repeated, its entry being gone, or that comes from a device
  // other than the one asked.
  if (found == pending_.end() || found->second.device != &device) return;
  Json forwarded = response;
  forwarded["req_id"] = found->second.askersId;
  found->second.asker->send(forwarded.dump());
  pending_.erase(found);
}

// The peer's own requests go first, so that no failure is sent to the peer that is leaving, even
// if it had asked itself.
void FileRequests::forget(const Peer& peer) {
  std::erase_if(pending_, [&](const auto& entry) { return entry.second.asker == &peer; });
  for (const auto& [id, request] : pending_) {
    if (request.device == &peer) request.asker->send(failure(request.askersId, "远程主机已离线"));
  }
  std::erase_if(pending_, [&](const auto& entry) { return entry.second.device == &peer; });
}

// Tells nobody; an answer that arrives afterwards finds no entry.
void FileRequests::expire(WallTime now) {
  std::erase_if(pending_, [now](const auto& entry) { return entry.second.deadline <= now; });
}

}  // namespace quorvane::service
