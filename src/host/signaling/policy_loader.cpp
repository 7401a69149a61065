#include "host/signaling/policy_loader.h"

#include <fstream>
#include <sstream>

#include "base/build_defaults.h"
#include "base/text.h"
#include "base/url.h"
#include "platform/http_client.h"

namespace quorvane::host {
namespace {

constexpr Micros kFetchTimeout = 2s;
constexpr size_t kLargestDocument = 32 * 1024;

}  // namespace

std::string remotePolicyUrl(std::string_view signalingUrl) {
  const auto url = Url::parse(signalingUrl);
  if (!url) return {};
  return concat(url->isSecure() ? "https://" : "http://", url->authority(),
                "/api/v1/client/capabilities?platform=", kAppPlatform);
}

PolicyLoader::PolicyLoader(std::string_view signalingUrl, std::filesystem::path cacheFile, Handler onPolicy,
                           LogSink log)
    : url_(remotePolicyUrl(signalingUrl)),
      cacheFile_(std::move(cacheFile)),
      onPolicy_(std::move(onPolicy)),
      log_(std::move(log)) {}

void PolicyLoader::refreshRemotePolicyAsync() {
  fetch_ = {};  // Ends an earlier fetch, whose answer could otherwise be overwritten by the cache.

  std::ostringstream cached;
  cached << std::ifstream(cacheFile_, std::ios::binary).rdbuf();
  if (const auto policy = parseRemotePolicy(cached.view())) apply(*policy, "cached");

  fetch_ = std::jthread([this](const std::stop_token& stop) { fetch(stop); });
}

void PolicyLoader::fetch(const std::stop_token& stop) const {
  const platform::HttpResponse reply = platform::httpRequest({.url = url_, .timeout = kFetchTimeout}, stop);
  if (reply.status != 200 || reply.body.size() > kLargestDocument) return;
  // A captive portal also answers 200, so only a document that parses may replace the cache.
  if (const auto policy = parseRemotePolicy(reply.body)) {
    store(reply.body);
    apply(*policy, "remote");
  }
}

void PolicyLoader::store(std::string_view document) const {
  const auto draft = std::filesystem::path(cacheFile_) += ".new";
  std::ofstream file(draft, std::ios::binary);
  file << document;
  file.close();
  std::error_code ignored;
  if (file) std::filesystem::rename(draft, cacheFile_, ignored);
}

void PolicyLoader::apply(const MacRemotePolicy& policy, std::string_view source) const {
  onPolicy_(policy);
  log_("RemotePolicy", describeRemotePolicy(policy, source));
}

}  // namespace quorvane::host
