#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/service/running_service.h"

namespace quorvane::test {

/// A remote computer as the account service sees it: it registers under a device code and answers the
/// file requests that the service relays to it, within one folder that stands for its whole disk.
/// Paths are given with "/" or "\" between names; the folder is "/". It keeps registered until it goes,
/// also across restarts of the service. Any thread may call it.
class FilePeer {
 public:
  struct Options {
    std::string authToken;  ///< Of the account that owns the device.
    std::string deviceId;
    std::string password;
    std::filesystem::path folder;
  };

  /// Returns once the service lists the device as online.
  FilePeer(const RunningService& service, Options options);
  ~FilePeer();

  /// The next `count` requests are answered together, once the last of them arrived, newest first.
  void answerInReverse(int count);
  /// While on, replies wait; when switched off, those that waited go out in order.
  void holdReplies(bool hold);
  /// Reads end at this offset, as if the file were that long, while its size stays the true one.
  void endReadsAt(int64_t offset);

  /// Every request as it arrived, oldest first.
  [[nodiscard]] std::vector<nlohmann::json> requests() const;

 private:
  void serve(const std::stop_token& stop);
  void serveOnce(const std::stop_token& stop);
  void take(const nlohmann::json& request, const std::function<void(std::string)>& send);

  const RunningService& service_;
  Options options_;
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> requests_;
  std::vector<std::string> held_;
  int toHold_ = 0;
  bool holding_ = false;
  std::vector<std::string> parked_;
  std::function<void(std::string)> send_;
  int64_t readsEndAt_ = -1;
  std::jthread thread_;
};

/// What the peer does with one request: the reply's fields, or a failure's text. `folder` is its disk.
[[nodiscard]] nlohmann::json answerFileRequest(const std::filesystem::path& folder,
                                               const nlohmann::json& request);

}  // namespace quorvane::test
