#pragma once

#include "comparison.h"
#include "support/agent/running_agent.h"
#include "support/service/running_service.h"

namespace quorvane::bench {

/// A local account service with an owner and a guest, and the owner's real host agent online on the
/// desktop that DISPLAY names, so that the guest's viewer can be paired with it.
struct OnlineAgent {
  OnlineAgent()
      : account(service.signUp()),
        guest(service.signUp("13900000000")),
        agent({.signalingUrl = service.signalingUrl(), .authToken = account}),
        startup(monotonicNow() - started) {
    require(test::eventually([&] { return service.isOnline(account, test::RunningAgent::kDeviceId); }),
            "the agent never came online");
  }

  const test::RunningService service;
  const std::string account;
  const std::string guest;
  const Instant started = monotonicNow();
  test::RunningAgent agent;
  /// From its start until it listened.
  const Micros startup;
};

}  // namespace quorvane::bench
