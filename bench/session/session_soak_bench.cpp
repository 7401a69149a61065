// Fifty sessions one after another between the viewer's transport and decoder, held for all of them as
// the app holds them, and one host agent: what each side keeps of the sessions that have ended.

#include <QtQml/qqmlextensionplugin.h>

#include <filesystem>

#include "base/freed_memory.h"
#include "base/text.h"
#include "comparison.h"
#include "engine/video/live/live_viewer.h"
#include "figures.h"
#include "loopback_only.h"
#include "online_agent.h"
#include "painter.h"
#include "support/desktop/desktop.h"

// Runs kSessions connections in turn through one LiveViewer against one OnlineAgent and compares
// what the two processes hold early on and at the end. Each session lasts until enough new
// pictures have arrived, then is disconnected. At every fifth session usageOf reads /proc for this
// process, printed as the app, and for the agent's. The first and the last of these readings go to
// printGrowth, which prints the differences beside their limits.
Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)

namespace quorvane::bench {
namespace {

constexpr int kSessions = 50;
// Serves both as the first session measured and as the step between readings: 5, 10, up to 50.
// kSessions has to stay a multiple of it, since otherwise the late readings are never taken and
// remain zero.
constexpr int kFirstCounted = 5;
constexpr int kPicturesPerSession = 60;
/// For both sides to let go of an ended session before they are looked at.
constexpr auto kSettle = 1500ms;

struct Usage {
  double residentMb = 0;
  int descriptors = 0;
  int threads = 0;
};

// Finds the name and reads the number after it; stod skips the blanks and stops at the unit, so
// "VmRSS:   204800 kB" gives 204800. A field that is absent counts as 0.
double statusField(const std::string& status, std::string_view field) {
  const size_t at = status.find(field);
  return at == std::string::npos ? 0 : std::stod(status.substr(at + field.size()));
}

Usage usageOf(pid_t process) {
  const std::string folder = concat("/proc/", process);
  const std::string status = test::readFile(folder + "/status");
  // When a process looks at itself, the open directory is one of the entries counted. That happens
  // in the early and the late reading alike, so it drops out of the growth.
  const auto descriptors = std::distance(std::filesystem::directory_iterator(folder + "/fd"), {});
  // The kernel reports this field in kB: 204800 becomes 200 MB.
  return {.residentMb = statusField(status, "VmRSS:") / 1024,
          .descriptors = static_cast<int>(descriptors),
          .threads = static_cast<int>(statusField(status, "Threads:"))};
}

void printGrowth(const char* side, const Usage& early, const Usage& late) {
  std::fprintf(
      stderr, "%-5s after session %d: %6.1f MB, %3d descriptors, %3d threads; after %d: %6.1f MB, %3d, %3d\n",
      side, kFirstCounted, early.residentMb, early.descriptors, early.threads, kSessions, late.residentMb,
      late.descriptors, late.threads);
  // Relative to the early reading: from 200 MB to 208 MB is 4 percent, within the limit of 5.
  printFigure(concat(side, "_rss_growth_percent").c_str(), 100 * (late.residentMb / early.residentMb - 1),
              atMost(5));
  printFigure(concat(side, "_rss_mb").c_str(), late.residentMb);
  printFigure(concat(side, "_descriptor_growth").c_str(), late.descriptors - early.descriptors, atMost(0));
  printFigure(concat(side, "_thread_growth").c_str(), late.threads - early.threads, atMost(0));
}

int run() {
  test::Desktop desktop(1920, 1080);
  OnlineAgent host;

  engine::LiveViewer viewer;
  std::atomic<int> pictures = 0;
  viewer.decoder().onFrameAvailable = [&](int, int) { ++pictures; };
  const Painter painter(desktop, 1920, 1080);
  Usage early[2];
  Usage late[2];
  for (int session = 1; session <= kSessions; ++session) {
    // The counter runs on through all sessions, so each one waits for its own share above this
    // mark: starting at 120, it needs 180.
    const int before = pictures;
    viewer.connect(host.service.signalingUrl(), host.guest, {.width = 1920, .height = 1080, .fps = 60});
    require(test::eventually([&] { return pictures >= before + kPicturesPerSession; }),
            "a session showed too few pictures");
    viewer.disconnect();
    // Sessions between readings skip the pause as well, so the next connect follows straight on
    // the disconnect.
    if (session % kFirstCounted != 0) continue;
    std::this_thread::sleep_for(kSettle);
    const Usage app = usageOf(getpid());
    const Usage agent = usageOf(host.agent.process().pid());
    std::fprintf(stderr, "after session %2d: app %6.1f MB, agent %6.1f MB\n", session, app.residentMb,
                 agent.residentMb);
    if (session == kFirstCounted) std::tie(early[0], early[1]) = std::tie(app, agent);
    if (session == kSessions) std::tie(late[0], late[1]) = std::tie(app, agent);
  }
  printGrowth("app", early[0], late[0]);
  printGrowth("agent", early[1], late[1]);
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main() {
  // As the app's own main does.
  quorvane::mapLargeBlocksApart();
  if (!quorvane::bench::useOnlyLoopback())
    std::fputs("The sessions go by the machine's own addresses.\n", stderr);
  return quorvane::bench::run();
}
