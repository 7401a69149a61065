#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/units.h"

namespace quorvane::test {

/// What stands between a machine and the outside.
enum class Nat {
  None,         ///< Its address is reachable from outside.
  PortKeeping,  ///< Masquerade: one outside address, the inside port kept where it is free.
  FullyRandom   ///< Masquerade with a new random port for each flow.
};

/// Five network namespaces of the test's own: an outside one, where the service sits, and the host and
/// the viewer, each behind a router of its own. IPv4 everywhere; IPv6, never behind NAT, where it is
/// asked for. The disturbances act on the viewer router's link to the viewer. The namespaces, and with
/// them their links and rules, go with the object; their names carry the process id. Used from one
/// thread.
class NetworkLab {
 public:
  enum class Room { Outside, HostRouter, Host, ViewerRouter, Viewer };

  struct Layout {
    Nat host = Nat::None;
    Nat viewer = Nat::None;
    bool ipv6 = false;
  };

  /// Why namespaces cannot be made here, or nothing when they can.
  [[nodiscard]] static std::optional<std::string> whyUnavailable();

  /// Throws what `ip` or `nft` said when the network cannot be built.
  explicit NetworkLab(const Layout& layout);
  NetworkLab(const NetworkLab&) = delete;
  NetworkLab& operator=(const NetworkLab&) = delete;
  ~NetworkLab();

  [[nodiscard]] std::string name(Room room) const;
  /// Runs a program inside the room.
  [[nodiscard]] std::vector<std::string> launcher(Room room) const;

  /// Where the service listens: an outside address.
  [[nodiscard]] std::string serviceAddress() const;
  [[nodiscard]] std::string hostAddress() const;

  /// Drops this share of the packets that pass the viewer's router, both ways. 0 lets all through again.
  void dropViewerPackets(int percent);
  /// Holds the path towards the viewer to a rate. None lifts the limit.
  void limitViewerPath(std::optional<Kbps> rate);
  /// Gives the viewer another address in its network, as a network change does.
  void renumberViewer();
  /// Gives the host another address in its network, and ends its connections from the old one, as
  /// leaving a network does.
  void renumberHost();

 private:
  void removeAll();
  void run(Room room, const std::string& command) const;
  [[nodiscard]] std::string v4(int link, int machine) const;
  [[nodiscard]] std::string v6(int link, int machine) const;
  void make(Room room);
  /// A link between two rooms: the left one is machine 1 on it, the right one machine 2.
  void join(Room left, const std::string& leftName, Room right, const std::string& rightName, int link);
  void route(Room room, const std::string& destination, int link, int via);
  void masquerade(Room router, Nat nat);
  void setDropRule(Room room, const std::string& rule) const;

  Layout layout_;
  std::string prefix_;
  int octet_ = 0;
  std::vector<Room> made_;
  std::string viewerAddress_;
  std::string hostAddress_;
};

/// Puts the calling thread into a namespace while it lives. The threads that it starts meanwhile, and
/// the sockets that it opens, stay there.
class InsideNamespace {
 public:
  explicit InsideNamespace(const std::string& name);
  InsideNamespace(const InsideNamespace&) = delete;
  InsideNamespace& operator=(const InsideNamespace&) = delete;
  ~InsideNamespace();

 private:
  int previous_ = -1;
};

}  // namespace quorvane::test
