#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/time.h"
#include "base/units.h"

namespace quorvane::host {

/// What the signalling service has allowed one viewer.
struct SessionGrant {
  uint32_t token = 0;
  std::string peerPubKey;
  Kbps relayMax;  ///< Zero when the relay announced no limit.
  bool viewOnly = false;
};

/// The grants whose viewers have yet to arrive. A token and a viewer's key decide the session keys, so
/// each grant is handed out once: a second session would repeat the nonces of the first. One thread.
class SessionTokens {
 public:
  static constexpr Micros kLifetime = 300s;

  void add(SessionGrant grant, Instant now);
  /// Nothing for a token that is unknown, expired or spent.
  [[nodiscard]] std::optional<SessionGrant> spend(uint32_t token, Instant now);

 private:
  struct Pending {
    SessionGrant grant;
    Instant expiry;
  };

  std::map<uint32_t, Pending> pending_;
  std::set<std::pair<uint32_t, std::string>> spent_;
};

}  // namespace quorvane::host
