#include "host/signaling/path_change_filter.h"

#include <algorithm>
#include <utility>

#include "base/text.h"

namespace quorvane::host {
namespace {

std::string_view nameOf(platform::InterfaceType type) {
  using enum platform::InterfaceType;
  switch (type) {
    case kWired:
      return "ethernet";
    case kWifi:
      return "wifi";
    case kCellular:
      return "cellular";
    case kLoopback:
      return "loopback";
    case kOther:
      return "other";
  }
  return "unknown";
}

}  // namespace

std::string describeNetworkPath(const platform::NetworkPath& path) {
  std::vector<std::string> interfaces;
  for (const auto& [name, type] : path.interfaces) interfaces.push_back(concat(name, ':', nameOf(type)));
  std::ranges::sort(interfaces);

  std::string list;
  for (const std::string& interface : interfaces) list += (list.empty() ? "" : ",") + interface;
  return concat(path.satisfied ? "satisfied" : "unsatisfied", "[v4=", int{path.supportsIpv4},
                ",v6=", int{path.supportsIpv6}, ",if=", list, ']');
}

PathChangeFilter::PathChangeFilter(std::function<void()> onChanged, LogSink log, Micros settleTime)
    : onChanged_(std::move(onChanged)), log_(std::move(log)), settleTime_(settleTime) {}

void PathChangeFilter::report(const platform::NetworkPath& path) {
  queue_.post([this, path] { note(describeNetworkPath(path), path.satisfied); });
}

void PathChangeFilter::note(const std::string& signature, bool satisfied) {
  const std::string previous = std::exchange(lastSignature_, signature);
  if (previous.empty()) {
    log_("Network", "rtnetlink baseline: " + signature);
  } else if (signature != previous) {
    queue_.postAfter(settleTime_,
                     [this, satisfied, number = ++changeCount_, change = previous + " -> " + signature] {
                       if (number == changeCount_) react(change, satisfied);
                     });
  }
}

void PathChangeFilter::react(const std::string& change, bool satisfied) const {
  if (!satisfied) {
    log_("Network", concat("rtnetlink path unsatisfied (", change, ")"));
    return;
  }
  log_("Network",
       concat("rtnetlink path changed (", change, ") -> refreshing candidates & re-probing route"));
  onChanged_();
}

}  // namespace quorvane::host
