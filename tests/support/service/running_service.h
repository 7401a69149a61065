#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/service/service_client.h"

namespace quorvane::test {

/// The real quorvane-service, with empty data, on a loopback address of its own: its ports, STUN's among
/// them, then meet no other test's. Whatever it cannot do throws.
class RunningService {
 public:
  static constexpr const char* kPassword = ServiceClient::kPassword;

  /// `options` follow the usual ones; `launcher` (such as a program that sets limits) runs it. It listens
  /// on `host` where one is named.
  explicit RunningService(std::vector<std::string> options = {}, std::vector<std::string> launcher = {},
                          std::string host = {});

  /// The 127.x address, or the one named, which also answers STUN and relays.
  [[nodiscard]] const std::string& host() const { return host_; }
  /// The value for QUORVANE_SERVICE_URL.
  [[nodiscard]] std::string url() const;
  [[nodiscard]] std::string signalingUrl() const;
  [[nodiscard]] uint16_t port() const { return port_; }
  [[nodiscard]] const std::filesystem::path& dataFolder() const { return data_.path(); }
  [[nodiscard]] ChildProcess& process() { return *process_; }

  /// Registers an account, as a user would, and gives its token.
  std::string signUp(const std::string& phone = "13800000000",
                     const std::string& password = kPassword) const {
    return client().signUp(phone, password);
  }
  /// Solves a slider captcha from its pictures and gives the "captchaVerification".
  [[nodiscard]] std::string passCaptcha() const { return client().passCaptcha(); }
  /// Whether the account's device list shows the device online.
  [[nodiscard]] bool isOnline(const std::string& token, const std::string& deviceId) const {
    return client().isOnline(token, deviceId);
  }

  /// An empty token and a null body are left out.
  ServiceReply call(const std::string& method, const std::string& path, const std::string& token = {},
                    const nlohmann::json& body = nullptr) const {
    return client().call(method, path, token, body);
  }

  /// Kills it outright, and starts it again with the same address and data.
  void crashAndRestart();

 private:
  [[nodiscard]] bool start();
  /// Whether the options give it a certificate.
  [[nodiscard]] bool usesTls() const;
  [[nodiscard]] ServiceClient client() const { return ServiceClient(url()); }

  std::vector<std::string> options_;
  std::vector<std::string> launcher_;
  TempFolder data_;
  std::string host_;
  uint16_t port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace quorvane::test
