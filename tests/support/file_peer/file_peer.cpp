#include "support/file_peer/file_peer.h"

#include "platform/web_socket.h"

namespace quorvane::test {
namespace {

using nlohmann::json;
using Status = platform::WebSocket::Received::Status;

constexpr Micros kConnectLimit = 5s;
constexpr Micros kReceivePoll = 50ms;
constexpr Micros kRetryPause = 50ms;

}  // namespace

FilePeer::FilePeer(const RunningService& service, Options options)
    : service_(service),
      options_(std::move(options)),
      thread_([this](const std::stop_token& stop) { serve(stop); }) {
  if (!eventually([&] { return service_.isOnline(options_.authToken, options_.deviceId); })) {
    throw std::runtime_error("the file peer never came online");
  }
}

FilePeer::~FilePeer() = default;

void FilePeer::answerInReverse(int count) {
  const std::lock_guard lock(mutex_);
  toHold_ = count;
}

void FilePeer::stayQuiet(bool quiet) {
  const std::lock_guard lock(mutex_);
  quiet_ = quiet;
}

std::vector<json> FilePeer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void FilePeer::serve(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    serveOnce(stop);
    std::this_thread::sleep_for(kRetryPause);
  }
}

void FilePeer::serveOnce(const std::stop_token& stop) {
  platform::WebSocket socket;
  const std::stop_callback onStop(stop, [&] { socket.cancel(); });
  if (!socket.connect(service_.signalingUrl(), kConnectLimit)) return;
  socket.send(json{
      {"type", "register"},
      {"auth_token", options_.authToken},
      {"device_id", options_.deviceId},
      {"password", options_.password},
      {"device_name", "file peer"},
      {"platform", "test"},
      {"pub_key",
       ""}}.dump());
  const auto send = [&](std::string text) { socket.send(std::move(text)); };
  while (!stop.stop_requested()) {
    const auto received = socket.receive(kReceivePoll);
    if (received.status == Status::kClosed) return;
    if (received.status == Status::kTimedOut) continue;
    const json message = json::parse(received.text, nullptr, false);
    if (message.is_object() && message.value("type", "") == "file_req") take(message, send);
  }
}

void FilePeer::take(const json& request, const std::function<void(std::string)>& send) {
  const std::string reply = answerFileRequest(options_.folder, request).dump();
  std::vector<std::string> toSend;
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (quiet_) return;
    if (toHold_ == 0) {
      toSend.push_back(reply);
    } else {
      held_.push_back(reply);
      if (static_cast<int>(held_.size()) == toHold_) {
        toSend.assign(held_.rbegin(), held_.rend());
        held_.clear();
        toHold_ = 0;
      }
    }
  }
  for (std::string& text : toSend) send(std::move(text));
}

}  // namespace quorvane::test
