#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <thread>

#include "base/log.h"
#include "host/signaling/peer_offer.h"
#include "host/signaling/reachability.h"
#include "platform/web_socket.h"

namespace quorvane::host {

/// What the agent tells the service about itself.
struct HostIdentity {
  std::string deviceId;
  std::string deviceName;
  std::string password;
  std::string authToken;
  std::string publicKeyBase64;
};

/// Keeps the agent registered with the signalling service for as long as it lives, on a thread of
/// its own, which also runs the callbacks.
class SignalingClient {
 public:
  struct Options {
    std::string url;
    HostIdentity identity;
    std::function<Reachability()> reachability;
    std::function<void()> onRegistered;
    std::function<void(const PeerOffer&)> onOffer;
    Micros retryPause = 3s;
  };

  SignalingClient(Options options, LogSink log);

  /// Publishes the present candidates. Between connections it does nothing, because the next
  /// registration carries them. Any thread.
  void sendSignalingCandidateUpdate();

 private:
  void keepRegistered(const std::stop_token& stop);
  void runSignalingOnce(const std::stop_token& stop);
  [[nodiscard]] bool registerOn(platform::WebSocket& socket);
  void handleMessage(platform::WebSocket& socket, std::string_view text) const;
  void refuseFileRequest(platform::WebSocket& socket, const nlohmann::json& request) const;

  const Options options_;
  const LogSink log_;
  std::mutex mutex_;
  platform::WebSocket* registered_ = nullptr;
  std::jthread thread_;
};

}  // namespace quorvane::host
