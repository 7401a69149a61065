#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/handle.h"

namespace quorvane::platform {

enum class InterfaceType { kWired, kWifi, kCellular, kLoopback, kOther };

struct PathInterface {
  std::string name;
  InterfaceType type = InterfaceType::kOther;

  friend bool operator==(const PathInterface&, const PathInterface&) = default;
};

/// How this machine reaches other machines.
struct NetworkPath {
  bool satisfied = false;  ///< Some interface can carry traffic.
  bool supportsIpv4 = false;
  bool supportsIpv6 = false;
  bool expensive = false;  ///< The preferred interface is cellular.
  /// The running interfaces that have a usable address. The one with the default route is first.
  std::vector<PathInterface> interfaces;

  friend bool operator==(const NetworkPath&, const NetworkPath&) = default;
};

[[nodiscard]] NetworkPath currentNetworkPath();

/// Reports the present path at once, and then each different one, on a thread of its own.
class PathMonitor {
 public:
  using Handler = std::function<void(const NetworkPath&)>;

  explicit PathMonitor(Handler onUpdate);
  /// Waits for a running handler, so it must not be called from one.
  ~PathMonitor();

 private:
  void watch(const Handler& onUpdate) const;

  UniqueFd changes_;
  UniqueFd stopEvent_;
  std::thread thread_;
};

}  // namespace quorvane::platform
