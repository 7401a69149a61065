#include "support/service/running_service.h"

#include <csignal>

#include "base/random.h"
#include "base/text.h"
#include "platform/http_client.h"
#include "support/service/captcha_solver.h"

namespace quorvane::test {
namespace {

using nlohmann::json;

constexpr int kStartAttempts = 5;

json requireOk(ServiceReply reply) {
  if (reply.status != 200)
    throw std::runtime_error(concat("the service said ", reply.status, " ", reply.body));
  return std::move(reply.body);
}

}  // namespace

RunningService::RunningService(std::vector<std::string> options, std::vector<std::string> launcher)
    : options_(std::move(options)), launcher_(std::move(launcher)) {
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    const auto random = randomBytes<4>();
    host_ = concat("127.", 1 + random[0] % 254, ".", +random[1], ".", 1 + random[2] % 254);
    // Below the range that the system hands to other sockets, so that it is still free after a restart.
    port_ = static_cast<uint16_t>(24000 + random[3]);
    if (start()) return;
  }
  throw std::runtime_error("quorvane-service does not start: " + process_->output());
}

std::string RunningService::url() const {
  return concat("http://", host_, ":", port_);
}

std::string RunningService::signalingUrl() const {
  return concat("ws://", host_, ":", port_, "/ws");
}

std::string RunningService::signUp(const std::string& phone, const std::string& password) const {
  const json request{{"phone", phone}, {"password", password}, {"captchaVerification", passCaptcha()}};
  return requireOk(call("POST", "/api/auth/register", {}, request)).at("token");
}

std::string RunningService::passCaptcha() const {
  const json challenge =
      requireOk(call("POST", "/captcha/get", {}, {{"captchaType", "blockPuzzle"}})).at("repData");
  const auto text = [&](const char* key) { return challenge.at(key).get<std::string>(); };
  const int x =
      findGap(fromBase64(text("originalImageBase64")).value(), fromBase64(text("jigsawImageBase64")).value());
  const std::string point = encodeCaptchaPoint(text("secretKey"), x);
  const json verdict =
      requireOk(call("POST", "/captcha/check", {},
                     {{"captchaType", "blockPuzzle"}, {"token", text("token")}, {"pointJson", point}}));
  if (verdict.at("repCode") != "0000") throw std::runtime_error(concat("captcha refused: ", verdict));
  return text("token") + "---" + point;
}

bool RunningService::isOnline(const std::string& token, const std::string& deviceId) const {
  const json devices = requireOk(call("GET", "/api/devices", token)).at("devices");
  return std::any_of(devices.begin(), devices.end(), [&](const json& device) {
    return device.at("device_id") == deviceId && device.at("online") == true;
  });
}

ServiceReply RunningService::call(const std::string& method, const std::string& path,
                                  const std::string& token, const json& body) const {
  platform::HttpRequest request{.method = method, .url = url() + path, .timeout = kPatience};
  if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
  if (!body.is_null()) request.body = body.dump();
  const platform::HttpResponse response = platform::httpRequest(request);
  if (response.status == 0) throw std::runtime_error(concat(method, " ", path, ": ", response.error));
  return {response.status, json::parse(response.body)};
}

void RunningService::crashAndRestart() {
  process_->signal(SIGKILL);
  process_->wait();
  if (!start()) throw std::runtime_error("quorvane-service does not restart: " + process_->output());
}

bool RunningService::start() {
  Command command{.arguments = launcher_};
  command.arguments.insert(command.arguments.end(),
                           {builtProgram("quorvane-service"), "--listen", host_, "--port",
                            std::to_string(port_), "--data", data_.path()});
  command.arguments.insert(command.arguments.end(), options_.begin(), options_.end());
  process_ = std::make_unique<ChildProcess>(command);
  const auto isReady = [this] { return process_->output().find(" ready on ") != std::string::npos; };
  return eventually([&] { return isReady() || process_->wait(0s); }) && isReady();
}

}  // namespace quorvane::test
