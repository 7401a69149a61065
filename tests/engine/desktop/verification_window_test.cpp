// The verification window in a process of its own, on an X server of the test's own, with a page
// from a loopback server.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/desktop/desktop.h"
#include "support/web/scripted_web_server.h"

namespace quorvane::test {
namespace {

// Posts what must be ignored first, then the token.
constexpr const char* kPostingPage = R"(<!DOCTYPE html>
<html><body><p>checking</p><script>
var handler = window.webkit.messageHandlers.turnstile;
handler.postMessage("");
handler.postMessage(42);
setTimeout(function () { handler.postMessage("tok-123"); }, 300);
</script></body></html>)";

constexpr const char* kSilentPage = "<!DOCTYPE html><html><body><p>waiting</p></body></html>";

std::string runProbe(const std::string& page, const std::vector<std::string>& extra) {
  Desktop desktop;
  std::atomic<int> served = 0;
  ScriptedWebServer server({.onRequest = [&](const WebRequest& request) {
    if (request.target != "/check") return WebReply{.status = 404};
    ++served;
    return WebReply{.body = page};
  }});
  std::vector<std::string> arguments = {builtProgram("quorvane-verification-probe"),
                                        server.url("http") + "/check"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  ChildProcess probe({.arguments = arguments,
                      .environment = {{"QT_QPA_PLATFORM", "xcb"}, {"QTWEBENGINE_DISABLE_SANDBOX", "1"}}});
  EXPECT_EQ(probe.wait(), 0);
  EXPECT_GE(served.load(), 1);
  return probe.output();
}

TEST(VerificationWindow, AnswersTheTokenThatThePagePostsOnce) {
  const std::string output = runProbe(kPostingPage, {});
  EXPECT_NE(output.find("ANSWER tok-123\n"), std::string::npos) << output;
  EXPECT_NE(output.find("ANSWERS 1\n"), std::string::npos) << output;
}

TEST(VerificationWindow, AnswersNothingWhenTheUserClosesIt) {
  const std::string output = runProbe(kSilentPage, {"close"});
  EXPECT_NE(output.find("ANSWER null\n"), std::string::npos) << output;
  EXPECT_NE(output.find("ANSWERS 1\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace quorvane::test
