#pragma once

#include <stdexcept>
#include <string>

namespace quorvane::service {

enum class Status {
  Ok = 200,
  Found = 302,
  BadRequest = 400,
  Unauthorized = 401,
  Forbidden = 403,
  NotFound = 404,
  Conflict = 409,
  TooLarge = 413,
  TooManyRequests = 429,
  InternalError = 500,
};

/// A request that a rule turns down. The text is shown to the user as it stands.
class Refusal : public std::runtime_error {
 public:
  Refusal(Status status, const std::string& text) : std::runtime_error(text), status_(status) {}

  /// `failure` if it is a refusal. Any other is our own fault: it is logged, and the user is told no more.
  [[nodiscard]] static Refusal from(const std::exception& failure);

  [[nodiscard]] Status status() const { return status_; }

 private:
  Status status_;
};

}  // namespace quorvane::service
