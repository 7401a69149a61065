// The whole agent on a 1080p desktop: the frame rate that it sustains at 60 Hz on scattered tiles and
// at 120 Hz on a page that scrolls as a whole, and what it costs at rest.

#include "base/text.h"
#include "figures.h"
#include "process_usage.h"
#include "scrolling_picture.h"
#include "support/agent/moving_picture.h"
#include "support/agent/running_agent.h"
#include "support/service/running_service.h"

namespace quorvane::bench {
namespace {

constexpr auto kWarmUp = 2s;
constexpr auto kMeasured = 5s;
constexpr int kScrollStep = 8;  ///< Rows a step: a brisk scroll, at 120 steps a second.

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

  const auto measureFps = [&](const char* figure, double least) {
    viewer.listenFor(kWarmUp);
    const size_t before = viewer.frames().size();
    viewer.listenFor(kMeasured);
    printFigure(figure, static_cast<double>(viewer.frames().size() - before) / kMeasured.count(),
                atLeast(least));
  };
  {
    const std::jthread painter([&](const std::stop_token& stop) {
      test::MovingPicture picture(desktop, 1920, 1080);
      for (; !stop.stop_requested(); std::this_thread::sleep_for(4ms)) picture.advance(4);
    });
    measureFps("host_fps_1080p", 59);
  }
  if (!viewer.configure({.fps = 120, .codec = wire::VideoCodec::H264})) {
    std::fputs(agent.process().output().c_str(), stderr);
    return 1;
  }
  {
    // A little faster than the frame rate, so that every frame slot finds the page moved.
    const std::jthread scroller([](const std::stop_token& stop) {
      ScrollingPicture page(1920, 1080);
      for (; !stop.stop_requested(); std::this_thread::sleep_for(5ms)) page.advance(kScrollStep);
    });
    measureFps("host_fps_1080p120", 118);
  }

  const pid_t process = agent.process().pid();
  viewer.listenFor(kWarmUp);
  const double before = cpuSeconds(process);
  viewer.listenFor(kMeasured);
  printFigure("host_idle_cpu_percent", 100 * (cpuSeconds(process) - before) / kMeasured.count(), atMost(0.5));
  printFigure("host_rss_mb", peakResidentMegabytes(process), atMost(250));
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main() {
  return quorvane::bench::run();
}
