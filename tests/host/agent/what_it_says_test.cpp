#include "agent_fixture.h"
#include "platform/web_socket.h"

namespace quorvane::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(AgentUsage, HelpAloneNamesEveryOptionAndStartsNothing) {
  ChildProcess help({.arguments = {builtProgram("quorvane-host-mac"), "--help"}});
  ASSERT_EQ(help.wait(), 0);
  for (const char* option : {"--port", "--id", "--password", "--signal", "--auth-token", "--stun",
                             "--parent-pid", "--name", "--stdin-secrets", "--help"}) {
    EXPECT_THAT(help.output(), HasSubstr(option));
  }
  EXPECT_THAT(help.output(), Not(HasSubstr("Listening UDP port")));
}

using AgentOutput = AgentFixture;

TEST_F(AgentOutput, NamesWhatThisComputerRuns) {
  startAgent();
  ASSERT_TRUE(stream());
  ASSERT_TRUE(logs("[Pipeline] Ready | X11 SHM + x264 H.264 640x360@30Hz display=0 virtual=NO audio="));
  const std::string output = agent_->process().output();
  EXPECT_THAT(output, HasSubstr("Quorvane Linux Host v"));
  EXPECT_THAT(output, HasSubstr("(platform=linux)"));
  for (const char* other : {"macOS", "ScreenCaptureKit", "VideoToolbox", "CGVirtualDisplay", "CryptoKit",
                            "NWPathMonitor", "系统设置"}) {
    EXPECT_THAT(output, Not(HasSubstr(other)));
  }
}

TEST_F(AgentOutput, RefusesEveryFileRequestAtOnce) {
  startAgent();
  ASSERT_TRUE(eventually([&] { return service_.isOnline(account_, RunningAgent::kDeviceId); }));
  platform::WebSocket asker;
  ASSERT_TRUE(asker.connect(service_.signalingUrl(), 5s));
  int id = 0;
  for (const char* op : {"roots", "list", "mkdir", "read_chunk", "write_chunk"}) {
    const std::string requestId = "lft_" + std::to_string(++id);
    ASSERT_TRUE(asker.send(nlohmann::json{
        {"type", "file_req"},
        {"auth_token", account_},
        {"device_id", RunningAgent::kDeviceId},
        {"req_id", requestId},
        {"op", op},
        {"path", "/"}}.dump()));
    const auto received = asker.receive(2s);
    ASSERT_EQ(received.status, platform::WebSocket::Received::Status::kMessage) << op;
    EXPECT_EQ(
        nlohmann::json::parse(received.text),
        nlohmann::json(
            {{"type", "file_resp"}, {"req_id", requestId}, {"ok", false}, {"error", "远程电脑不共享文件"}}))
        << op;
  }
}

}  // namespace
}  // namespace quorvane::test
