// Plays a host that has the session's keys and no manners. The input is a list of steps: time that
// passes, something that the user or the system asks for, and a packet from one of three addresses.

#include "transport/session.h"
#include "transport/streams/clipboard_stream.h"

namespace quorvane::transport {
namespace {

constexpr uint32_t kToken = 7;

platform::SocketAddress address(std::string_view ip) {
  return platform::SocketAddress::parse(ip, 23800).value();
}

// Holds both ends of the connection: keys_ seals packets as the host, link_ is the viewer's end,
// and session_ is what receives them, with this object as its frame sink. Time moves only through
// now_.
class HostileHost final : FrameSink {
 public:
  HostileHost() {
    if (!link_.activate(keys_.publicKeyBase64(), kToken) || !keys_.activate(link_.publicKeyBase64(), kToken))
      std::abort();
    // The first address is the relay, the second a known candidate of the host, and the third
    // appears in no route, so packets from it come from a stranger.
    const PeerRoutes routes{.candidates = {{.addr = addresses_[1]}}, .relay = addresses_[0]};
    link_.setPath(routes.pathFrom(addresses_[0]));
    session_.emplace(Session::Setup{.routes = routes, .times = {.sessionStart = now_}}, link_, controls_,
                     static_cast<FrameSink&>(*this),
                     Session::Outputs{.log = [](auto, auto) {},
                                      .status = [](const auto&) {},
                                      .audio = [](ByteView) {},
                                      .dataStream = [this](ByteView payload) { onDataStream(payload); },
                                      .cursor = [](const auto&) {},
                                      .rumble = [](const auto&) {}},
                     now_);
  }

  void step(ByteReader& script) {
    // Adds 0 to 255 ms, so the clock can stand still but never runs backwards.
    now_ += Millis(script.u8());
    // One byte settles several things: the events below, the size of the numbers by its lowest
    // bit, and the sender by its remainder modulo three. 0x10 is 16, so it resets the decoder,
    // uses wide numbers and sends from addresses_[1].
    const uint8_t choices = script.u8();
    // Set anew at every step, so the relay is forced only for as long as the choices stay at 0xE0
    // or above.
    controls_.setForceRelay(choices >= 0xE0);
    if (choices == 0x10) controls_.noteDecoderReset();
    if (choices == 0x20) controls_.noteNetworkChange(now_);
    if (choices == 0x30) controls_.noteUserInput(now_);

    // Odd choices keep the numbers small, so that packets meet in one frame.
    const bool small = (choices & 1) != 0;
    // The small ranges overlap on purpose of the test: an index of 0 to 3 meets a count of 0 to 4,
    // so an index at or past the count, and a count of zero, both occur.
    const wire::PacketHeader header{
        .type = static_cast<wire::PacketType>(script.u8() % 26),
        .frameId = small ? script.u8() % 8U : script.u32(),
        .fragIdx = small ? static_cast<uint16_t>(script.u8() % 4) : script.u16(),
        .fragCount = small ? static_cast<uint16_t>(script.u8() % 5) : script.u16(),
        .timestampUs = small ? toTimestampUs(now_) : script.u64()};
    // A length of 200 means 8 bytes in the small case (200 % 32) and 1400 in the wide one (200 *
    // 7), or whatever the script still has if that is less.
    const size_t length = script.u8();
    const ByteView payload = script.take(std::min(small ? length % 32 : length * 7, script.remaining()));

    wire::DatagramBuffer buffer;
    // Sealing with the session's own keys carries the made-up header and payload past decryption,
    // to the code behind it.
    const size_t size = keys_.sealPacketNextSeq(header, payload, buffer).value().bytes.size();
    session_->beginPass(now_);
    session_->onDatagram(ByteSpan(buffer).first(size), addresses_[choices % addresses_.size()], now_);
    session_->endPass(now_);
  }

 private:
  void submit(DecodableFrame) override {}
  // The decoder never seems to be behind, and submit drops whatever frames are completed.
  int pendingDecodeCount() const override { return 0; }

  void onDataStream(ByteView payload) {
    if (const auto header = wire::DataStreamHeader::parse(payload)) {
      clipboard_.onChunk(*header, payload.subspan(wire::DataStreamHeader::kSize));
    }
  }

  const std::array<platform::SocketAddress, 3> addresses_ = {address("198.51.100.1"), address("203.0.113.7"),
                                                             address("10.0.0.5")};
  Instant now_{1000s};
  wire::HostSessionCrypto keys_;
  PeerLink link_{[](auto, auto) {}, [this] { return now_; }};
  SessionControls controls_{{}};
  ClipboardStream clipboard_{link_, [](auto) {}};
  // Optional because it can be built only after the keys are exchanged and the path is set, in the
  // constructor's body. Being declared last, it is destroyed before the link and controls that it
  // was given.
  std::optional<Session> session_;
};

}  // namespace
}  // namespace quorvane::transport

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvane::ByteReader script({data, size});
  quorvane::transport::HostileHost host;
  while (script.remaining() > 0) host.step(script);
  return 0;
}
