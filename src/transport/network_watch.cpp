#include "transport/network_watch.h"

#include <set>

#include "base/text.h"

namespace quorvane::transport {
namespace {

std::string_view primaryType(const platform::NetworkPath& path) {
  using enum platform::InterfaceType;
  switch (path.interfaces.empty() ? kOther : path.interfaces.front().type) {
    case kWired:
      return "wired";
    case kWifi:
      return "wifi";
    case kCellular:
      return "cellular";
    case kLoopback:
      return "loopback";
    case kOther:
      break;
  }
  return "other";
}

std::string signatureOf(const platform::NetworkPath& path) {
  std::set<std::string_view> sorted;
  for (const auto& interface : path.interfaces) sorted.insert(interface.name);
  std::string names;
  for (const auto name : sorted) names.append(names.empty() ? "" : ",").append(name);
  return concat(path.satisfied ? "satisfied" : "unsatisfied", "|", primaryType(path), "|", names,
                "|exp=", path.expensive);
}

}  // namespace

bool NetworkWatch::onPath(const platform::NetworkPath& path) {
  const std::string old = std::exchange(signature_, signatureOf(path));
  if (old.empty() || old == signature_) return false;
  const std::string change = concat("(", old, " -> ", signature_, ")");
  log_("Network", path.satisfied
                      ? concat("rtnetlink path changed ", change, " -> triggering fast reprobe & recovery")
                      : concat("rtnetlink path lost ", change));
  return path.satisfied;
}

}  // namespace quorvane::transport
