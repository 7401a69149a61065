#include "host/session/receive_loop.h"

#include <thread>

#include "host/session/packet_dispatcher.h"

namespace quorvane::host {
namespace {

constexpr Micros kLongestWait = 100ms;

bool isStunBindingSuccess(ByteView datagram) {
  constexpr size_t kHeaderSize = 20;
  constexpr uint16_t kBindingSuccess = 0x0101;
  constexpr uint32_t kMagicCookie = 0x2112A442;
  return datagram.size() >= kHeaderSize && ByteReader(datagram).u16() == kBindingSuccess &&
         ByteReader(datagram.subspan(4)).u32() == kMagicCookie;
}

}  // namespace

void ReceiveLoop::run(PacketDispatcher& dispatcher, const std::function<void(ByteView)>& onStunResponse) {
  wire::DatagramBuffer buffer;
  while (!stopping_) {
    runPostedTasks();
    const Instant before = now();
    dispatcher.onTimer(before);

    const Instant wakeAt = std::clamp(dispatcher.nextPunch(), before, before + kLongestWait);
    const auto datagram = socket_.receive(buffer, wakeAt - before);
    if (!datagram) continue;
    if (!isStunBindingSuccess(datagram->bytes)) {
      dispatcher.handlePacket(datagram->bytes, datagram->from, now());
    } else if (onStunResponse) {
      onStunResponse(datagram->bytes);
    }
  }
}

void ReceiveLoop::stop() {
  stopping_ = true;
  socket_.wake();
}

void ReceiveLoop::post(Task task) {
  {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  socket_.wake();
}

void ReceiveLoop::runPostedTasks() {
  std::vector<Task> tasks;
  {
    const std::lock_guard lock(mutex_);
    tasks.swap(posted_);
  }
  for (const Task& task : tasks) task();
}

void ReceiveLoop::sendRaw(ByteView datagram, const platform::SocketAddress& to) {
  socket_.sendPatiently(datagram, to);
}

void ReceiveLoop::sleepFor(Micros duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace quorvane::host
