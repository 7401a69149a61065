/*
 * Runs a whole client against scripted counterparts on loopback and checks what passes between
 * them. A command goes in through the client and shows up as a datagram in the scripted host's
 * record; a datagram from the host goes the other way and ends in the recorded frames, outputs or
 * stats. Results come with a delay, so a test first waits with becomes(), reports() or
 * eventually(), and then looks at a snapshot from all(). A check for absence proves something only
 * behind such a wait. LAN tests connect straight to the host, paired ones get there through a
 * scripted signaling service.
 */
#include "base/text.h"
#include "support/descriptor_limit.h"
#include "transport/scripted_host.h"
#include "wire/stun.h"
#include "wire/video_records.h"

namespace quorvane::transport {
namespace {

using namespace testing;
using enum wire::PacketType;
using nlohmann::json;
using Packet = ScriptedHost::Packet;

Bytes joined(ByteView head, ByteView body) {
  Bytes bytes = toBytes(head);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

/// The only chunk of a message on a data stream.
Bytes wholeMessage(wire::DataStreamId stream, uint32_t length, ByteView body) {
  // The length is passed in because it need not be the size of the body: for a file chunk it
  // counts the 4 bytes of "file", but not the head that buildFileChunkPayload() puts before them.
  const wire::DataStreamHeader header{stream.id, stream.kind, wire::DataStreamHeader::kLastChunk, 0, length};
  return joined(header.serialize(), body);
}

/// A STUN server on loopback that sees every caller at one public address. Before each true answer
/// it sends one for another transaction, which must be ignored.
class ScriptedStunServer {
 public:
  ScriptedStunServer(Bytes publicIp, uint16_t publicPort) : ip_(std::move(publicIp)), port_(publicPort) {}

  [[nodiscard]] StunServer address() const { return {"127.0.0.1", socket_.localPort()}; }

 private:
  // Each receive waits at most 25 ms, so a stop request is noticed soon even when nobody calls.
  // Datagrams that do not parse as STUN requests get no answer.
  void serve(const std::stop_token& stop) const {
    wire::DatagramBuffer buffer;
    while (!stop.stop_requested()) {
      const auto datagram = socket_.receive(buffer, 25ms);
      const auto txId = datagram ? wire::parseStunRequest(datagram->bytes) : std::nullopt;
      if (!txId) continue;
      // Inverting a whole byte gives an id that cannot equal the caller's. The false answer goes
      // out first, so a client that took the first reply it got would report 198.51.100.7.
      wire::StunTransactionId other = *txId;
      other[0] ^= 0xFF;
      socket_.send(wire::buildStunResponse(other, Bytes{198, 51, 100, 7}, 1), datagram->from);
      socket_.send(wire::buildStunResponse(*txId, ip_, port_), datagram->from);
    }
  }

  const Bytes ip_;
  const uint16_t port_;
  const platform::UdpSocket socket_ = platform::UdpSocket::open().value();
  // Must stay the last member: the thread starts in this initializer and uses the socket and the
  // address at once. On destruction the jthread is stopped and joined before they go.
  std::jthread thread_{[this](const std::stop_token& stop) { serve(stop); }};
};

struct LanSession : Test {
  // Each test needs a live session, so this waits until the direct connection is reported. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    viewer.onMain([&](auto& client) { client.connectLan({"127.0.0.1", host.port()}, {}); });
    ASSERT_TRUE(viewer.reports("statusText", "已直连 127.0.0.1"));
  }

  ScriptedHost host;
  Recording<Bytes> frames;
  // Declared after the host and the frames, so it is destroyed before them: its callback writes
  // into frames for as long as it lives.
  RunningClient viewer{[this](uint8_t, ByteView frame) { frames.add(toBytes(frame)); }};
};

TEST_F(LanSession, CarriesTheUsersCommandsAndSaysGoodbyeTwice) {
  // An input takes 12 bytes: two single bytes, three big-endian 16-bit values and a 32-bit
  // counter. So 1, 2, 3, 4, 5 arrives as 1 2, 0 3, 0 4, 0 5 and the counter 0 0 0 1.
  viewer->sendInput(1, 2, 3, 4, 5);
  // U+1F600 does not fit into 16 bits and becomes the surrogate pair D83D DE00, sent as two events
  // with a counter value each.
  viewer->sendUnicodeText(u"\U0001F600");
  // 70000 exceeds the 16-bit field and must arrive as the largest value, 0xFFFF, not wrapped
  // around to 4464.
  viewer->setDisplayScale(70000);
  viewer->setAudioMuted(true);
  viewer.onMain([](auto& client) {
    // The expected request is serialized from a configuration with nothing but the frame rate set,
    // so the 77 must not show in it.
    client.updateConfig({.fps = 30, .sessionToken = 77});
    client.syncClipboardText("hi");
    client.disconnect();
  });
  const Packet goodbye{ControlCommand, {1, 0, 0, 0, 0, 0, 0, 4}};
  // IsSupersetOf pairs each expected packet with a different received one, so listing the goodbye
  // twice demands two copies. Further packets are allowed, and the order is left open.
  EXPECT_TRUE(host.received.becomes(
      IsSupersetOf<Packet>({{InputEvent, {1, 2, 0, 3, 0, 4, 0, 5, 0, 0, 0, 1}},
                            {InputEvent, {6, 0, 0xD8, 0x3D, 0, 0, 0, 0, 0, 0, 0, 2}},
                            {InputEvent, {6, 0, 0xDE, 0x00, 0, 0, 0, 0, 0, 0, 0, 3}},
                            {ControlCommand, {2, 0, 0xFF, 0xFF, 0, 0, 0, 2}},
                            {ControlCommand, {3, 0, 0, 1, 0, 0, 0, 3}},
                            {ConfigRequest, toBytes(wire::StreamConfigData{.fps = 30}.serialize())},
                            {DataStream, wholeMessage(wire::kClipboardStream, 2, asBytes("hi"))},
                            goodbye,
                            goodbye})));
  EXPECT_FALSE(viewer->isRunning());
}

TEST_F(LanSession, SendsEachReleaseThreeTimesSoThatOneLostLeavesNothingDown) {
  viewer->sendInput(4, 1, 'Q', 0, 0);
  viewer->sendInput(4, 0, 'Q', 0, 0);
  viewer->sendInput(2, 0, 1, 0, 0);
  // The copies of a release are identical down to the counter, which therefore only reaches 3 for
  // three calls although seven packets are expected.
  const Packet keyDown{InputEvent, {4, 1, 0, 'Q', 0, 0, 0, 0, 0, 0, 0, 1}};
  const Packet keyUp{InputEvent, {4, 0, 0, 'Q', 0, 0, 0, 0, 0, 0, 0, 2}};
  const Packet buttonUp{InputEvent, {2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3}};
  EXPECT_TRUE(host.received.becomes(
      AllOf(Contains(keyDown).Times(1), Contains(keyUp).Times(3), Contains(buttonUp).Times(3))));
}

TEST_F(LanSession, DeliversAllThatAHostCanSend) {
  const test::TempFolder folder;
  const auto download = folder.path() / "notes.txt";
  // The transfer has to be registered before the host's chunk arrives, because the chunk carries
  // the id 9 but no path.
  viewer.onMain([&](auto& client) {
    EXPECT_TRUE(client.startP2pFileTransfer({9, "download", download, 4}));
  });

  const Bytes picture = {0, 0, 0, 1, 0x65, 0x88};
  host.send({.type = ConfigAck},
            wire::StreamConfigData{.width = 800, .codec = wire::VideoCodec::H264}.serialize());
  host.send({.type = VideoFragment, .frameId = 1, .fragCount = 1},
            joined(wire::VideoSubHeader{.frameFlags = wire::VideoSubHeader::kKeyframe}.serialize(), picture));
  // The packet of 8 bytes must make no sound; only the one of 9 appears in the outputs below.
  host.send({.type = AudioFrame}, Bytes(8));
  host.send({.type = AudioFrame}, Bytes(9));
  host.send({.type = CursorUpdate}, Bytes{0, 0, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
  host.send({.type = GamepadRumble}, Bytes{0, 200, 0, 0, 50, 0});
  host.send({.type = DataStream}, wholeMessage(wire::kClipboardStream, 6, asBytes("copied")));
  host.send({.type = DataStream},
            wholeMessage(wire::kFirstFileStream, 4, wire::buildFileChunkPayload(9, 0, asBytes("file"))));

  // The callback gets the bare picture, without the sub-header that preceded it in the fragment.
  EXPECT_TRUE(frames.becomes(ElementsAre(picture)));
  EXPECT_TRUE(viewer.outputs.becomes(ElementsAre("sound 9", "cursor 42", "rumble 200", "clipboard copied")));
  EXPECT_TRUE(test::eventually([&] { return test::readFile(download) == "file"; }));
  EXPECT_TRUE(viewer.stats.becomes(
      Contains(AllOf(HasEntry("videoWidth", 800), HasEntry("codecName", "H.264"), HasEntry("isLan", true)))));
}

TEST_F(LanSession, TakesNothingFromAStranger) {
  const auto stranger = platform::UdpSocket::open().value();
  const auto viewerAt = platform::SocketAddress::parse("127.0.0.1", host.viewerPort()).value();
  const auto fromStranger = [&](wire::PacketType type, ByteView payload) {
    EXPECT_EQ(stranger.send(wire::PacketHeader{.type = type, .seq = 7}.build(payload), viewerAt),
              platform::SendResult::kSent);
  };
  fromStranger(ConfigAck, wire::StreamConfigData{.width = 640}.serialize());
  fromStranger(VideoFragment,
               joined(wire::VideoSubHeader{.frameFlags = wire::VideoSubHeader::kKeyframe}.serialize(),
                      Bytes{0, 0, 0, 1, 0x65, 0x77}));
  fromStranger(AudioFrame, Bytes(9));
  fromStranger(CursorUpdate, Bytes{0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
  fromStranger(GamepadRumble, Bytes{0, 9, 0, 0, 50, 0});
  fromStranger(DataStream, wholeMessage(wire::kClipboardStream, 6, asBytes("forged")));
  fromStranger(Pong, {});
  fromStranger(Punch, wire::u32Payload(0));
  // A genuine update, sent last to the same socket, serves as a marker: once cursor 42 is out, the
  // packets before it have had their turn, and the exact match below shows that they were dropped.
  host.send({.type = CursorUpdate}, Bytes{0, 0, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});

  EXPECT_TRUE(viewer.outputs.becomes(Contains("cursor 42")));
  EXPECT_THAT(viewer.outputs.all(), ElementsAre("cursor 42"));
  EXPECT_THAT(frames.all(), IsEmpty());
  wire::DatagramBuffer buffer;
  // None of the packets may draw a reply either, not even the Punch.
  EXPECT_FALSE(stranger.receive(buffer, 100ms));
  EXPECT_THAT(viewer.stats.all(), Not(Contains(HasEntry("videoWidth", 640))));
}

TEST_F(LanSession, SendsADroppedFileAsChunksOnTwoFileStreams) {
  const test::TempFolder folder;
  const auto dropped = folder.path() / "photo.jpg";
  std::string content(2500, '\0');
  // The pattern repeats every 251 bytes, which does not divide the chunk size of 1024. The chunks
  // thus begin with different values (0, 140 and 29), and swapped ones would not compare equal.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  test::writeFile(dropped, content);
  viewer.onMain([&](auto& client) {
    EXPECT_TRUE(
        client.startP2pFileTransfer({.transferId = 5000, .op = "push", .localPath = dropped, .lanes = 2}));
  });

  // The host reads what arrives on the file streams, as a host that takes files would.
  const auto fileChunks = [&] {
    std::vector<Packet> chunks;
    for (const Packet& packet : host.received.all()) {
      const auto header = wire::DataStreamHeader::parse(packet.second);
      // The record holds packets of other types too, whose bytes might happen to parse as a
      // header. One counts only if its type is DataStream and its stream is not below the first
      // file stream.
      if (packet.first == DataStream && header && header->streamId >= wire::kFirstFileStream.id) {
        chunks.push_back(packet);
      }
    }
    return chunks;
  };
  ASSERT_TRUE(test::eventually([&] { return fileChunks().size() == 3; }));
  std::string received;
  std::vector<std::string> heads;
  for (const Packet& packet : fileChunks()) {
    const auto header = wire::DataStreamHeader::parse(packet.second).value();
    const auto chunk = wire::FileChunkData::parse(ByteView(packet.second).subspan(header.kSize)).value();
    heads.push_back(concat(header.streamId, " kind ", int(header.kind), " seq ", header.seq, " flags ",
                           int(header.flags), " of ", header.totalLength, " id ", chunk.transferId, " at ",
                           chunk.offset));
    received.append(reinterpret_cast<const char*>(chunk.data.data()), chunk.data.size());
  }
  // 2500 bytes make chunks of 1024, 1024 and 452, dealt to streams 16 and 17 in turn. Each stream
  // counts its own seq. Only the final chunk of the file has its flag set, so stream 17 ends
  // without one.
  EXPECT_THAT(heads, ElementsAre("16 kind 3 seq 0 flags 0 of 2500 id 5000 at 0",
                                 "17 kind 3 seq 0 flags 0 of 2500 id 5000 at 1024",
                                 "16 kind 3 seq 1 flags 1 of 2500 id 5000 at 2048"));
  EXPECT_TRUE(received == content);
}

TEST_F(LanSession, AsksForAKeyframeAfterSleep) {
  viewer.wake();
  EXPECT_TRUE(host.received.becomes(Contains(Key(KeyframeRequest)).Times(Ge(2))));
  EXPECT_THAT(viewer.log.all(), Contains(StartsWith("Session reset triggered (")));
  // logind signals PrepareForSleep with false when the machine has resumed, and with true before
  // it sleeps.
  EXPECT_THAT(viewer.outputs.all(),
              IsSupersetOf({"foreground", "invalidated logind PrepareForSleep(false)"}));
}

TEST(Client, WakingWithoutASessionOnlyTellsTheSpeaker) {
  RunningClient viewer;
  viewer.wake();
  EXPECT_THAT(viewer.outputs.all(), ElementsAre("foreground"));
  EXPECT_THAT(viewer.log.all(), IsEmpty());
}

struct PairedSession : Test {
  ScriptedHost host;
  // The handler calls into the host, which is therefore declared first; the viewer comes last, so
  // that it is destroyed while both are still there.
  ScriptedSignaling signaling{[this](const json& request) { return host.pair(request); }};
  RunningClient viewer;
};

TEST_F(PairedSession, PairsAgainWithFreshKeysAndStillAimsForTheUsersQuality) {
  viewer.connect(signaling.target());
  ASSERT_TRUE(viewer.reports("transportMode", "P2P 直连"));
  host.sendResetNotice();
  ASSERT_TRUE(viewer.reports("statusText", "正在恢复安全连接…"));
  // The second hello shows that the repeated pairing has got as far as the host, so the log and
  // the requests are complete enough to be read after it.
  ASSERT_TRUE(host.received.becomes(Contains(Key(SessionHello)).Times(2)));

  // Had the light configuration been taken for the user's, there would be nothing to lighten again.
  EXPECT_THAT(viewer.log.all(),
              Contains("WAN P2P fast first-frame (score=200): 1280x720@60Hz 6000kbps").Times(2));
  EXPECT_THAT(viewer.log.all(), Not(Contains(HasSubstr(concat(ScriptedHost::kFirstToken)))));
  const auto requests = signaling.requests.all();
  // The repeat identifies itself with the assist token. This is an ASSERT because the next line
  // indexes both requests.
  ASSERT_THAT(requests, ElementsAre(_, HasEntry("assist_token", "assist")));
  EXPECT_NE(requests[0]["pub_key"], requests[1]["pub_key"]);
  EXPECT_THAT(viewer.stats.all(), Not(Contains(HasEntry("failed", true))));
}

TEST_F(PairedSession, ADisconnectOverrulesAPairingThatWasAboutToBeRepeated) {
  viewer.connect(signaling.target());
  ASSERT_TRUE(viewer.reports("connected", true));
  // The log line has to appear while this function is still running, so it is written by another
  // thread. Whatever the notice leaves for this thread to do has to wait until after disconnect(),
  // and must then find itself overruled.
  viewer.onMain([&](auto& client) {
    host.sendResetNotice();
    EXPECT_TRUE(viewer.log.becomes(Contains(StartsWith("Host SessionReset received"))));
    client.disconnect();
  });
  std::this_thread::sleep_for(200ms);  // For the old session's last words, which must change nothing.
  viewer.onMain([](auto& client) { EXPECT_FALSE(client.isRunning()); });
  EXPECT_EQ(viewer.stats.all().back()["statusText"], "已断开");
}

TEST_F(PairedSession, AbandonedAttemptsLeaveNoMarkOnTheNext) {
  // Takes requests but never answers, so that an attempt stays open until it is given up.
  const ScriptedSignaling silent([](const json&) { return std::nullopt; });
  for (size_t attempt = 1; attempt <= 3; ++attempt) {
    viewer.connect(silent.target());
    viewer.onMain([](auto& client) { client.disconnect(); });
    // Counted before the second attempt, so that waiting for a larger number shows that a request
    // still goes out after a disconnect.
    const size_t earlier = silent.requests.all().size();
    viewer.connect(silent.target());
    ASSERT_TRUE(silent.requests.becomes(SizeIs(Gt(earlier))));
    // There is no session yet to take this input, and it must do no harm. The attempt is left open
    // on purpose: the next connect() has to replace it.
    viewer->sendInput(1, 0, 0, 0, 0);
  }
  viewer.connect(signaling.target());
  EXPECT_TRUE(viewer.reports("connected", true));
  EXPECT_THAT(viewer.stats.all(), Not(Contains(HasEntry("failed", true))));
  viewer.onMain([](auto& client) { client.disconnect(); });
  viewer.connect(silent.target());  // The client is destroyed in mid-attempt.
}

struct Failure {
  const char* name;
  /// To the service's usual reply. Without one, the service is silent; with null, it hangs up.
  std::optional<json> change;
  const char* statusText;  ///< How the text starts: some end with the system's own words.
};

struct FailedAttempt : TestWithParam<Failure> {};

TEST_P(FailedAttempt, EndsWithItsReasonInTheOnlyMapMarkedFailed) {
  ScriptedHost host;
  const ScriptedSignaling signaling([&](const json& request) -> std::optional<json> {
    // An absent or null change is itself the service's behaviour and is passed on as it is.
    // Otherwise the host's regular reply is used with only the named keys replaced, so that each
    // case has a single cause.
    if (!GetParam().change || GetParam().change->is_null()) return GetParam().change;
    json reply = host.pair(request);
    reply.update(*GetParam().change);
    return reply;
  });
  RunningClient viewer;
  viewer.connect(signaling.target());
  ASSERT_TRUE(viewer.reports("failed", true));
  EXPECT_THAT(viewer.stats.all().back()["statusText"].get<std::string>(), StartsWith(GetParam().statusText));
  // No failure here may lead to a packet for the host. With NoPath the pairing itself works, but
  // the reply names no candidate to send to.
  EXPECT_THAT(host.received.all(), IsEmpty());

  viewer.onMain([](auto& client) { client.disconnect(); });
  // An empty turn on the same thread, so that work queued by the disconnect can run before the
  // maps are counted.
  viewer.onMain([](auto&) {});
  EXPECT_THAT(viewer.stats.all(),
              Contains(Truly([](const json& map) { return map.contains("failed"); })).Times(1));
}

// GoogleTest appends the name to the test's own, so names must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Client, FailedAttempt,
    Values(Failure{"WrongPassword", json{{"type", "pair_error"}, {"error", "密码错误"}}, "密码错误"},
           Failure{"NoHostKey", json{{"pub_key", ""}}, "配对失败"},
           Failure{"BadHostKey", json{{"pub_key", "AAAA"}}, "配对失败"},
           Failure{"NoToken", json{{"session_token", 0}}, "配对失败"},
           Failure{"NoReply", std::nullopt, "配对失败，请检查设备码或密码"},
           Failure{"HungUp", json(nullptr), "等待配对超时: "},
           Failure{"NoPath", json{{"candidates", json::array()}}, "P2P 与中继连接超时，请检查网络"}),
    [](const auto& info) { return info.param.name; });

TEST(Client, TellsTheServiceWhereStunServersSeeIt) {
  const ScriptedStunServer stun({203, 0, 113, 9}, 41000);
  // Hanging up is enough, since only the request matters here.
  const ScriptedSignaling signaling([](const json&) { return json(nullptr); });
  PairedTarget target = signaling.target();
  target.stun = stun.address();
  RunningClient viewer;
  viewer.connect(target);
  ASSERT_TRUE(signaling.requests.becomes(SizeIs(1)));

  const json request = signaling.requests.all().front();
  EXPECT_EQ(request["nat_type"], "cone");
  EXPECT_EQ(request["port_step"], 0);
  // The interfaces' own addresses come first.
  EXPECT_EQ(request["candidates"].back(),
            json({{"ip", "203.0.113.9"}, {"port", 41000}, {"v6", false}, {"kind", "stun"}}));
  EXPECT_THAT(
      request["candidates"],
      Contains(Truly([](const json& candidate) { return candidate["ip"] == "198.51.100.7"; })).Times(0));
  // The measured time varies, so the comparison stops just before it.
  EXPECT_THAT(
      viewer.log.all(),
      Contains(StartsWith(concat("NAT=cone step=0 cands=", request["candidates"].size(), " stun_ms="))));
}

TEST(Client, SaysWhenAnAddressLeadsNowhere) {
  RunningClient viewer;
  // With an empty host name the message ends right after its space.
  viewer.onMain([](auto& client) { client.connectLan({"", 23800}, {}); });
  EXPECT_TRUE(viewer.stats.becomes(
      Contains(AllOf(HasEntry("statusText", "无法解析地址 "), HasEntry("failed", true)))));

  viewer.connect({.signalingUrl = "ws://127.0.0.1:1/ws"});
  EXPECT_TRUE(viewer.stats.becomes(Contains(Truly([](const json& map) {
    // Looking up a missing key in a const json object is undefined, so maps without "failed" are
    // sorted out before their text is read.
    return map.contains("failed") && map["statusText"].get<std::string>().starts_with("信令连接失败: ");
  }))));
}

TEST(Client, SaysWhenItCannotOpenASocket) {
  if (!test::NoMoreDescriptors::kWorksHere) GTEST_SKIP() << "the checkers need descriptors of their own";
  RunningClient viewer;
  {
    const test::NoMoreDescriptors limit;
    // The client was built before the descriptors ran out, so what fails is what connect() opens.
    // The lack of a socket must be reported, not the unreachable service.
    viewer.connect({.signalingUrl = "ws://127.0.0.1:1/ws"});
    ASSERT_TRUE(viewer.reports("failed", true));
  }
  EXPECT_THAT(viewer.stats.all().back(),
              AllOf(HasEntry("statusText", "UDP 套接字初始化失败"), HasEntry("failed", true)));
}

}  // namespace
}  // namespace quorvane::transport
