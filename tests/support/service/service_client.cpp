#include "support/service/service_client.h"

#include "base/text.h"
#include "platform/http_client.h"
#include "support/eventually.h"
#include "support/service/captcha_solver.h"

namespace quorvane::test {
namespace {

using nlohmann::json;

json requireOk(ServiceReply reply) {
  if (reply.status != 200)
    throw std::runtime_error(concat("the service said ", reply.status, " ", reply.body));
  return std::move(reply.body);
}

}  // namespace

std::string ServiceClient::signUp(const std::string& phone, const std::string& password) const {
  const json request{{"phone", phone}, {"password", password}, {"captchaVerification", passCaptcha()}};
  return requireOk(call("POST", "/api/auth/register", {}, request)).at("token");
}

std::string ServiceClient::passCaptcha() const {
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

bool ServiceClient::isOnline(const std::string& token, const std::string& deviceId) const {
  const json devices = requireOk(call("GET", "/api/devices", token)).at("devices");
  return std::any_of(devices.begin(), devices.end(), [&](const json& device) {
    return device.at("device_id") == deviceId && device.at("online") == true;
  });
}

ServiceReply ServiceClient::call(const std::string& method, const std::string& path, const std::string& token,
                                 const json& body) const {
  platform::HttpRequest request{.method = method, .url = url_ + path, .timeout = kPatience};
  if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
  if (!body.is_null()) request.body = body.dump();
  const platform::HttpResponse response = platform::httpRequest(request);
  if (response.status == 0) throw std::runtime_error(concat(method, " ", path, ": ", response.error));
  return {response.status, json::parse(response.body)};
}

}  // namespace quorvane::test
