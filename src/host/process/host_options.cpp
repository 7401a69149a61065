#include "host/process/host_options.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <istream>

#include "base/text.h"

namespace quorvane::host {
namespace {

constexpr size_t kStunServerCount = 3;

struct TextOption {
  std::string_view name;
  std::string HostOptions::*field;
};

constexpr std::array<TextOption, 6> kTextOptions{{{"--id", &HostOptions::deviceId},
                                                  {"--password", &HostOptions::password},
                                                  {"--signal", &HostOptions::signalingUrl},
                                                  {"--auth-token", &HostOptions::authToken},
                                                  {"--stun", &HostOptions::stunHost},
                                                  {"--name", &HostOptions::deviceName}}};

/// False when `name` is not an option that takes a value.
bool setOption(HostOptions& options, std::string_view name, std::string_view value) {
  if (name == "--port") {
    options.listenPort = parseInteger<uint16_t>(value).value_or(HostOptions::kDefaultPort);
  } else if (name == "--parent-pid") {
    options.parentPid = parseInteger<pid_t>(value).value_or(0);
  } else if (const auto text = std::ranges::find(kTextOptions, name, &TextOption::name);
             text != kTextOptions.end()) {
    options.*text->field = value;
  } else {
    return false;
  }
  return true;
}

void readSecrets(HostOptions& options, std::istream& input) {
  for (std::string line; std::getline(input, line);) {
    const std::string value = line.substr(line.find('=') + 1);
    if (line.starts_with("password=")) options.password = value;
    if (line.starts_with("auth_token=")) options.authToken = value;
  }
}

}  // namespace

const std::string_view kUsage =
    "Usage: quorvane-host-mac [OPTION VALUE]...\n"
    "Shares this computer's X11 desktop with one viewer at a time.\n"
    "\n"
    "  --port N          UDP port to listen on (default 23800)\n"
    "  --id CODE         this computer's nine-digit device code\n"
    "  --password TEXT   the password a viewer must give\n"
    "  --signal URL      the signalling service's WebSocket address\n"
    "  --auth-token T    the account token to register with\n"
    "  --stun HOST       the first STUN server to ask\n"
    "  --parent-pid PID  exit when this process ends\n"
    "  --name TEXT       the device name to register (default: the computer's name)\n"
    "  --stdin-secrets   read \"password=\" and \"auth_token=\" lines from standard input\n"
    "  --help            print this and exit\n"
    "\n"
    "Unknown words are skipped. Without --signal and --id the agent serves direct connections only.\n";

bool asksForUsage(std::span<const std::string_view> words) {
  return words.size() == 1 && words.front() == "--help";
}

std::vector<std::string> HostOptions::stunHosts(std::span<const std::string> publicServers) const {
  std::vector<std::string> hosts;
  if (!stunHost.empty()) hosts.push_back(stunHost);
  for (const std::string& server : publicServers) {
    // Asking one server twice would make any NAT look like a cone.
    if (hosts.size() < kStunServerCount && std::ranges::count(hosts, server) == 0) hosts.push_back(server);
  }
  return hosts;
}

std::string HostOptions::announcedName() const {
  if (!deviceName.empty()) return deviceName;
  std::array<char, 256> computer{};
  gethostname(computer.data(), computer.size() - 1);
  return computer.front() != '\0' ? computer.data() : "Linux";
}

HostOptions parseArgs(std::span<const std::string_view> words, std::istream& input) {
  HostOptions options;
  bool secretsOnInput = false;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--stdin-secrets") {
      secretsOnInput = true;
    } else if (i + 1 < words.size() && setOption(options, words[i], words[i + 1])) {
      ++i;
    }
  }
  if (secretsOnInput) readSecrets(options, input);
  return options;
}

}  // namespace quorvane::host
