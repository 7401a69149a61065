#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quorvane::test {

struct ServiceReply {
  int status = 0;
  nlohmann::json body;
};

/// Talks to an account service at `url` over HTTP, as the app does. Whatever it cannot do throws.
class ServiceClient {
 public:
  static constexpr const char* kPassword = "correct horse";

  explicit ServiceClient(std::string url) : url_(std::move(url)) {}

  /// Registers an account, as a user would, and gives its token.
  std::string signUp(const std::string& phone = "13800000000", const std::string& password = kPassword) const;
  /// Solves a slider captcha from its pictures and gives the "captchaVerification".
  [[nodiscard]] std::string passCaptcha() const;
  /// Whether the account's device list shows the device online.
  [[nodiscard]] bool isOnline(const std::string& token, const std::string& deviceId) const;

  /// An empty token and a null body are left out.
  ServiceReply call(const std::string& method, const std::string& path, const std::string& token = {},
                    const nlohmann::json& body = nullptr) const;

 private:
  std::string url_;
};

}  // namespace quorvane::test
