#pragma once

#include <gmock/gmock.h>

#include <csignal>
#include <iostream>

#include "support/agent/running_agent.h"
#include "support/desktop/desktop.h"
#include "support/service/running_service.h"
#include "support/video/screening_room.h"

namespace quorvane::test {

inline constexpr wire::StreamConfigData kSmallStream{
    .width = 640, .height = 360, .fps = 30, .bitrateKbps = 4000_kbps, .codec = wire::VideoCodec::H264};

/// A desktop, the service, and an agent that is signed in to it.
class AgentFixture : public testing::Test {
 protected:
  explicit AgentFixture(Desktop::Outputs outputs = Desktop::Outputs::One) : desktop_(1280, 720, outputs) {}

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

  /// Waits until the decoded stream has this colour at a pixel.
  [[nodiscard]] bool shows(int x, int y, uint32_t colour) {
    return viewer_.until([&] {
      for (; decoded_ < viewer_.frames().size(); ++decoded_) {
        const ReceivedFrame& frame = viewer_.frames()[decoded_];
        room_.entrance()({.codec = static_cast<uint8_t>(frame.subHeader.codec), .annexB = frame.annexB});
      }
      return decoded_ > 0 && room_.all().back().shows(x, y, colour);
    });
  }

  Desktop desktop_;
  RunningService service_;
  std::string account_ = service_.signUp();
  std::optional<RunningAgent> agent_;
  ScriptedViewer viewer_;
  ScreeningRoom room_;
  size_t decoded_ = 0;
};

}  // namespace quorvane::test
