#include "support/service/running_service.h"

#include <csignal>

#include "base/random.h"
#include "base/text.h"

namespace quorvane::test {
namespace {

constexpr int kStartAttempts = 5;

}  // namespace

RunningService::RunningService(std::vector<std::string> options, std::vector<std::string> launcher,
                               std::string host)
    : options_(std::move(options)), launcher_(std::move(launcher)) {
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    const auto random = randomBytes<4>();
    host_ =
        host.empty() ? concat("127.", 1 + random[0] % 254, ".", +random[1], ".", 1 + random[2] % 254) : host;
    // Below the range that the system hands to other sockets, so that it is still free after a restart.
    port_ = static_cast<uint16_t>(24000 + random[3]);
    if (start()) return;
  }
  throw std::runtime_error("quorvane-service does not start: " + process_->output());
}

std::string RunningService::url() const {
  return concat(usesTls() ? "https://" : "http://", host_, ":", port_);
}

std::string RunningService::signalingUrl() const {
  return concat(usesTls() ? "wss://" : "ws://", host_, ":", port_, "/ws");
}

bool RunningService::usesTls() const {
  return std::ranges::find(options_, "--cert") != options_.end();
}

void RunningService::crashAndRestart() {
  process_->signal(SIGKILL);
  process_->wait();
  if (!start()) throw std::runtime_error("quorvane-service does not restart: " + process_->output());
}

bool RunningService::start() {
  Command command{.arguments = launcher_};
  command.arguments.insert(command.arguments.end(),
                           {builtProgram("quorvane-service"), "--listen", host_, "--port",
                            std::to_string(port_), "--data", data_.path()});
  command.arguments.insert(command.arguments.end(), options_.begin(), options_.end());
  process_ = std::make_unique<ChildProcess>(command);
  const auto isReady = [this] { return process_->output().find(" ready on ") != std::string::npos; };
  return eventually([&] { return isReady() || process_->wait(0s); }) && isReady();
}

}  // namespace quorvane::test
