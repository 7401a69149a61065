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
  EXPECT_EQ(documentOf({true, true}), json::parse(R"({"type": "tcc_permissions", "platform": "linux",
      "screen_recording": true, "accessibility": true, "missing": [], "missing_flags": 0,
      "requires_restart": false, "guidance": ""})"));

  const struct {
    MacTccPermissionStatus status;
    std::vector<std::string> missing;
    int flags;
    bool restart;
    std::vector<const char*> hints;
  } cases[] = {
      {{true, false}, {"accessibility"}, 2, false, {"XTEST"}},
      {{false, true}, {"screen_recording"}, 5, true, {"DISPLAY", "重启"}},
      {{false, false}, {"screen_recording", "accessibility"}, 7, true, {"DISPLAY", "XTEST", "重启"}},
  };
  for (const auto& expected : cases) {
    const json document = documentOf(expected.status);
    EXPECT_EQ(document["missing"], json(expected.missing));
    EXPECT_EQ(document["missing_flags"], expected.flags);
    EXPECT_EQ(document["requires_restart"], expected.restart);
    const std::string guidance = document["guidance"].get<std::string>();
    for (const char* hint : expected.hints) EXPECT_THAT(guidance, testing::HasSubstr(hint));
    // This computer has an X server to check, not another system's settings.
    EXPECT_THAT(guidance, testing::Not(testing::HasSubstr("系统设置")));
  }
}

}  // namespace
}  // namespace quorvane::host
