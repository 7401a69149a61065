#include <iostream>

#include "base/folders.h"
#include "base/freed_memory.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/url.h"
#include "host/process/exit_watch.h"
#include "host/process/host_logger.h"
#include "host/process/host_options.h"
#include "host/session/mac_host_server.h"
#include "host/signaling/nat_discovery.h"
#include "host/signaling/offer_gate.h"
#include "host/signaling/path_change_filter.h"
#include "host/signaling/policy_loader.h"
#include "host/signaling/signaling_client.h"
#include "platform/desktop_threads.h"
#include "platform/udp_socket.h"

namespace quorvane::host {
namespace {

std::vector<StunServer> stunServers(const HostOptions& options) {
  std::vector<StunServer> servers;
  for (std::string& host : options.stunHosts(Settings::fromEnvironment().stunServers)) {
    servers.push_back({.host = std::move(host)});
  }
  return servers;
}

bool isPlainBeyondThisComputer(std::string_view address) {
  const auto url = Url::parse(address);
  return url && !url->keepsSecrets();
}

/// Keeps the agent known to the account service, and hands what the service sends to the server.
class Registration {
 public:
  Registration(const HostOptions& options, const NatDiscovery& nat, MacHostServer& server, const LogSink& log)
      : policy_(options.signalingUrl, appSupportFolder() / "remote_policy_cache.json",
                std::bind_front(&MacHostServer::setRemotePolicy, &server), log),
        gate_(platform::askForConfirmation,
              std::bind_front(&MacHostServer::authorizeAndPunchPeerPair, &server), log),
        signaling_({.url = options.signalingUrl,
                    .identity = {.deviceId = options.deviceId,
                                 .deviceName = options.announcedName(),
                                 .password = options.password,
                                 .authToken = options.authToken,
                                 .publicKeyBase64 = server.publicKeyBase64()},
                    .reachability = [&nat] { return nat.reachability(); },
                    .onRegistered =
                        [this, &server] {
                          policy_.refreshRemotePolicyAsync();
                          // The relay lets a running session's seat move to a new address only after
                          // the signalling has come back from there, so a host that has changed
                          // network registers with it again now.
                          server.triggerActiveRouteReprobe();
                        },
                    .onOffer = [this](const PeerOffer& offer) { gate_.handlePeerPair(offer); }},
                   log) {}

  void publishCandidates() { signaling_.sendSignalingCandidateUpdate(); }

 private:
  PolicyLoader policy_;
  OfferGate gate_;
  SignalingClient signaling_;
};

/// Returns once an exit is requested and the desktop has been let go.
void serve(const HostOptions& options, platform::UdpSocket& socket, const std::stop_token& exit,
           const LogSink& log) {
  NatDiscovery nat(socket, stunServers(options), log);
  MacHostServer server(socket,
                       {.signalingUrl = options.signalingUrl,
                        .onStunResponse = [&nat](ByteView answer) { nat.handleRuntimeStunResponse(answer); }},
                       log);
  const std::stop_callback stopServer(exit, [&] { server.stop(); });
  nat.discoverNatAndCandidates(exit);

  std::optional<Registration> registration;
  if (!options.signalingUrl.empty() && !options.deviceId.empty()) {
    if (isPlainBeyondThisComputer(options.signalingUrl)) {
      log("Signaling", concat("Refusing unencrypted signaling address ", options.signalingUrl,
                              ": the device password and account token would cross the network in the clear; "
                              "use a wss:// address (ws:// serves this computer only)"));
    } else {
      registration.emplace(options, nat, server, log);
    }
  }

  PathChangeFilter pathChanges(
      [&] {
        nat.refreshCandidatesRuntime(exit);
        if (registration) registration->publishCandidates();
        server.triggerActiveRouteReprobe();
      },
      log);
  const platform::PathMonitor pathMonitor(
      [&](const platform::NetworkPath& path) { pathChanges.report(path); });
  server.run();
}

int runAgent(std::span<const std::string_view> words) {
  if (asksForUsage(words)) {
    std::cout << kUsage;
    return EXIT_SUCCESS;
  }
  HostLogger logger(appSupportFolder() / "quorvane-host.log", std::cout);
  const LogSink log = logger.sink();
  log("Version", concat("Quorvane Host v", kAppVersion, " (platform=", kAppPlatform, ")"));
  const HostOptions options = parseArgs(words, std::cin);
  log("Host", concat("Quorvane Linux Host v", kAppVersion,
                     " starting (X11 SHM Video + PulseAudio Audio + XRandR virtual display + x264/x265 + "
                     "OpenSSL E2EE + rtnetlink)"));

  if (options.parentPid > 0 && !processExists(options.parentPid)) return EXIT_SUCCESS;
  const ExitWatch exitWatch(options.parentPid, log);

  auto socket = platform::UdpSocket::open(options.listenPort);
  if (!socket) {
    log("Network", concat("Failed to bind UDP port ", options.listenPort));
    return EXIT_FAILURE;
  }
  log("Network", concat("Listening UDP port: ", socket->localPort()));
  serve(options, *socket, exitWatch.exitRequested(), log);
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace quorvane::host

int main(int argc, char** argv) {
  // Capture, input, the clipboard, the virtual display and each confirmation dialog talk to the X
  // server from threads of their own.
  quorvane::platform::prepareDesktopForThreads();
  quorvane::mapLargeBlocksApart();
  return quorvane::host::runAgent(std::vector<std::string_view>(argv + std::min(argc, 1), argv + argc));
}
