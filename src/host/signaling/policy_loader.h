#pragma once

#include <filesystem>
#include <functional>
#include <thread>

#include "base/log.h"
#include "host/signaling/remote_policy.h"

namespace quorvane::host {

/// Where the service behind `signalingUrl` publishes its policy. Empty when that is no address.
[[nodiscard]] std::string remotePolicyUrl(std::string_view signalingUrl);

/// Fetches the transport policy and keeps the last good copy on disk. Used from one thread.
class PolicyLoader {
 public:
  using Handler = std::function<void(const MacRemotePolicy&)>;

  PolicyLoader(std::string_view signalingUrl, std::filesystem::path cacheFile, Handler onPolicy, LogSink log);

  /// Applies the cached copy now, and the service's from another thread when it arrives. A failure
  /// is silent and changes nothing.
  void refreshRemotePolicyAsync();

 private:
  void fetch(const std::stop_token& stop) const;
  void store(std::string_view document) const;
  void apply(const MacRemotePolicy& policy, std::string_view source) const;

  const std::string url_;
  const std::filesystem::path cacheFile_;
  const Handler onPolicy_;
  const LogSink log_;
  std::jthread fetch_;
};

}  // namespace quorvane::host
