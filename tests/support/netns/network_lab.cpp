#include "support/netns/network_lab.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "base/text.h"
#include "support/child_process.h"

namespace quorvane::test {
namespace {

// The links, numbered as in the addresses: 10.N.link.machine and 2001:db8:P:link::machine.
constexpr int kServiceLink = 0;  ///< The service's own address, on the outside room's loopback.
constexpr int kHostLan = 1;
constexpr int kHostWan = 2;
constexpr int kViewerWan = 3;
constexpr int kViewerLan = 4;
constexpr int kFirst = 1;
constexpr int kSecond = 2;
constexpr int kRenumbered = 3;

/// The table where the lab keeps its drop rule, in the viewer's router.
constexpr std::string_view kDropChain = "inet lab forward";

std::atomic<int> labsMade = 0;

std::string roomTag(NetworkLab::Room room) {
  switch (room) {
    case NetworkLab::Room::Outside:
      return "out";
    case NetworkLab::Room::HostRouter:
      return "hostgw";
    case NetworkLab::Room::Host:
      return "host";
    case NetworkLab::Room::ViewerRouter:
      return "viewgw";
    case NetworkLab::Room::Viewer:
      return "viewer";
  }
  return "";
}

/// Runs a program to its end, and gives its exit status and what it said.
std::pair<int, std::string> runToEnd(const std::vector<std::string>& arguments) {
  ChildProcess program({.arguments = arguments});
  const std::optional<int> status = program.wait();
  return {status.value_or(-1), program.output()};
}

}  // namespace

std::optional<std::string> NetworkLab::whyUnavailable() {
  if (geteuid() != 0) return "network namespaces need root";
  for (const char* program : {"ip", "nft", "tc"}) {
    if (runToEnd({"sh", "-c", concat("command -v ", program)}).first != 0)
      return concat(program, " is not installed");
  }
  const std::string probe = concat("qv", getpid(), "-probe");
  const auto [status, output] = runToEnd({"ip", "netns", "add", probe});
  if (status != 0) return "ip netns add failed: " + output;
  const auto [nftStatus, nftOutput] = runToEnd({"ip", "netns", "exec", probe, "nft", "list", "tables"});
  (void)runToEnd({"ip", "netns", "del", probe});
  if (nftStatus != 0) return "nft does not work in a namespace: " + nftOutput;
  return std::nullopt;
}

NetworkLab::NetworkLab(const Layout& layout)
    : layout_(layout), prefix_(concat("qv", getpid(), "-", labsMade++, "-")), octet_(1 + getpid() % 254) {
  try {
    for (const Room room : {Room::Outside, Room::HostRouter, Room::Host, Room::ViewerRouter, Room::Viewer})
      make(room);
    join(Room::HostRouter, "lan", Room::Host, "lan", kHostLan);
    join(Room::Outside, "host", Room::HostRouter, "wan", kHostWan);
    join(Room::Outside, "viewer", Room::ViewerRouter, "wan", kViewerWan);
    join(Room::ViewerRouter, "lan", Room::Viewer, "lan", kViewerLan);
    run(Room::Outside, concat("ip addr add ", v4(kServiceLink, kFirst), "/32 dev lo"));
    if (layout_.ipv6) run(Room::Outside, concat("ip addr add ", v6(kServiceLink, kFirst), "/128 dev lo"));

    route(Room::Host, "default", kHostLan, kFirst);
    route(Room::HostRouter, "default", kHostWan, kFirst);
    route(Room::ViewerRouter, "default", kViewerWan, kFirst);
    route(Room::Viewer, "default", kViewerLan, kFirst);
    if (layout_.host == Nat::None)
      run(Room::Outside, concat("ip route add ", v4(kHostLan, 0), "/24 via ", v4(kHostWan, kSecond)));
    if (layout_.viewer == Nat::None)
      run(Room::Outside, concat("ip route add ", v4(kViewerLan, 0), "/24 via ", v4(kViewerWan, kSecond)));
    if (layout_.ipv6) {
      run(Room::Outside, concat("ip -6 route add ", v6(kHostLan, 0), "/64 via ", v6(kHostWan, kSecond)));
      run(Room::Outside, concat("ip -6 route add ", v6(kViewerLan, 0), "/64 via ", v6(kViewerWan, kSecond)));
    }
    masquerade(Room::HostRouter, layout_.host);
    masquerade(Room::ViewerRouter, layout_.viewer);
    run(Room::ViewerRouter, concat("nft add table inet lab && nft add chain ", kDropChain,
                                   " '{ type filter hook forward priority 0; }'"));
    viewerAddress_ = v4(kViewerLan, kSecond);
    hostAddress_ = v4(kHostLan, kSecond);
  } catch (...) {
    removeAll();
    throw;
  }
}

NetworkLab::~NetworkLab() {
  removeAll();
}

void NetworkLab::removeAll() {
  // The programs still inside keep their namespace until they end; the name goes now.
  for (const Room room : made_) (void)runToEnd({"ip", "netns", "del", name(room)});
  made_.clear();
}

std::string NetworkLab::name(Room room) const {
  return prefix_ + roomTag(room);
}

std::vector<std::string> NetworkLab::launcher(Room room) const {
  return {"ip", "netns", "exec", name(room)};
}

std::string NetworkLab::serviceAddress() const {
  return v4(kServiceLink, kFirst);
}

std::string NetworkLab::hostAddress() const {
  return hostAddress_;
}

void NetworkLab::dropViewerPackets(int percent) {
  if (percent <= 0) return setDropRule(Room::ViewerRouter, "");
  if (percent >= 100) return setDropRule(Room::ViewerRouter, "drop");
  setDropRule(Room::ViewerRouter, concat("numgen random mod 100 < ", percent, " drop"));
}

void NetworkLab::limitViewerPath(std::optional<Kbps> rate) {
  if (!rate) return run(Room::ViewerRouter, "tc qdisc del dev lan root");
  // A queue of about 100 ms at the rate, as a home router's.
  run(Room::ViewerRouter,
      concat("tc qdisc replace dev lan root tbf rate ", rate->value, "kbit burst 16kb latency 100ms"));
}

void NetworkLab::renumberViewer() {
  const std::string renumbered = v4(kViewerLan, kRenumbered);
  run(Room::Viewer, concat("ip addr del ", viewerAddress_, "/24 dev lan && ip addr add ", renumbered,
                           "/24 dev lan && ip route add default via ", v4(kViewerLan, kFirst)));
  viewerAddress_ = renumbered;
}

void NetworkLab::renumberHost() {
  const std::string renumbered = v4(kHostLan, kRenumbered);
  // Linux keeps a TCP connection whose address has gone until it times out; a machine that has left
  // the network loses it at once.
  run(Room::Host, concat("ip addr del ", hostAddress_, "/24 dev lan && ip addr add ", renumbered,
                         "/24 dev lan && ip route add default via ", v4(kHostLan, kFirst), " && ss -K src ",
                         hostAddress_));
  hostAddress_ = renumbered;
}

void NetworkLab::run(Room room, const std::string& command) const {
  std::vector<std::string> arguments = launcher(room);
  arguments.insert(arguments.end(), {"sh", "-c", command});
  const auto [status, output] = runToEnd(arguments);
  if (status != 0) throw std::runtime_error(concat("in ", name(room), ": ", command, ": ", output));
}

std::string NetworkLab::v4(int link, int machine) const {
  return concat("10.", octet_, ".", link, ".", machine);
}

std::string NetworkLab::v6(int link, int machine) const {
  // IPv6 candidates must look global, so the documentation prefix stands in for a public one; these
  // namespaces reach nothing else.
  std::array<char, 8> group{};
  std::snprintf(group.data(), group.size(), "%x", static_cast<unsigned>(getpid() % 0xFFFF));
  const std::string subnet = concat("2001:db8:", group.data(), ":", link, "::");
  return machine == 0 ? subnet : concat(subnet, machine);
}

void NetworkLab::make(Room room) {
  const auto [status, output] = runToEnd({"ip", "netns", "add", name(room)});
  if (status != 0) throw std::runtime_error("ip netns add " + name(room) + ": " + output);
  made_.push_back(room);
  run(room,
      "ip link set lo up && sysctl -qw net.ipv4.ip_forward=1 && sysctl -qw net.ipv6.conf.all.forwarding=1");
}

void NetworkLab::join(Room left, const std::string& leftName, Room right, const std::string& rightName,
                      int link) {
  run(left, concat("ip link add ", leftName, " type veth peer name ", rightName, " netns ", name(right)));
  for (const auto& [room, device, machine] :
       {std::tuple{left, leftName, kFirst}, {right, rightName, kSecond}}) {
    std::string command = concat("ip addr add ", v4(link, machine), "/24 dev ", device);
    if (layout_.ipv6) command += concat(" && ip addr add ", v6(link, machine), "/64 dev ", device, " nodad");
    run(room, command + concat(" && ip link set ", device, " up"));
  }
}

void NetworkLab::route(Room room, const std::string& destination, int link, int via) {
  std::string command = concat("ip route add ", destination, " via ", v4(link, via));
  if (layout_.ipv6) command += concat(" && ip -6 route add ", destination, " via ", v6(link, via));
  run(room, command);
}

void NetworkLab::masquerade(Room router, Nat nat) {
  if (nat == Nat::None) return;
  run(router, concat("nft add table ip nat && nft add chain ip nat out '{ type nat hook postrouting priority "
                     "100; }' && nft add rule ip nat out oifname wan masquerade",
                     nat == Nat::FullyRandom ? " fully-random" : ""));
}

void NetworkLab::setDropRule(Room room, const std::string& rule) const {
  std::string command = concat("nft flush chain ", kDropChain);
  if (!rule.empty()) command += concat(" && nft add rule ", kDropChain, " '", rule, "'");
  run(room, command);
}

InsideNamespace::InsideNamespace(const std::string& name) {
  previous_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const int target = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  const bool entered = previous_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
  if (target >= 0) close(target);
  if (!entered) {
    if (previous_ >= 0) close(previous_);
    throw std::runtime_error("cannot enter the network namespace " + name);
  }
}

InsideNamespace::~InsideNamespace() {
  (void)setns(previous_, CLONE_NEWNET);
  close(previous_);
}

}  // namespace quorvane::test
