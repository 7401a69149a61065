#include "transport/session_controls.h"

#include "transport/connect/startup_config.h"

namespace quorvane::transport {

void SessionControls::setForceRelay(bool forced) {
  const std::scoped_lock lock(mutex_);
  posted_.forceRelay = forced;
}

void SessionControls::requestReprobe() {
  const std::scoped_lock lock(mutex_);
  posted_.reprobe = true;
}

void SessionControls::noteDecoderReset() {
  const std::scoped_lock lock(mutex_);
  posted_.decoderReset = true;
}

void SessionControls::noteNetworkChange(Instant when) {
  const std::scoped_lock lock(mutex_);
  posted_.networkChanged = when;
  posted_.reprobe = true;
}

void SessionControls::noteUserInput(Instant when) {
  const std::scoped_lock lock(mutex_);
  lastUserInput_ = when;
}

bool SessionControls::forceRelay() const {
  const std::scoped_lock lock(mutex_);
  return posted_.forceRelay;
}

SessionControls::Posted SessionControls::take() {
  const std::scoped_lock lock(mutex_);
  return std::exchange(posted_, {.forceRelay = posted_.forceRelay});
}

StartupConfigs SessionControls::chooseStartupConfigs(uint32_t sessionToken, int pathScore, Kbps relayMax) {
  const std::scoped_lock lock(mutex_);
  auto requested = config_;
  requested.sessionToken = sessionToken;
  const auto fast = fastFirstFrameConfig(requested, pathScore, relayMax);
  config_ = fast.value_or(requested);
  return {.requested = requested,
          .sent = config_,
          .relayCap = computeRelayBalancedCap(requested, relayMax),
          .fastFirstFrame = fast.has_value()};
}

wire::StreamConfigData SessionControls::activeConfig() const {
  const std::scoped_lock lock(mutex_);
  return config_;
}

void SessionControls::setActiveConfig(const wire::StreamConfigData& config) {
  const std::scoped_lock lock(mutex_);
  config_ = config;
}

std::optional<Instant> SessionControls::lastUserInput() const {
  const std::scoped_lock lock(mutex_);
  return lastUserInput_;
}

}  // namespace quorvane::transport
