#pragma once

#include "service/api/api.h"
#include "service/common/json.h"
#include "service/service.h"

namespace quorvane::service {

/// One request on its way through an endpoint.
struct Call {
  Service& service;
  const ApiRequest& request;
  Json body;                ///< An empty object when the request has none.
  std::string pathToken;    ///< What stood for the * of the route.
  std::string bearerToken;  ///< Empty when the request has none.
  WallTime now;
  Groundwork& groundwork;

  /// Throws a Refusal unless the caller is signed in.
  [[nodiscard]] Account account() const { return service.accounts.require(bearerToken, now); }
};

/// Each gives the body of its reply, or throws a Refusal.
namespace endpoints {

/// The slow work of the request for `path`, if it has any and may go ahead.
[[nodiscard]] Prework prepare(Service& service, const std::string& path, const Json& body,
                              const std::string& bearerToken, const std::string& source, WallTime now);

Json getCaptcha(const Call& call);
Json checkCaptcha(const Call& call);
Json signUp(const Call& call);
Json signIn(const Call& call);
Json signOut(const Call& call);
Json readProfile(const Call& call);
Json changeProfile(const Call& call);
Json changePassword(const Call& call);
Json uploadLogs(const Call& call);

Json versionPolicy(const Call& call);
Json notices(const Call& call);
Json transportPolicy(const Call& call);

Json listDevices(const Call& call);
Json removeDevice(const Call& call);
Json createAssistLink(const Call& call);
Json revokeAssistLink(const Call& call);
Json describeAssistLink(const Call& call);
Json listRooms(const Call& call);
Json createRoom(const Call& call);
Json joinRoom(const Call& call);

}  // namespace endpoints
}  // namespace quorvane::service
