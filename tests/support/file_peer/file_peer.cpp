#include "support/file_peer/file_peer.h"

#include "base/text.h"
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

void FilePeer::holdReplies(bool hold) {
  std::vector<std::string> parked;
  std::function<void(std::string)> send;
  {
    const std::lock_guard lock(mutex_);
    holding_ = hold;
    if (!hold) parked = std::exchange(parked_, {});
    send = send_;
  }
  for (std::string& text : parked) {
    if (send) send(std::move(text));
  }
}

void FilePeer::endReadsAt(int64_t offset) {
  const std::lock_guard lock(mutex_);
  readsEndAt_ = offset;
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
  const auto send = [&socket](std::string text) { socket.send(std::move(text)); };
  {
    const std::lock_guard lock(mutex_);
    send_ = send;
  }
  while (!stop.stop_requested()) {
    const auto received = socket.receive(kReceivePoll);
    if (received.status == Status::kClosed) break;
    if (received.status == Status::kTimedOut) continue;
    const json message = json::parse(received.text, nullptr, false);
    if (message.is_object() && message.value("type", "") == "file_req") take(message, send);
  }
  const std::lock_guard lock(mutex_);
  send_ = nullptr;
}

void FilePeer::take(const json& request, const std::function<void(std::string)>& send) {
  json answer = answerFileRequest(options_.folder, request);
  std::vector<std::string> toSend;
  {
    const std::lock_guard lock(mutex_);
    if (readsEndAt_ >= 0 && request.value("op", "") == "read_chunk" && answer.value("ok", false)) {
      const int64_t offset = request.value("offset", int64_t{0});
      auto data = fromBase64(answer.value("data_b64", "")).value_or(Bytes{});
      data.resize(static_cast<size_t>(std::clamp<int64_t>(readsEndAt_ - offset, 0, std::ssize(data))));
      answer["data_b64"] = toBase64(data);
      answer["eof"] = offset + std::ssize(data) >= readsEndAt_;
    }
    const std::string reply = answer.dump();
    requests_.push_back(request);
    if (holding_) {
      parked_.push_back(reply);
      return;
    }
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
