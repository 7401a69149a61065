#pragma once

#include "support/child_process.h"
#include "support/viewer/scripted_viewer.h"

namespace quorvane::test {

/// The real quorvane-host-mac, started as the app starts it, on the desktop that DISPLAY names. It has
/// a data folder of its own, and reaches neither the machine's sound server nor its login manager.
class RunningAgent {
 public:
  static constexpr const char* kDeviceId = "123456789";
  static constexpr const char* kPassword = "open=sesame";

  struct Options {
    std::string signalingUrl;
    std::string authToken;
    pid_t parent = 0;
    std::string soundServer = "unix:/nonexistent";
    std::vector<std::string> launcher;  ///< Runs it, such as a program that gives it another network.
  };

  /// Returns once the agent listens, and throws when it never does.
  explicit RunningAgent(const Options& options);

  [[nodiscard]] ChildProcess& process() { return process_; }
  [[nodiscard]] uint16_t port() const { return port_; }
  /// What a viewer needs to know to be let in.
  [[nodiscard]] const ScriptedViewer::Pairing& pairing() const { return pairing_; }

 private:
  TempFolder data_;
  ScriptedViewer::Pairing pairing_;
  ChildProcess process_;
  uint16_t port_ = 0;
};

}  // namespace quorvane::test
