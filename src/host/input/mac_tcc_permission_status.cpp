#include "host/input/mac_tcc_permission_status.h"

#include <nlohmann/json.hpp>

namespace quorvane::host {
namespace {

const char* guidanceFor(const MacTccPermissionStatus& status) {
  if (status.screenRecordingGranted) {
    if (status.accessibilityGranted) return "";
    return "请在「系统设置 -> 隐私与安全性 -> 辅助功能」中勾选 Quorvane 以启用键鼠远控";
  }
  if (status.accessibilityGranted) {
    return "请在「系统设置 -> 隐私与安全性 -> 录屏与系统录音」中勾选 Quorvane，完成后重启被控端";
  }
  return "请在「系统设置 -> 隐私与安全性」中同时勾选「录屏与系统录音」与「辅助功能」，完成后重启被控端";
}

}  // namespace

Bytes MacTccPermissionStatus::toStatusJsonData() const {
  auto missing = nlohmann::json::array();
  if (!screenRecordingGranted) missing.push_back("screen_recording");
  if (!accessibilityGranted) missing.push_back("accessibility");
  const nlohmann::json document = {
      {"type", "tcc_permissions"},
      {"platform", "macos"},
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
