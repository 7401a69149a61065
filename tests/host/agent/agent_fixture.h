#pragma once

#include <gmock/gmock.h>

#include <csignal>
#include <iostream>

#include "support/agent/running_agent.h"
#include "support/desktop/desktop.h"
#include "support/service/running_service.h"

namespace quorvane::test {

inline constexpr wire::StreamConfigData kSmallStream{
    .width = 640, .height = 360, .fps = 30, .bitrateKbps = 4000_kbps, .codec = wire::VideoCodec::H264};

/// A desktop, the service, and an agent that is signed in to it.
class AgentFixture : public testing::Test {
 protected:
  void TearDown() override {
    if (!agent_) return;
    // A crash or a sanitizer's finding on the way out fails the test too.
    if (!agent_->process().wait(0s)) agent_->process().signal(SIGTERM);
    EXPECT_EQ(agent_->process().wait(), 0);
    if (HasFailure()) std::cout << agent_->process().output();
  }

  void startAgent(RunningAgent::Options options = {}) {
    if (options.signalingUrl.empty()) options.signalingUrl = service_.signalingUrl();
    options.authToken = account_;
    agent_.emplace(options);
  }

  /// Starts the agent unless the test already has.
  [[nodiscard]] bool pair(ScriptedViewer& viewer) {
    if (!agent_) startAgent();
    return viewer.pair(agent_->pairing());
  }

  [[nodiscard]] bool connect(ScriptedViewer& viewer) {
    return pair(viewer) && viewer.connectDirectly(agent_->port());
  }

  [[nodiscard]] bool stream(const wire::StreamConfigData& config = kSmallStream) {
    return connect(viewer_) && viewer_.configure(config) &&
           viewer_.until([&] { return !viewer_.frames().empty(); });
  }

  [[nodiscard]] bool logs(std::string_view text) { return agent_->process().waitForOutput(text); }

  Desktop desktop_;
  RunningService service_;
  std::string account_ = service_.signUp();
  std::optional<RunningAgent> agent_;
  ScriptedViewer viewer_;
};

}  // namespace quorvane::test
