#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "service/accounts/account_id.h"
#include "service/common/wrong_passwords.h"
#include "service/signaling/file_requests.h"
#include "service/signaling/peer.h"

namespace quorvane::service {

class Accounts;
class AssistLinks;
class Devices;

/// What a new pairing needs of the relay.
struct RelayTicket {
  uint32_t sessionToken = 0;
  uint16_t port = 0;
};

/// The relay as the signalling sees it. Any thread.
struct RelayDesk {
  /// A token for a new pairing, whose peers reached the signalling from these IP addresses.
  std::function<RelayTicket(const std::string& hostSource, const std::string& viewerSource)> openPairing;
  /// The pairing is over: its token relays nothing more.
  std::function<void(uint32_t sessionToken)> endPairing;
  /// The pairing's host now reaches the signalling from this IP address.
  std::function<void(uint32_t sessionToken, const std::string& hostSource)> moveHost;
};

/// Knows which hosts are online and introduces viewers to them. A host trusts every offer that it is
/// sent, so this is the only gate in front of it. Used from one thread.
class Signaling {
 public:
  /// How long a socket that is not a host's may stay without a message that was accepted.
  static constexpr auto kIdleLimit = 120s;
  /// How soon a new socket must register, or show an account or a device password that lets it in.
  static constexpr auto kIntroductionLimit = 5s;
  /// How often a connected host's sign-in counts as used, so that it lasts while the host stays online.
  static constexpr auto kHostSessionUseEvery = std::chrono::hours(1);

  Signaling(Accounts& accounts, Devices& devices, AssistLinks& assistLinks, RelayDesk relay);
  ~Signaling();

  /// `peer` must live until `onClosed`. `source` is its IP address.
  void onOpened(Peer& peer, std::string source, WallTime now);
  void onMessage(Peer& peer, std::string_view text, WallTime now);
  void onClosed(Peer& peer, WallTime now);
  /// Closes idle sockets and gives up on unanswered requests. To be called every few seconds.
  void expire(WallTime now);

  [[nodiscard]] bool isOnline(const std::string& deviceId) const { return hosts_.contains(deviceId); }
  /// Closes the device's socket, if it has one.
  void disconnect(const std::string& deviceId);

 private:
  struct Host;
  struct Connection {
    Peer* peer = nullptr;
    std::string source;
    WallTime opened;
    WallTime lastAccepted;
    bool introduced = false;  ///< A message of it showed credentials that were accepted.
    std::string deviceId;     ///< Empty unless this is the socket of a registered host.
  };

  /// Whether the message was one that its sender may send.
  bool dispatch(Connection& from, const std::string& type, const nlohmann::json& message, WallTime now);
  void registerHost(Connection& from, const nlohmann::json& message, WallTime now);
  void pair(const Connection& from, const nlohmann::json& message, WallTime now);
  void unregister(Connection& connection);

  Host& onlineHost(const std::string& deviceId);
  /// The host that `message` names, if it comes with that host's account or password.
  Host& admit(const Connection& from, const nlohmann::json& message, WallTime now);

  Accounts& accounts_;
  Devices& devices_;
  AssistLinks& assistLinks_;
  RelayDesk relay_;
  std::map<Peer*, Connection> connections_;
  std::map<std::string, std::unique_ptr<Host>> hosts_;
  FileRequests fileRequests_;
  // A host's password has six digits: a device guessed at from many addresses stays slowed for an hour.
  WrongPasswords wrongPasswords_{
      {.perSource = 5, .sourceWindow = 5min, .beforeSlowing = 20, .targetWindow = 1h}};
};

}  // namespace quorvane::service
