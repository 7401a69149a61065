#include "support/agent/running_agent.h"

#include "base/text.h"
#include "base/url.h"

namespace quorvane::test {
namespace {

Command commandFor(const RunningAgent::Options& options, const std::filesystem::path& dataFolder) {
  const Url service = Url::parse(options.signalingUrl).value();
  Command command{.arguments = options.launcher};
  command.arguments.insert(command.arguments.end(),
                           {builtProgram("quorvane-host-mac"), "--port", "0", "--id", RunningAgent::kDeviceId,
                            "--stun", service.host, "--signal", options.signalingUrl, "--parent-pid",
                            concat(options.parent), "--stdin-secrets"});
  command.environment = {
      {"XDG_DATA_HOME", dataFolder},
      {"QUORVANE_SERVICE_URL", (service.isSecure() ? "https://" : "http://") + service.authority()},
      {"PULSE_SERVER", options.soundServer},
      {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent"}};
  command.input = concat("password=", RunningAgent::kPassword, "\nauth_token=", options.authToken, "\n");
  return command;
}

}  // namespace

RunningAgent::RunningAgent(const Options& options)
    : pairing_{options.signalingUrl, kDeviceId, kPassword}, process_(commandFor(options, data_.path())) {
  constexpr std::string_view kAnnouncement = "Listening UDP port: ";
  if (!process_.waitForOutput(kAnnouncement))
    throw std::runtime_error("the agent did not start: " + process_.output());
  const std::string output = process_.output();
  port_ = static_cast<uint16_t>(std::stoi(output.substr(output.find(kAnnouncement) + kAnnouncement.size())));
}

}  // namespace quorvane::test
