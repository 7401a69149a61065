#include "host/input/mac_tcc_permission_status.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace quorvane::host {
namespace {

using nlohmann::json;

json documentOf(MacTccPermissionStatus status) {
  return json::parse(status.toStatusJsonData());
}

TEST(PermissionStatus, NamesWhatIsMissing) {
  EXPECT_EQ(documentOf({true, true}), json::parse(R"({"type": "tcc_permissions", "platform": "macos",
      "screen_recording": true, "accessibility": true, "missing": [], "missing_flags": 0,
      "requires_restart": false, "guidance": ""})"));

  const struct {
    MacTccPermissionStatus status;
    std::vector<std::string> missing;
    int flags;
    bool restart;
    const char* hint;
  } cases[] = {
      {{true, false}, {"accessibility"}, 2, false, "-> 辅助功能"},
      {{false, true}, {"screen_recording"}, 5, true, "-> 录屏与系统录音"},
      {{false, false}, {"screen_recording", "accessibility"}, 7, true, "同时勾选"},
  };
  for (const auto& expected : cases) {
    const json document = documentOf(expected.status);
    EXPECT_EQ(document["missing"], json(expected.missing));
    EXPECT_EQ(document["missing_flags"], expected.flags);
    EXPECT_EQ(document["requires_restart"], expected.restart);
    EXPECT_THAT(document["guidance"].get<std::string>(), testing::HasSubstr(expected.hint));
  }
}

}  // namespace
}  // namespace quorvane::host
