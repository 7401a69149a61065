#include "host/input/mac_tcc_permission_status.h"

#include <nlohmann/json.hpp>

#include "base/build_defaults.h"

namespace quorvane::host {
namespace {

const char* guidanceFor(const MacTccPermissionStatus& status) {
  if (status.screenRecordingGranted) {
    if (status.accessibilityGranted) return "";
    return "请确认 X 服务器提供 XTEST 与 RANDR 扩展，以启用键鼠远控";
  }
  if (status.accessibilityGranted) {
    return "请确认 X 服务器正在运行且 DISPLAY 与 XAUTHORITY 可用，完成后重启被控端";
  }
  return "请确认 X 服务器正在运行、DISPLAY 与 XAUTHORITY 可用且提供 XTEST 与 RANDR 扩展，完成后重启被控端";
}

}  // namespace

Bytes MacTccPermissionStatus::toStatusJsonData() const {
  auto missing = nlohmann::json::array();
  if (!screenRecordingGranted) missing.push_back("screen_recording");
  if (!accessibilityGranted) missing.push_back("accessibility");
  const nlohmann::json document = {
      {"type", "tcc_permissions"},
      {"platform", kAppPlatform},
      {"screen_recording", screenRecordingGranted},
      {"accessibility", accessibilityGranted},
      {"missing", missing},
      {"missing_flags", missingFlags()},
      {"requires_restart", !screenRecordingGranted},
      {"guidance", guidanceFor(*this)},
  };
  return toBytes(asBytes(document.dump()));
}

}  // namespace quorvane::host
