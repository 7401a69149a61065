/*
 * Lists the machine's interface addresses through getifaddrs, with one element for each IPv4 or
 * IPv6 address, so an interface that has both appears more than once.
 */
#include "platform/network_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>

#include "base/handle.h"
#include "platform/linux/net/system_address.h"

namespace quorvane::platform {

std::vector<InterfaceAddress> listInterfaceAddresses() {
  ifaddrs* first = nullptr;
  if (getifaddrs(&first) != 0) return {};
  // Frees the whole list on return; `first` remains as a plain pointer for the walk.
  const Handle<ifaddrs, freeifaddrs> list(first);

  std::vector<InterfaceAddress> addresses;
  for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
    const auto address = fromSystemAddress(entry->ifa_addr);
    // Entries with no address, or of another family such as AF_PACKET, are skipped here.
    if (!address) continue;
    // Linux keeps an interface "up", with its addresses, after the cable is pulled.
    constexpr unsigned kUpWithCarrier = IFF_UP | IFF_RUNNING;
    addresses.push_back({.interfaceName = entry->ifa_name,
                         .ip = address->ip(),
                         .v6 = address->isV6(),
                         .up = (entry->ifa_flags & kUpWithCarrier) == kUpWithCarrier,
                         .loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0});
  }
  return addresses;
}

}  // namespace quorvane::platform
