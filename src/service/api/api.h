#pragma once

#include <string>

#include "service/common/refusal.h"
#include "service/common/wall_time.h"

namespace quorvane::service {

struct Service;

struct ApiRequest {
  std::string method;
  std::string target;         ///< Path and query.
  std::string authorization;  ///< The header's value.
  std::string body;
  std::string source;  ///< The caller's IP address.
};

struct ApiResponse {
  Status status = Status::Ok;
  std::string body;      ///< A JSON object.
  std::string location;  ///< Where a redirection leads.

  [[nodiscard]] static ApiResponse refusing(const Refusal& refusal);
};

/// Answers one request of the HTTP API. Whatever goes wrong becomes a response.
[[nodiscard]] ApiResponse answer(Service& service, const ApiRequest& request, WallTime now);

}  // namespace quorvane::service
