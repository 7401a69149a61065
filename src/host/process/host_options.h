#pragma once

#include <sys/types.h>

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::host {

/// What the app tells the agent when it starts it.
struct HostOptions {
  static constexpr uint16_t kDefaultPort = 23800;

  uint16_t listenPort = kDefaultPort;
  std::string deviceId;
  std::string password;
  std::string signalingUrl;
  std::string authToken;
  std::string stunHost;
  pid_t parentPid = 0;  ///< Watched when it is positive.
  std::string deviceName;

  /// The STUN servers to ask: `stunHost`, then public ones, three at most.
  [[nodiscard]] std::vector<std::string> stunHosts(std::span<const std::string> publicServers) const;
  /// `deviceName`, or else the computer's name.
  [[nodiscard]] std::string announcedName() const;
};

/// What `--help` prints: each option, its value and what it does.
extern const std::string_view kUsage;

/// True when `--help` is the only word, which asks for `kUsage` and nothing else. With other words
/// it is skipped like any unknown word.
[[nodiscard]] bool asksForUsage(std::span<const std::string_view> words);

/// Reads the words after the program's name, and with `--stdin-secrets` all of `input`. Nothing is
/// rejected, so an app and an agent of different versions still work together.
[[nodiscard]] HostOptions parseArgs(std::span<const std::string_view> words, std::istream& input);

}  // namespace quorvane::host
