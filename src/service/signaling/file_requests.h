#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

#include "service/common/wall_time.h"
#include "service/signaling/peer.h"

namespace quorvane::service {

/// Carries admitted file requests to a device, and each answer back to the one who asked. Askers choose
/// their ids freely, so the device is given ours. Used from one thread.
class FileRequests {
 public:
  /// The "file_resp" that tells an asker why the request `id` failed.
  [[nodiscard]] static std::string failure(const std::string& id, const std::string& text);

  void forward(Peer& asker, Peer& device, const nlohmann::json& request, WallTime now);
  void answer(const Peer& device, const nlohmann::json& response);
  /// Drops what `peer` asked, and fails what it was asked.
  void forget(const Peer& peer);
  void expire(WallTime now);

 private:
  struct Pending {
    Peer* asker;
    const Peer* device;
    std::string askersId;
    WallTime deadline;
  };

  std::map<std::string, Pending> pending_;
  uint64_t lastId_ = 0;
};

}  // namespace quorvane::service
