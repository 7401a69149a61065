#pragma once

#include <optional>
#include <string>

#include "support/child_process.h"

namespace quorvane::test {

/// A PulseAudio server of the test's own, with the silent outputs "speakers" (the default) and
/// "headphones". While it lives PULSE_SERVER names it, for the test and for the programs that it starts.
class SoundServer {
 public:
  static constexpr int kToneHz = 1000;
  static constexpr int kToneAmplitude = 12000;

  SoundServer();
  ~SoundServer();

  /// Plays a sine tone on the left channel of the default output for half a minute, at 44.1 kHz.
  void playTone();
  void setDefaultOutput(const std::string& name);

 private:
  TempFolder files_;
  ChildProcess server_;
  std::optional<ChildProcess> player_;
};

}  // namespace quorvane::test
