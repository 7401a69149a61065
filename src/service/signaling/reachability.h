#pragma once

#include "service/common/json.h"

namespace quorvane::service {

/// How one peer says that it can be reached. Only these fields pass to the other peer, so a viewer cannot
/// slip a relay address or a permission into the host's offer.
struct Reachability {
  std::string natType;
  int64_t portStep = 0;
  Json candidates;

  [[nodiscard]] static Reachability from(const Json& message);

  [[nodiscard]] Json toJson() const;
  /// The first address on a local network, or empty.
  [[nodiscard]] std::string lanIp() const;
};

}  // namespace quorvane::service
