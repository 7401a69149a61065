#pragma once

#include <filesystem>

#include "service/accounts/accounts.h"
#include "service/accounts/assist_links.h"
#include "service/accounts/devices.h"
#include "service/accounts/log_uploads.h"
#include "service/accounts/mesh_rooms.h"
#include "service/api/announcements.h"
#include "service/captcha/captchas.h"
#include "service/signaling/signaling.h"

namespace quorvane::service {

/// All the state and rules of the account service, wired together. Used from one thread.
struct Service {
  /// Creates `dataFolder` when it is missing.
  Service(const std::filesystem::path& dataFolder, RelayDesk relay);

  Database database;
  Accounts accounts{database};
  Devices devices{database};
  AssistLinks assistLinks{database};
  MeshRooms meshRooms{database};
  LogUploads logUploads{database};
  Captchas captchas;
  Announcements announcements;
  Signaling signaling;
};

}  // namespace quorvane::service
