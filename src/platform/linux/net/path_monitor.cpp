/*
 * Describes the machine's present network path and reports changes to it. Netlink notices wake a
 * watching thread, which rebuilds the path from the interface list, the default route's source
 * address and sysfs, and calls the handler when the result differs from the last one reported. The
 * first report is made unconditionally, and an eventfd ends the thread.
 */
#include "platform/path_monitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if_arp.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/serial_queue.h"
#include "platform/linux/net/system_address.h"
#include "platform/network_interfaces.h"

namespace quorvane::platform {
namespace {

InterfaceType typeOfInterface(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path("/sys/class/net") / name;
  std::ifstream properties(folder / "uevent");
  for (std::string line; std::getline(properties, line);) {
    // These marks are checked before the hardware type because Wi-Fi interfaces commonly report
    // the Ethernet type too and would pass for wired.
    if (line == "DEVTYPE=wlan") return InterfaceType::kWifi;
    if (line == "DEVTYPE=wwan") return InterfaceType::kCellular;
  }
  // Stays 0 if sysfs has no such file, which gives kOther.
  int hardware = 0;
  std::ifstream(folder / "type") >> hardware;
  return hardware == ARPHRD_ETHER ? InterfaceType::kWired : InterfaceType::kOther;
}

/// The address that the default route sends from, or empty. Connecting a UDP socket only looks the
/// route up, and the destinations are reserved for documentation.
std::string defaultSourceIp() {
  // IPv4 goes first, so its source address wins when both families have a route. Without a route
  // `connect` fails and the next family is tried.
  for (const char* destination : {"203.0.113.1", "2001:db8::1"}) {
    const SystemAddress remote = toSystemAddress(*SocketAddress::parse(destination, 9), false);
    const UniqueFd probe(socket(remote.any.sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    SystemAddress local;
    if (!probe || connect(probe.get(), &remote.any, remote.length) != 0) continue;
    if (getsockname(probe.get(), &local.any, &local.length) != 0) continue;
    if (const auto source = fromSystemAddress(&local.any)) return source->ip();
  }
  return {};
}

bool reachesOtherMachines(const InterfaceAddress& address) {
  return address.up && !address.loopback && !address.ip.starts_with("fe80:") &&
         !address.ip.starts_with("169.254.");
}

UniqueFd subscribeToChanges() {
  UniqueFd changes(socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE));
  const sockaddr_nl groups{.nl_family = AF_NETLINK,
                           .nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR |
                                        RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE};
  if (!changes || bind(changes.get(), reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0)
    return {};
  return changes;
}

}  // namespace

NetworkPath currentNetworkPath() {
  std::vector<InterfaceAddress> addresses = listInterfaceAddresses();
  const std::string preferredIp = defaultSourceIp();
  // Puts the default route's address first and keeps the others in order, so that `front()` below
  // is the preferred interface. If eth0 and wwan0 are listed and the default source is on wwan0,
  // wwan0 moves ahead and the path counts as expensive. An empty `preferredIp` matches nothing and
  // changes nothing.
  std::stable_partition(addresses.begin(), addresses.end(),
                        [&](const InterfaceAddress& address) { return address.ip == preferredIp; });

  NetworkPath path;
  for (const InterfaceAddress& address : addresses) {
    if (!reachesOtherMachines(address)) continue;
    (address.v6 ? path.supportsIpv6 : path.supportsIpv4) = true;
    // An interface with several usable addresses is listed once, at the place of its first.
    if (std::ranges::count(path.interfaces, address.interfaceName, &PathInterface::name) == 0) {
      path.interfaces.push_back({address.interfaceName, typeOfInterface(address.interfaceName)});
    }
  }
  path.satisfied = !path.interfaces.empty();
  // `satisfied` also keeps `front()` from being called on an empty list.
  path.expensive = path.satisfied && path.interfaces.front().type == InterfaceType::kCellular;
  return path;
}

// The new thread uses both descriptors at once, so they must be initialised before it. The order
// of declaration in the class decides that, not the order written here.
PathMonitor::PathMonitor(Handler onUpdate)
    : changes_(subscribeToChanges()),
      stopEvent_(eventfd(0, EFD_CLOEXEC)),
      thread_(&PathMonitor::watch, this, std::move(onUpdate)) {}

PathMonitor::~PathMonitor() {
  if (stopEvent_) eventfd_write(stopEvent_.get(), 1);
  // Waits for a handler that is still running, so the monitor must not be destroyed from inside
  // its own handler.
  thread_.join();
}

void PathMonitor::watch(const Handler& onUpdate) const {
  nameThisThread("path-monitor");
  NetworkPath reported = currentNetworkPath();
  onUpdate(reported);
  // Without its stop event the watch could never be ended, so it reports the present path only.
  if (!stopEvent_) return;

  std::array<pollfd, 2> sources{
      {{.fd = stopEvent_.get(), .events = POLLIN}, {.fd = changes_.get(), .events = POLLIN}}};
  while (true) {
    // A signal can interrupt `poll`, in which case it simply waits again.
    if (poll(sources.data(), sources.size(), -1) < 0) continue;
    if (sources[0].revents != 0) return;
    // A notice only says when to look. Reading the state afresh also makes up for lost notices.
    while (recv(changes_.get(), nullptr, 0, MSG_TRUNC) > 0) {
    }
    if (NetworkPath path = currentNetworkPath(); path != reported) {
      reported = std::move(path);
      onUpdate(reported);
    }
  }
}

}  // namespace quorvane::platform
