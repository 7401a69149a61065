// The whole agent on a 1080p desktop: the frame rate that it sustains, and what it costs at rest.

#include "base/text.h"
#include "figures.h"
#include "process_usage.h"
#include "support/agent/moving_picture.h"
#include "support/agent/running_agent.h"
#include "support/service/running_service.h"

namespace quorvane::bench {
namespace {

constexpr auto kWarmUp = 2s;
constexpr auto kMeasured = 5s;

double peakResidentMegabytes(pid_t process) {
  constexpr std::string_view kField = "VmHWM:";
  const std::string status = test::readFile(concat("/proc/", process, "/status"));
  return std::stod(status.substr(status.find(kField) + kField.size())) / 1024;
}

int run() {
  test::Desktop desktop(1920, 1080);
  const test::RunningService service;
  test::RunningAgent agent({.signalingUrl = service.signalingUrl(), .authToken = service.signUp()});
  test::ScriptedViewer viewer;
  if (!viewer.pair(agent.pairing()) || !viewer.connectDirectly(agent.port()) ||
      !viewer.configure({.codec = wire::VideoCodec::H264})) {
    std::fputs(agent.process().output().c_str(), stderr);
    return 1;
  }

  {
    const std::jthread painter([&](const std::stop_token& stop) {
      test::MovingPicture picture(desktop, 1920, 1080);
      for (; !stop.stop_requested(); std::this_thread::sleep_for(4ms)) picture.advance(4);
    });
    viewer.listenFor(kWarmUp);
    const size_t before = viewer.frames().size();
    viewer.listenFor(kMeasured);
    printFigure("host_fps_1080p", static_cast<double>(viewer.frames().size() - before) / kMeasured.count(),
                atLeast(59));
  }

  const pid_t process = agent.process().pid();
  viewer.listenFor(kWarmUp);
  const double before = cpuSeconds(process);
  viewer.listenFor(kMeasured);
  printFigure("host_idle_cpu_percent", 100 * (cpuSeconds(process) - before) / kMeasured.count(), atMost(2));
  printFigure("host_rss_mb", peakResidentMegabytes(process), atMost(250));
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main() {
  return quorvane::bench::run();
}
