#include <gmock/gmock.h>

#include <csignal>

#include "base/text.h"
#include "clients.h"
#include "platform/http_client.h"
#include "wire/stun.h"

namespace quorvane::test {
namespace {

using testing::HasSubstr;
using Program = ServiceWithHost;

std::string postOf(const std::string& body) {
  return concat("POST /captcha/check HTTP/1.1\r\nContent-Length: ", body.size(), "\r\n\r\n", body);
}

TEST_F(Program, KeepsItsRecordsThroughACrashAndNoSecretInTheClear) {
  service.call("POST", "/api/mesh/networks", owner, {{"name", "家"}});
  const std::string link = createLink(owner).body.at("token");
  std::string everythingWritten = service.process().output();
  service.crashAndRestart();

  const json device = service.call("GET", "/api/devices", owner).body.at("devices").at(0);
  EXPECT_EQ(device.at("device_name"), "书房");
  EXPECT_EQ(device.at("lan_ip"), "192.168.1.5");
  EXPECT_EQ(device.at("online"), false);
  EXPECT_EQ(service.call("GET", "/api/mesh/networks", owner).body.at("networks").at(0).at("name"), "家");
  // An offline host does not use the link up.
  EXPECT_EQ(pair({{"assist_token", link}}).at("type"), "pair_error");
  EXPECT_EQ(service.call("GET", "/api/v1/assist-links/" + link + "/meta").body.at("valid"), true);

  for (const auto& file : std::filesystem::directory_iterator(service.dataFolder())) {
    everythingWritten += readFile(file);
  }
  EXPECT_NE(everythingWritten.find("scrypt$"), std::string::npos);
  for (const std::string& secret : {owner, link, std::string(RunningService::kPassword)}) {
    EXPECT_EQ(everythingWritten.find(secret), std::string::npos);
  }
}

TEST_F(Program, SurvivesMalformedInputAndEndsCleanlyOnSigterm) {
  const std::string deep =
      concat(R"({"type":"pair","candidates":)", std::string(100'000, '['), std::string(100'000, ']'), "}");
  const std::pair<std::string, const char*> requests[] = {
      {"\x16\x03\x01 no HTTP\r\n\r\n", "400"},
      {"GET / HTTP/1.1\r\nX: " + std::string(20'000, 'x') + "\r\n\r\n", "400"},
      {"POST /captcha/get HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n", "413"},
      {"GET /\xFF\xFE HTTP/1.1\r\n\r\n", "404"},
      {"GET /ws HTTP/1.1\r\n\r\n", "404"},
      {postOf("{\"token\":"), "400"},
      {postOf("[]"), "400"},
      {postOf(deep), "400"},
  };
  for (const auto& [request, status] : requests) {
    const std::string reply = rawExchange(service, request);
    ASSERT_THAT(reply, testing::StartsWith(concat("HTTP/1.1 ", status))) << request.substr(0, 60);
    EXPECT_TRUE(explainsInChinese(json::parse(reply.substr(reply.find("\r\n\r\n"))))) << reply;
  }

  SignalingClient client(service);
  for (const std::string& text : {std::string("{"), std::string(R"({"type":7})"), deep}) {
    client.sendText(text);
    EXPECT_TRUE(explainsInChinese(client.receive()));
  }
  client.sendText(std::string(2 << 20, ' '));
  EXPECT_TRUE(client.getsClosed());

  const json reply =
      pair({{"auth_token", owner}, {"candidates", {1, nullptr, {{"ip", 3}}}}, {"port_step", "x"}});
  EXPECT_EQ(host.receive().at("candidates"), json::array());
  for (const uint16_t port : {wire::kStunPort, reply.at("relay_port").get<uint16_t>()}) {
    for (const size_t size : {0, 1, 10, 19, 20, 9000}) DatagramClient(service, port).send(Bytes(size, 0xFF));
  }
  for (const uint16_t port : {wire::kStunPort, wire::kStunAlternatePort}) {
    const DatagramClient prober(service, port);
    const wire::StunRequest request = wire::buildStunRequest();
    prober.send(request.bytes);
    EXPECT_EQ(wire::parseStunResponse(asBytes(prober.receive()), request.txId).value().port,
              prober.localPort());
  }

  service.process().signal(SIGTERM);
  EXPECT_EQ(service.process().wait(), 0);
  EXPECT_EQ(split(service.process().output(), '\n').size(), 1) << service.process().output();
}

TEST(Stun, AnswersAnIndependentClient) {
  const RunningService service;
  ChildProcess client({.arguments = {"turnutils_stunclient", service.host()}});
  EXPECT_EQ(client.wait(), 0);
  EXPECT_THAT(client.output(), HasSubstr("reflexive addr: 127."));
}

/// A Binding request with `attributes` after its header, whose length field says `length`.
Bytes bindingRequest(const wire::StunRequest& request, ByteView attributes, size_t length) {
  Bytes datagram = toBytes(request.bytes);
  datagram[2] = static_cast<uint8_t>(length >> 8);
  datagram[3] = static_cast<uint8_t>(length);
  datagram.insert(datagram.end(), attributes.begin(), attributes.end());
  return datagram;
}

TEST(Stun, AnswersWellFormedBindingRequestsOnly) {
  const RunningService service;
  const DatagramClient prober(service, wire::kStunPort);
  // SOFTWARE "qv", padded to four bytes.
  const Bytes software = {0x80, 0x22, 0x00, 0x02, 'q', 'v', 0, 0};
  const std::tuple<const char*, ByteView, size_t> refused[] = {
      {"trailing bytes", software, 0},
      {"a length beyond the datagram", software, 12},
      {"a length short of the attributes", software, 4},
      {"a length that is no multiple of four", ByteView(software).first(6), 6},
      {"an attribute longer than the message", ByteView(software).first(4), 4},
  };
  for (const auto& [name, attributes, length] : refused) {
    prober.send(bindingRequest(wire::buildStunRequest(), attributes, length));
    EXPECT_EQ(prober.receive(200ms), "") << name;
  }
  Bytes noCookie = toBytes(wire::buildStunRequest().bytes);
  noCookie[4] ^= 0xFF;
  prober.send(noCookie);
  EXPECT_EQ(prober.receive(200ms), "");

  for (const size_t length : {size_t{0}, software.size()}) {
    const wire::StunRequest request = wire::buildStunRequest();
    prober.send(bindingRequest(request, ByteView(software).first(length), length));
    EXPECT_EQ(wire::parseStunResponse(asBytes(prober.receive()), request.txId).value().port,
              prober.localPort());
  }
}

TEST(Ipv6, ItsLoopbackIsServedWithoutTls) {
  const TempFolder data;
  ChildProcess service({.arguments = {builtProgram("quorvane-service"), "--listen", "::1", "--port", "0",
                                      "--data", data.path()}});
  ASSERT_TRUE(service.waitForOutput("\n")) << service.output();
  const std::string url(split(service.output(), ' ').at(3));
  EXPECT_EQ(platform::httpRequest({.url = url + "/api/app/version", .timeout = kPatience}).status, 200);

  const platform::UdpSocket prober = platform::UdpSocket::open().value();
  const wire::StunRequest request = wire::buildStunRequest();
  prober.send(request.bytes, platform::SocketAddress::parse("::1", wire::kStunPort).value());
  Bytes buffer(2048);
  const auto answer = prober.receive(buffer, kPatience);
  ASSERT_TRUE(answer);
  const auto mapped = wire::parseStunResponse(answer->bytes, request.txId);
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->ip, "::1");
  EXPECT_TRUE(mapped->v6);
  EXPECT_EQ(mapped->port, prober.localPort());
}

TEST(CommandLine, ExplainsWhatItRefuses) {
  const TempFolder data;
  const RunningService other;
  const std::tuple<std::vector<std::string>, int, const char*> cases[] = {
      {{"--help"}, 0, "Usage:"},
      {{"--listen", "0.0.0.0"}, 2, "only TLS"},
      {{"--listen", "::"}, 2, "only TLS"},
      {{"--listen", "nowhere"}, 2, "not an IP address"},
      {{"--port", "65536"}, 2, "--port"},
      {{"--port"}, 2, "needs a value"},
      {{"--timeout", "0"}, 2, "--timeout"},
      {{"--timeout", "soon"}, 2, "--timeout"},
      {{"--cert", "a.pem"}, 2, "go together"},
      {{"--cert", "a.pem", "--key", "b.pem"}, 1, "cannot use a.pem"},
      {{"--listen", other.host(), "--port", "0"}, 1, "cannot listen on UDP"},
  };
  for (auto [arguments, status, text] : cases) {
    arguments.insert(arguments.begin(), {builtProgram("quorvane-service"), "--data", data.path()});
    ChildProcess program({.arguments = arguments});
    EXPECT_EQ(program.wait(), status) << text;
    EXPECT_THAT(program.output(), HasSubstr(text));
  }
}

TEST(Tls, CarriesTheApiAndTheSignalingSocket) {
  const TempFolder data;
  const std::string host = RunningService().host();
  const std::string certificate = data.path() / "cert.pem";
  const std::string key = data.path() / "key.pem";
  ChildProcess openssl(
      {.arguments = {"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=test",
                     "-addext", "subjectAltName=IP:" + host, "-keyout", key, "-out", certificate}});
  ASSERT_EQ(openssl.wait(), 0) << openssl.output();
  setenv("QUORVANE_CA_FILE", certificate.c_str(), 1);

  ChildProcess service({.arguments = {builtProgram("quorvane-service"), "--listen", host, "--port", "0",
                                      "--data", data.path(), "--cert", certificate, "--key", key}});
  ASSERT_TRUE(service.waitForOutput("\n"));
  const std::string line = service.output();
  const std::string_view url = split(line, ' ').at(3);
  ASSERT_TRUE(url.starts_with("https://")) << line;
  const std::string_view authority = url.substr(url.find("//"));

  EXPECT_EQ(
      platform::httpRequest({.url = concat("https:", authority, "/api/app/version"), .timeout = kPatience})
          .status,
      200);
  EXPECT_EQ(platform::httpRequest({.url = concat("http:", authority, "/api/app/version")}).status, 0);
  platform::WebSocket socket;
  ASSERT_TRUE(socket.connect(concat("wss:", authority, "/ws"), kPatience)) << socket.error();
  socket.send(pairRequest(json::object()).dump());
  EXPECT_THAT(socket.receive(kPatience).text, HasSubstr("pair_error"));
}

}  // namespace
}  // namespace quorvane::test
