#pragma once

#include <mutex>

#include "transport/receive/stream_receiver.h"

namespace quorvane::transport {

/// What the user and the system ask of one connection. Any thread posts; the session loop collects
/// at the start of each pass.
class SessionControls final : public UserState {
 public:
  struct Posted {
    bool forceRelay = false;
    bool reprobe = false;
    bool decoderReset = false;
    std::optional<Instant> networkChanged;
  };

  explicit SessionControls(const wire::StreamConfigData& config) : config_(config) {}

  void setForceRelay(bool forced);
  void requestReprobe();
  void noteDecoderReset();
  /// Also asks for a re-probe.
  void noteNetworkChange(Instant when);
  void noteUserInput(Instant when);

  [[nodiscard]] bool forceRelay() const;
  /// Each request is handed out once; `forceRelay` stays.
  [[nodiscard]] Posted take();

  /// Fixes the first configuration to ask for on a path with this score, and makes it the active one.
  [[nodiscard]] StartupConfigs chooseStartupConfigs(uint32_t sessionToken, int pathScore, Kbps relayMax);

  [[nodiscard]] wire::StreamConfigData activeConfig() const override;
  void setActiveConfig(const wire::StreamConfigData& config) override;
  [[nodiscard]] std::optional<Instant> lastUserInput() const override;

 private:
  mutable std::mutex mutex_;
  Posted posted_;
  wire::StreamConfigData config_;
  std::optional<Instant> lastUserInput_;
};

}  // namespace quorvane::transport
