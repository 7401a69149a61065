#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "base/bytes.h"
#include "base/time.h"

namespace quorvane::service {

struct RelayAddress {
  std::array<uint8_t, 16> ip{};  ///< IPv4 in its IPv6-mapped form.
  uint16_t port = 0;

  friend auto operator<=>(const RelayAddress&, const RelayAddress&) = default;
};

/// Decides where the relay sends each datagram. The signalling thread issues tokens while the relay's
/// thread routes.
class RelayTable {
 public:
  /// Long, because a session that has run directly for hours falls back to the relay with its old token.
  static constexpr Micros kIdleLifetime = 12h;
  static constexpr size_t kMaxSessions = 4096;

  /// A random session token that is neither zero nor in use.
  [[nodiscard]] uint32_t issueToken(Instant now);
  /// Notes a registration. For any other datagram, gives the other end of the sender's session.
  [[nodiscard]] std::optional<RelayAddress> route(ByteView datagram, const RelayAddress& from, Instant now);

 private:
  struct Session {
    std::optional<RelayAddress> host;
    std::optional<RelayAddress> viewer;
    Instant lastActive;
  };

  /// The session of `token`, kept alive from now on. Null when it is unknown or has expired.
  Session* touch(uint32_t token, Instant now);
  void unseat(std::optional<RelayAddress> address);
  void dropLongestIdle();

  std::mutex mutex_;
  std::map<uint32_t, Session> sessions_;
  std::map<RelayAddress, uint32_t> tokenOf_;
};

}  // namespace quorvane::service
