#include "service/api/api.h"

#include "base/text.h"
#include "service/api/endpoints.h"

namespace quorvane::service {
namespace {

struct Route {
  std::string_view method;
  std::string_view path;  ///< A * stands for a token.
  Json (*endpoint)(const Call&);
};

constexpr Route kRoutes[] = {
    {"POST", "/captcha/get", endpoints::getCaptcha},
    {"POST", "/captcha/check", endpoints::checkCaptcha},
    {"POST", "/api/auth/register", endpoints::signUp},
    {"POST", "/api/auth/login", endpoints::signIn},
    {"POST", "/api/auth/logout", endpoints::signOut},
    {"GET", "/api/auth/me", endpoints::readProfile},
    {"POST", "/api/auth/profile", endpoints::changeProfile},
    {"POST", "/api/auth/change-password", endpoints::changePassword},
    {"POST", "/api/logs/upload", endpoints::uploadLogs},
    {"GET", "/api/app/version", endpoints::versionPolicy},
    {"GET", "/api/app/popups", endpoints::notices},
    {"GET", "/api/v1/client/capabilities", endpoints::transportPolicy},
    {"GET", "/api/devices", endpoints::listDevices},
    {"POST", "/api/devices/delete", endpoints::removeDevice},
    {"POST", "/api/v1/assist-links", endpoints::createAssistLink},
    {"DELETE", "/api/v1/assist-links/*", endpoints::revokeAssistLink},
    {"GET", "/api/v1/assist-links/*/meta", endpoints::describeAssistLink},
    {"GET", "/api/mesh/networks", endpoints::listRooms},
    {"POST", "/api/mesh/networks", endpoints::createRoom},
    {"POST", "/api/mesh/join-token", endpoints::joinRoom},
};

bool isToken(std::string_view text) {
  constexpr size_t kMaxTokenLength = 64;
  return !text.empty() && text.size() <= kMaxTokenLength &&
         std::ranges::all_of(text, [](uint8_t c) { return std::isalnum(c) != 0 || c == '_' || c == '-'; });
}

/// What stands for the * of `pattern` (empty when it has none), if `path` fits it.
std::optional<std::string> match(std::string_view pattern, std::string_view path) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == path ? std::optional(std::string()) : std::nullopt;
  const std::string_view tail = pattern.substr(star + 1);
  if (!path.starts_with(pattern.substr(0, star))) return std::nullopt;
  path.remove_prefix(star);
  if (!path.ends_with(tail)) return std::nullopt;
  path.remove_suffix(tail.size());
  return isToken(path) ? std::optional(std::string(path)) : std::nullopt;
}

std::string bearerToken(std::string_view authorization) {
  constexpr std::string_view kScheme = "bearer ";
  if (asciiLowercase(authorization.substr(0, kScheme.size())) != kScheme) return {};
  return std::string(trimmed(authorization.substr(kScheme.size())));
}

ApiResponse route(Service& service, const ApiRequest& request, WallTime now, Groundwork& groundwork) {
  const std::string path = request.target.substr(0, request.target.find('?'));
  // An assist link opened in a browser is handed on to the app.
  if (const auto token = match("/join/*", path); token && request.method == "GET") {
    return {.status = Status::Found, .body = "{}", .location = "quorvane://join?token=" + *token};
  }
  for (const Route& candidate : kRoutes) {
    const auto token = match(candidate.path, path);
    if (!token || candidate.method != request.method) continue;
    const Call call{.service = service,
                    .request = request,
                    .body = request.body.empty() ? Json::object() : parseRequest(request.body),
                    .pathToken = *token,
                    .bearerToken = bearerToken(request.authorization),
                    .now = now,
                    .groundwork = groundwork};
    return {.body = candidate.endpoint(call).dump()};
  }
  throw Refusal(Status::NotFound, "接口不存在");
}

}  // namespace

ApiResponse ApiResponse::refusing(const Refusal& refusal) {
  return {.status = refusal.status(), .body = Json{{"error", refusal.what()}}.dump()};
}

Prework prepare(Service& service, const ApiRequest& request, WallTime now) {
  if (request.method != "POST") return {};
  const std::string path = request.target.substr(0, request.target.find('?'));
  try {
    const Json body = request.body.empty() ? Json::object() : parseRequest(request.body);
    return endpoints::prepare(service, path, body, bearerToken(request.authorization), request.source, now);
  } catch (const std::exception&) {
    return {};  // The answer says what is wrong.
  }
}

ApiResponse answer(Service& service, const ApiRequest& request, WallTime now, Groundwork groundwork) {
  try {
    return route(service, request, now, groundwork);
  } catch (const std::exception& failure) {
    return ApiResponse::refusing(Refusal::from(failure));
  }
}

}  // namespace quorvane::service
