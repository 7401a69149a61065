#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include "support/desktop/desktop.h"

namespace quorvane::platform {
namespace {

TEST(Clipboard, OtherProgramsPasteTheLatestText) {
  const test::Desktop desktop;
  const auto clipboard = openClipboard();
  for (const std::string& text : {std::string("你好 😀\nsecond line"), std::string(256 * 1024, 'x')}) {
    clipboard->setText("overtaken");
    clipboard->setText(text);
    EXPECT_TRUE(test::eventually([&] { return desktop.clipboardText() == text; }));
  }
}

}  // namespace
}  // namespace quorvane::platform
