#include "host/signaling/signaling_client.h"

#include <condition_variable>

#include "base/build_defaults.h"
#include "base/serial_queue.h"
#include "base/text.h"
#include "host/signaling/json_fields.h"

namespace quorvane::host {
namespace {

using Status = platform::WebSocket::Received::Status;

constexpr std::string_view kTag = "Signaling";
constexpr Micros kConnectTimeout = 15s;

/// This agent shares no files: it answers every file request with this, so that the viewer's file
/// sheet says so at once instead of waiting for an answer that never comes.
constexpr std::string_view kNoFileSharing = "远程电脑不共享文件";

/// Both messages that the agent sends say how to reach it.
std::string announcement(nlohmann::json message, const Reachability& reachability) {
  message["nat_type"] = reachability.natType;
  message["port_step"] = reachability.portStep;
  message["candidates"] = wire::candidatesToJson(reachability.candidates);
  // A name from the command line need not be UTF-8.
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json registration(const HostIdentity& identity) {
  return {{"type", "register"},
          {"auth_token", identity.authToken},
          {"device_id", identity.deviceId},
          {"password", identity.password},
          {"device_name", identity.deviceName},
          {"platform", kAppPlatform},
          {"app_version", kAppVersion},
          {"pub_key", identity.publicKeyBase64}};
}

void sleepUnlessStopped(Micros pause, const std::stop_token& stop) {
  std::mutex mutex;
  std::unique_lock lock(mutex);
  std::condition_variable_any().wait_for(lock, stop, pause, [] { return false; });
}

}  // namespace

SignalingClient::SignalingClient(Options options, LogSink log)
    : options_(std::move(options)),
      log_(std::move(log)),
      thread_([this](const std::stop_token& stop) { keepRegistered(stop); }) {}

void SignalingClient::sendSignalingCandidateUpdate() {
  const std::lock_guard lock(mutex_);
  if (registered_ == nullptr) return;

  const Reachability reachability = options_.reachability();
  if (registered_->send(announcement({{"type", "update_candidates"}}, reachability))) {
    log_(kTag, concat("Pushed update_candidates (", reachability.candidates.size(),
                      " candidates, nat=", reachability.natType, ")"));
  } else {
    log_(kTag, concat("update_candidates send failed after path change (", registered_->error(),
                      ") -> reconnecting signaling"));
  }
}

void SignalingClient::keepRegistered(const std::stop_token& stop) {
  nameThisThread("signaling");
  while (!stop.stop_requested()) {
    runSignalingOnce(stop);
    sleepUnlessStopped(options_.retryPause, stop);
  }
}

void SignalingClient::runSignalingOnce(const std::stop_token& stop) {
  platform::WebSocket socket;
  const std::stop_callback onStop(stop, [&] { socket.cancel(); });
  if (!socket.connect(options_.url, kConnectTimeout) || !registerOn(socket)) {
    if (!stop.stop_requested()) log_(kTag, "Connect failed: " + socket.error());
    return;
  }
  log_(kTag, concat("Connected to ", options_.url, " as ID=", options_.identity.deviceId,
                    " (E2EE pubkey published)"));
  options_.onRegistered();

  for (auto received = socket.receive(1h); received.status != Status::kClosed;
       received = socket.receive(1h)) {
    if (received.status == Status::kMessage) handleMessage(socket, received.text);
  }
  if (!stop.stop_requested()) log_(kTag, "Disconnected: " + socket.error());

  const std::lock_guard lock(mutex_);
  registered_ = nullptr;
}

bool SignalingClient::registerOn(platform::WebSocket& socket) {
  // Under the lock, so that new candidates are either in this message or in an update after it.
  const std::lock_guard lock(mutex_);
  if (!socket.send(announcement(registration(options_.identity), options_.reachability()))) return false;
  registered_ = &socket;
  return true;
}

void SignalingClient::handleMessage(platform::WebSocket& socket, std::string_view text) const {
  const auto message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  const std::string type = textOr(field(message, "type"), "");
  if (type == "peer_pair" || type == "peer_candidates") {
    options_.onOffer(parsePeerOffer(message));
  } else if (type == "file_req") {
    refuseFileRequest(socket, message);
  } else if (type == "auth_error") {
    log_(kTag, concat(type, ": ", textOr(field(message, "error"), "")));
  }
}

void SignalingClient::refuseFileRequest(platform::WebSocket& socket, const nlohmann::json& request) const {
  const nlohmann::json& id = field(request, "req_id");
  if (id.is_null()) return;
  socket.send(
      nlohmann::json{{"type", "file_resp"}, {"req_id", id}, {"ok", false}, {"error", kNoFileSharing}}.dump(
          -1, ' ', false, nlohmann::json::error_handler_t::replace));
  log_(kTag, "Refused a file request: this agent shares no files");
}

}  // namespace quorvane::host
