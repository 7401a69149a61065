#pragma once

#include <functional>
#include <optional>
#include <string>

#include "service/accounts/accounts.h"
#include "service/captcha/puzzle.h"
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

/// The slow part of a request (drawing a puzzle, hashing a password), which touches none of the service's
/// state and so may be made on another thread.
struct Groundwork {
  std::optional<Puzzle> puzzle;
  std::optional<std::string> newPasswordHash;
  std::optional<PasswordCheck> check;
};
using Prework = std::function<Groundwork()>;

/// What `request` will need that is slow to make; empty when nothing is, or when the request will be
/// refused anyway. On the service's thread.
[[nodiscard]] Prework prepare(Service& service, const ApiRequest& request, WallTime now);

/// Answers one request of the HTTP API, with what `prepare` gave made. Whatever goes wrong becomes a
/// response.
[[nodiscard]] ApiResponse answer(Service& service, const ApiRequest& request, WallTime now,
                                 Groundwork groundwork = {});

}  // namespace quorvane::service
