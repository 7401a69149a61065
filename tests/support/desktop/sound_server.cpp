#include "support/desktop/sound_server.h"

#include <cmath>
#include <numbers>

#include "base/text.h"

namespace quorvane::test {
namespace {

Command serverCommand(const std::string& folder) {
  // Without rewinds a null sink works in short blocks, as a sound card does.
  const std::string sink = "--load=module-null-sink rate=48000 norewinds=1 sink_name=";
  return {.arguments = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--disable-shm", "--realtime=no", "--high-priority=no", sink + "speakers",
                        sink + "headphones",
                        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder + "/socket"},
          .environment = {{"HOME", folder}, {"XDG_CONFIG_HOME", folder}, {"XDG_RUNTIME_DIR", folder}}};
}

}  // namespace

SoundServer::SoundServer() : server_(serverCommand(files_.path())) {
  setenv("PULSE_SERVER", ("unix:" + files_.path().string() + "/socket").c_str(), 1);
  setDefaultOutput("speakers");
}

SoundServer::~SoundServer() {
  unsetenv("PULSE_SERVER");
}

void SoundServer::playTone() {
  constexpr int kRate = 44100;
  std::vector<int16_t> samples(2 * kRate * 30);
  for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
    const double phase = 2 * std::numbers::pi * kToneHz * static_cast<double>(frame) / kRate;
    samples[2 * frame] = static_cast<int16_t>(kToneAmplitude * std::sin(phase));
  }
  player_.reset();
  const std::filesystem::path tone = files_.path() / "tone";
  writeFile(tone, {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(int16_t)});
  player_.emplace(Command{
      .arguments = {"pacat", "--raw", "--format=s16ne", concat("--rate=", kRate), "--channels=2", tone}});
}

void SoundServer::setDefaultOutput(const std::string& name) {
  const bool done = eventually([&] {
    return ChildProcess({.arguments = {"pactl", "set-default-sink", name}}).wait() == 0;
  });
  if (!done) throw std::runtime_error("the sound server is not answering: " + server_.output());
}

}  // namespace quorvane::test
