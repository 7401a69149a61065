#include <gmock/gmock.h>

#include <latch>

#include "base/text.h"
#include "platform/http_client.h"
#include "platform/web_socket.h"
#include "support/eventually.h"
#include "support/temp_folder.h"
#include "support/web/scripted_web_server.h"

namespace quorvane::platform {
namespace {

using test::kPatience;
using Status = WebSocket::Received::Status;

test::WebScript echo(std::string certifiedName = "") {
  return {.onRequest = [](const test::WebRequest& request) -> test::WebReply {
            const auto note = request.headers.find("X-Note");
            return {418, concat(request.method, ' ', request.target, ' ',
                                note != request.headers.end() ? note->second : "-", ' ', request.body)};
          },
          .onSocket =
              [](const test::WebPeer& peer) {
                for (auto text = peer.read(); text && *text != "bye"; text = peer.read()) peer.write(*text);
              },
          .certifiedName = std::move(certifiedName)};
}

TEST(HttpClient, SendsAWholeRequestAndGivesAnyStatus) {
  const test::ScriptedWebServer server(echo());
  const HttpResponse reply = httpRequest({.method = "PUT",
                                          .url = server.url("http") + "/a?b=c",
                                          .headers = {{"X-Note", "hi"}},
                                          .body = "text",
                                          .timeout = kPatience});
  EXPECT_EQ(reply.status, 418) << reply.error;
  EXPECT_EQ(reply.body, "PUT /a?b=c hi text");
}

TEST(HttpClient, GivesUpOnASilentServerAtTheDeadlineOrWhenStopped) {
  std::latch testIsOver(1);
  std::stop_source stop;
  const test::ScriptedWebServer server({.onRequest = [&](const test::WebRequest& request) {
    if (request.target == "/stop") stop.request_stop();
    testIsOver.wait();
    return test::WebReply();
  }});
  EXPECT_THAT(httpRequest({.url = server.url("http"), .timeout = 50ms}).error,
              testing::HasSubstr("timed out"));
  EXPECT_EQ(httpRequest({.url = server.url("http") + "/stop", .timeout = 1h}, stop.get_token()).status, 0);
  testIsOver.count_down();
}

TEST(WebSocket, KeepsMessagesInOrderAcrossTimeoutsUntilTheServerLeaves) {
  const test::ScriptedWebServer server(echo());
  WebSocket socket;
  EXPECT_FALSE(socket.send("too early"));
  ASSERT_TRUE(socket.connect(server.url("ws"), kPatience)) << socket.error();
  EXPECT_EQ(socket.receive(5ms).status, Status::kTimedOut);

  const std::string large(1'000'000, 'x');
  EXPECT_TRUE(socket.send(large));
  std::jthread([&] { socket.send("from another thread"); }).join();
  EXPECT_TRUE(socket.receive(kPatience).text == large);
  EXPECT_EQ(socket.receive(kPatience).text, "from another thread");

  socket.send("bye");
  EXPECT_EQ(socket.receive(kPatience).status, Status::kClosed);
  EXPECT_NE(socket.error(), "");
  EXPECT_FALSE(socket.send("too late"));
}

TEST(WebSocket, CancellingEndsPresentAndLaterCalls) {
  const test::ScriptedWebServer server(echo());
  WebSocket waiting;
  ASSERT_TRUE(waiting.connect(server.url("ws"), kPatience));
  const std::jthread canceller([&] { waiting.cancel(); });
  EXPECT_EQ(waiting.receive(1h).status, Status::kClosed);

  WebSocket unused;
  unused.cancel();
  EXPECT_FALSE(unused.connect(server.url("ws"), 1h));
}

TEST(WebClients, TalkTlsOnlyToATrustedCertificateForTheRightName) {
  const struct {
    const char* certifiedName;
    const char* host;
    bool trusted;
    bool accepted;
  } cases[] = {{"DNS:localhost", "localhost", true, true},
               {"IP:127.0.0.1", "127.0.0.1", true, true},
               {"DNS:localhost", "localhost", false, false},
               {"DNS:other.test", "localhost", true, false},
               {"IP:127.0.0.2", "127.0.0.1", true, false}};
  const test::TempFolder folder;
  const auto caFile = folder.path() / "ca.pem";
  for (const auto& [certifiedName, host, trusted, accepted] : cases) {
    SCOPED_TRACE(concat(certifiedName, " trusted=", trusted));
    setenv("QUORVANE_CA_FILE", trusted ? caFile.c_str() : "", 1);
    const test::ScriptedWebServer server(echo(certifiedName));
    test::writeFile(caFile, server.certificatePem());

    const HttpResponse reply = httpRequest({.url = server.url("https", host), .timeout = kPatience});
    EXPECT_EQ(reply.status, accepted ? 418 : 0) << reply.error;
    WebSocket socket;
    EXPECT_EQ(socket.connect(server.url("wss", host), kPatience), accepted) << socket.error();
    socket.send("hello");
    EXPECT_EQ(socket.receive(kPatience).text, accepted ? "hello" : "");
  }
  unsetenv("QUORVANE_CA_FILE");
}

TEST(WebClients, SendNothingUnencryptedBeyondThisComputer) {
  const test::ScriptedWebServer server(echo());
  for (const char* host : {"127.0.0.1", "localhost"}) {
    EXPECT_EQ(httpRequest({.url = server.url("http", host), .timeout = kPatience}).status, 418) << host;
    WebSocket socket;
    EXPECT_TRUE(socket.connect(server.url("ws", host), kPatience)) << socket.error();
  }
  // An address that nothing answers from: a refusal must come at once, before any attempt.
  for (const char* address : {"192.0.2.1", "[2001:db8::1]", "example.com"}) {
    const HttpResponse reply =
        httpRequest({.url = concat("http://", address, "/api/auth/login"), .timeout = 5s});
    EXPECT_THAT(reply.error, testing::HasSubstr("unencrypted")) << address;
    WebSocket socket;
    EXPECT_FALSE(socket.connect(concat("ws://", address, "/ws"), 5s));
    EXPECT_THAT(socket.error(), testing::HasSubstr("unencrypted")) << address;
  }
}

}  // namespace
}  // namespace quorvane::platform
