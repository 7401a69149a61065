#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/log.h"
#include "transport/receive/packet_sender.h"

namespace quorvane::transport {

/// Sends one file from a thread of its own, which starts at once. Acknowledgements are not read: fixed
/// pauses leave the video its share of the path. Destroying it stops the thread and waits for it.
class FileUpload {
 public:
  struct Plan {
    uint32_t transferId = 0;
    std::filesystem::path file;
    uint64_t fallbackSize = 0;  ///< For a file whose size cannot be read.
    size_t lanes = 1;
  };

  /// The lanes that a transfer may use while the video runs.
  static constexpr size_t kLanesBesideVideo = 2;

  FileUpload(Plan plan, PacketSender& sender, const std::atomic<bool>& videoPaused, LogSink log);

  void cancel() { thread_.request_stop(); }
  [[nodiscard]] bool hasEnded() const { return ended_; }

 private:
  void run(const std::stop_token& stop);

  Plan plan_;
  PacketSender& sender_;
  const std::atomic<bool>& videoPaused_;
  LogSink log_;
  std::atomic<bool> ended_ = false;
  std::jthread thread_;
};

}  // namespace quorvane::transport
