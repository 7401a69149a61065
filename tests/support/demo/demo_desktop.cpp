// A second desktop on this computer, for trying a session with one computer: a virtual X server with
// squares bouncing on it and a silent sound server, so that the session's sound does not loop back,
// shared by its own host agent under an account of its own on the account service that
// QUORVANE_SERVICE_URL names. Prints the device code and password, then runs until it
// is asked to end (SIGINT or SIGTERM), and takes the agent and the X server with it.
//
//   quorvane-demo-desktop [--tone]
//
// --tone keeps a 1 kHz tone playing on its sound server, so that a session's sound can be heard.
#include <unistd.h>

#include <array>
#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "base/text.h"
#include "base/url.h"
#include "support/desktop/desktop.h"
#include "support/desktop/sound_server.h"
#include "support/service/service_client.h"

namespace quorvane::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr uint32_t kBackground = 0x1B2A3A;
constexpr auto kFrame = 33ms;
/// Within the half minute that one playing of the tone lasts.
constexpr auto kToneRepeat = 20s;

volatile std::sig_atomic_t endRequested = 0;

std::string randomDigits(size_t count) {
  std::string digits;
  while (digits.size() < count) {
    for (const uint8_t byte : randomBytes<16>()) {
      // Rejecting the top of the range keeps every digit equally likely; the first is never 0.
      if (byte < 250 && digits.size() < count && (!digits.empty() || byte % 10 != 0))
        digits += static_cast<char>('0' + byte % 10);
    }
  }
  return digits;
}

/// A square that moves in a straight line and bounces off the edges.
struct Square {
  Area area;
  int dx;
  int dy;
  uint32_t colour;

  void step() {
    if (area.x + dx < 0 || area.x + area.width + dx > kWidth) dx = -dx;
    if (area.y + dy < 0 || area.y + area.height + dy > kHeight) dy = -dy;
    area.x += dx;
    area.y += dy;
  }
};

Command agentCommand(const std::string& serviceUrl, const std::string& deviceId, const std::string& password,
                     const std::string& token, const std::filesystem::path& dataFolder) {
  const Url service = Url::parse(serviceUrl).value();
  const std::string signaling = concat(service.isSecure() ? "wss://" : "ws://", service.authority(), "/ws");
  return {.arguments = {builtProgram("quorvane-host-mac"), "--port", "0", "--id", deviceId, "--name",
                        "演示电脑", "--stun", service.host, "--signal", signaling, "--parent-pid",
                        concat(getpid()), "--stdin-secrets"},
          .environment = {{"XDG_DATA_HOME", dataFolder}},
          .input = concat("password=", password, "\nauth_token=", token, "\n")};
}

int run(bool playsTone) {
  const char* configured = std::getenv("QUORVANE_SERVICE_URL");
  const std::string serviceUrl =
      configured != nullptr && *configured != 0 ? configured : "http://127.0.0.1:23880";
  if (!Url::parse(serviceUrl)) {
    std::cerr << "QUORVANE_SERVICE_URL is not a URL: " << serviceUrl << "\n";
    return EXIT_FAILURE;
  }
  std::signal(SIGINT, [](int) { endRequested = 1; });
  std::signal(SIGTERM, [](int) { endRequested = 1; });

  Desktop desktop(kWidth, kHeight);
  SoundServer sound;
  desktop.paint(kBackground);
  const ServiceClient service(serviceUrl);
  const std::string token = service.signUp("139" + randomDigits(8), randomDigits(12));
  const std::string deviceId = randomDigits(9);
  const std::string password = randomDigits(6);
  const TempFolder data;
  ChildProcess agent(agentCommand(serviceUrl, deviceId, password, token, data.path()));
  if (!eventually([&] { return service.isOnline(token, deviceId); })) {
    std::cerr << "The demo desktop's host agent did not come online:\n" << agent.output();
    return EXIT_FAILURE;
  }
  std::cout << "The demo desktop is display " << desktop.name() << " (" << kWidth << "x" << kHeight << ").\n"
            << "Device code: " << deviceId << "\nPassword: " << password << std::endl;

  std::array squares = {Square{{100, 80, 120, 120}, 7, 5, 0xF2A93B},
                        Square{{600, 300, 90, 90}, -5, 8, 0x4FC3F7},
                        Square{{900, 500, 150, 60}, 9, -4, 0xE35D6A}};
  Instant nextTone = monotonicNow();
  while (endRequested == 0) {
    if (playsTone && monotonicNow() >= nextTone) {
      sound.playTone();
      nextTone = monotonicNow() + kToneRepeat;
    }
    if (agent.wait(0s)) {
      std::cerr << "The demo desktop's host agent ended:\n" << agent.output();
      return EXIT_FAILURE;
    }
    for (Square& square : squares) {
      desktop.paint(square.area, kBackground);
      square.step();
      desktop.paint(square.area, square.colour);
    }
    std::this_thread::sleep_for(kFrame);
  }
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace quorvane::test

int main(int argc, char** argv) {
  const std::vector<std::string_view> options(argv + 1, argv + argc);
  if (options.size() > 1 || (options.size() == 1 && options[0] != "--tone")) {
    std::cerr << "usage: quorvane-demo-desktop [--tone]\n";
    return EXIT_FAILURE;
  }
  try {
    return quorvane::test::run(options.size() == 1);
  } catch (const std::exception& failure) {
    std::cerr << "The demo desktop did not start: " << failure.what() << "\n";
    return EXIT_FAILURE;
  }
}
