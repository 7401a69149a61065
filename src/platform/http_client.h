#pragma once

#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/time.h"

namespace quorvane::platform {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  Micros timeout = 10s;  ///< For the whole exchange.
};

struct HttpResponse {
  int status = 0;  ///< 0 when no answer came; `error` then says why.
  std::string body;
  std::string error;
};

/// One blocking exchange on a connection of its own, which `stop` cuts short. An https:// server
/// is verified as `WebSocket` describes. Redirects are not followed. Any thread.
[[nodiscard]] HttpResponse httpRequest(const HttpRequest& request, const std::stop_token& stop = {});

}  // namespace quorvane::platform
