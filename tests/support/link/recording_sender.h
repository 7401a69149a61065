#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "transport/receive/packet_sender.h"

namespace quorvane::test {

/// Keeps what the viewer would have sent to the host. Any thread.
class RecordingSender final : public transport::PacketSender {
 public:
  void sendControlPacket(wire::PacketType type, ByteView payload) override {
    const std::lock_guard lock(mutex_);
    sent_[type].push_back(toBytes(payload));
  }

  [[nodiscard]] size_t count(wire::PacketType type) {
    const std::lock_guard lock(mutex_);
    return sent_[type].size();
  }

  /// The payloads of that type since the last time they were taken.
  std::vector<Bytes> take(wire::PacketType type) {
    const std::lock_guard lock(mutex_);
    return std::exchange(sent_[type], {});
  }

 private:
  std::mutex mutex_;
  std::map<wire::PacketType, std::vector<Bytes>> sent_;
};

}  // namespace quorvane::test
