#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "base/bytes.h"
#include "base/time.h"
#include "service/relay/source_budget.h"

namespace quorvane::service {

struct RelayAddress {
  RelayIp ip{};
  uint16_t port = 0;

  friend auto operator<=>(const RelayAddress&, const RelayAddress&) = default;
};

/// The addresses from which the two peers of a pairing reached the signalling.
struct PairingSources {
  RelayIp host{};
  RelayIp viewer{};
};

/// Decides where the relay sends each datagram. A session token is good only for a pairing that the
/// signalling made and has not ended, and each end of it belongs to the first address that registers
/// for it from where that peer's signalling came; the host's end follows the host's signalling when
/// that signs in again from elsewhere. The signalling thread opens, moves and ends pairings while the
/// relay's thread routes.
class RelayTable {
 public:
  /// Long, because a session that has run directly for hours falls back to the relay with its old token.
  static constexpr Micros kIdleLifetime = 12h;
  static constexpr size_t kMaxSessions = 4096;
  /// A peer registers a few times a second while it punches; a guesser would need millions.
  static constexpr int kRegistrationBurst = 40;
  static constexpr Micros kRegistrationRefill = 100ms;
  /// How long a host's refused registration may wait for its signalling to arrive from the same place,
  /// and how long the seat waits, after the signalling moved, for a registration from there.
  static constexpr Micros kMoveWindow = 5s;
  /// Refused host registrations kept per session, each from an IP address of its own.
  static constexpr size_t kMaxWaiting = 8;

  /// A random session token that is neither zero nor in use.
  [[nodiscard]] uint32_t openPairing(const PairingSources& sources, Instant now);
  /// The token routes nothing from now on.
  void endPairing(uint32_t sessionToken);
  /// The host's signalling came back, authenticated, from `hostSource`: its seat goes to the host
  /// registration from there that came just before, or else to the next one within `kMoveWindow`.
  /// Until then the present holder keeps it, for a host whose network has not changed may not register
  /// again; a holder at `hostSource` keeps it outright.
  void moveHost(uint32_t sessionToken, const RelayIp& hostSource, Instant now);
  /// Notes a registration. For any other datagram, gives the other end of the sender's session.
  [[nodiscard]] std::optional<RelayAddress> route(ByteView datagram, const RelayAddress& from, Instant now);

 private:
  struct Session {
    PairingSources sources;
    std::optional<RelayAddress> host;
    std::optional<RelayAddress> viewer;
    /// Until then, the host's seat goes to the next registration from `sources.host`, where its
    /// signalling has moved.
    std::optional<Instant> hostMoveEnds;
    /// The latest refused host registration from each IP address, for a move that the signalling has
    /// yet to hear of.
    struct Waiting {
      RelayAddress address;
      Instant at;
    };
    std::map<RelayIp, Waiting> hostWaiting;
    Instant lastActive;
  };

  /// Whether the registration was taken; a refused one costs its source.
  bool seat(uint32_t token, bool host, const RelayAddress& from, Instant now);
  static void wait(Session& session, const RelayAddress& from, Instant now);
  void take(uint32_t token, Session& session, bool host, const RelayAddress& from);
  /// The session of `token`, kept alive from now on. Null when it is unknown or has expired.
  Session* touch(uint32_t token, Instant now);
  void unseat(std::optional<RelayAddress> address);
  void drop(std::map<uint32_t, Session>::iterator session);

  std::mutex mutex_;
  std::map<uint32_t, Session> sessions_;
  std::map<RelayAddress, uint32_t> tokenOf_;
  /// Refused registrations, by source.
  SourceBudget refusals_{kRegistrationBurst, kRegistrationRefill};
};

}  // namespace quorvane::service
