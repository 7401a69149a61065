#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <iostream>
#include <set>

#include "platform/socket_address.h"
#include "platform/udp_socket.h"
#include "support/agent/running_agent.h"
#include "support/desktop/recording_window.h"
#include "support/netns/network_lab.h"
#include "support/netns/packet_capture.h"
#include "support/sanitizer.h"
#include "support/service/running_service.h"
#include "support/video/screening_room.h"
#include "transport/running_client.h"
#include "wire/packet_header.h"

namespace quorvane::test {
namespace {

using namespace testing;
using transport::HasEntry;
using Room = NetworkLab::Room;

constexpr uint8_t kButtonInput = 2;
constexpr uint8_t kKeyInput = 4;
constexpr uint16_t kLeftButton = 1;
constexpr uint16_t kKey = 'Q';

/// How soon after the path returns the picture must be right again, and no key held.
constexpr Micros kRecovery = 3s;
/// How long the agent waits before it connects its signalling again.
constexpr Micros kSignalingPause = 3s;
/// How long a new pairing takes to meet on the relay: the host registers there in its later punch
/// rounds.
constexpr Micros kRelayMeeting = 3s;
constexpr Micros kDisturbance = 2s;
constexpr Kbps kBottleneck{4000};

constexpr wire::StreamConfigData kStream{
    .width = 640, .height = 360, .fps = 30, .bitrateKbps = 3000_kbps, .codec = wire::VideoCodec::H264};

/// What befalls the session once it shows the screen.
enum class Trouble {
  None,
  Loss2,
  Loss5,
  Loss20,
  Bottleneck,
  Blackout,
  NewAddress,
  HostNewAddress,
  ServiceRestart,
  AgentKilled,
  Capture
};

enum class Path { Direct, Relay };

struct Row {
  const char* name;
  NetworkLab::Layout layout;
  Path path;
  Trouble trouble = Trouble::None;
  bool forcedRelay = false;  ///< The viewer is told to use the relay whatever else answers.
};

constexpr NetworkLab::Layout kOpen{};
constexpr Nat kOpenNat = Nat::None;
constexpr Nat kKeeping = Nat::PortKeeping;
constexpr Nat kRandom = Nat::FullyRandom;

// A fully random NAT hides the port that its peer must answer, so a second NAT in front of that peer
// leaves only the relay; facing an open address, the first datagram shows the way back. Two port-keeping
// NATs meet through the relay too: the host's punch reaches the viewer's router first, and Linux then
// gives the viewer's own flow to the host another port than the one that STUN saw.
const Row kRows[] = {
    {"OpenToOpen", {kOpenNat, kOpenNat}, Path::Direct},
    {"OpenToKeeping", {kOpenNat, kKeeping}, Path::Direct},
    {"OpenToRandom", {kOpenNat, kRandom}, Path::Direct},
    {"KeepingToOpen", {kKeeping, kOpenNat}, Path::Direct},
    {"KeepingToKeeping", {kKeeping, kKeeping}, Path::Relay},
    {"KeepingToRandom", {kKeeping, kRandom}, Path::Relay},
    {"RandomToOpen", {kRandom, kOpenNat}, Path::Direct},
    {"RandomToKeeping", {kRandom, kKeeping}, Path::Relay},
    {"RandomToRandom", {kRandom, kRandom}, Path::Relay},
    {"Ipv6BesideRandomNats", {kRandom, kRandom, true}, Path::Direct},
    {"TwoPercentLoss", kOpen, Path::Direct, Trouble::Loss2},
    {"FivePercentLoss", kOpen, Path::Direct, Trouble::Loss5},
    {"TwentyPercentLoss", kOpen, Path::Direct, Trouble::Loss20},
    {"TwentyPercentLossThroughTheRelay", {kRandom, kRandom}, Path::Relay, Trouble::Loss20},
    {"FourMegabitBottleneck", kOpen, Path::Direct, Trouble::Bottleneck},
    {"Blackout", {kKeeping, kOpenNat}, Path::Direct, Trouble::Blackout},
    {"BlackoutThroughTheRelay", {kRandom, kRandom}, Path::Relay, Trouble::Blackout},
    {"ViewerChangesAddress", {kOpenNat, kKeeping}, Path::Direct, Trouble::NewAddress},
    {"ViewerChangesAddressOnTheRelay", {kOpenNat, kRandom}, Path::Relay, Trouble::NewAddress, true},
    {"HostChangesAddressOnTheRelay", {kOpenNat, kRandom}, Path::Relay, Trouble::HostNewAddress, true},
    {"ServiceRestarts", {kKeeping, kOpenNat}, Path::Direct, Trouble::ServiceRestart},
    {"AgentKilled", kOpen, Path::Direct, Trouble::AgentKilled},
    {"CaptureHoldsNothingAndReplaysNothing", kOpen, Path::Direct, Trouble::Capture},
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

/// A certificate for an address, which everything that the test starts trusts.
struct Certificate {
  explicit Certificate(const std::string& address) {
    ChildProcess openssl(
        {.arguments = {"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=test",
                       "-addext", "subjectAltName=IP:" + address, "-keyout", key, "-out", file}});
    if (openssl.wait() != 0) throw std::runtime_error("openssl: " + openssl.output());
    setenv("QUORVANE_CA_FILE", file.c_str(), 1);
  }
  ~Certificate() { unsetenv("QUORVANE_CA_FILE"); }

  TempFolder folder;
  const std::string file = folder.path() / "cert.pem";
  const std::string key = folder.path() / "key.pem";
};

/// The host's X server, in the host's namespace as the machine's own would be.
struct HostDesktop {
  explicit HostDesktop(const std::string& room) : inside(std::in_place, room) { inside.reset(); }

  std::optional<InsideNamespace> inside;
  Desktop desktop;
};

/// The service outside, the host agent and the viewer's transport each behind a router of their own.
/// The test's thread works from outside; the viewer's threads start in the viewer's namespace. Beyond
/// loopback the service speaks only TLS.
struct Network {
  explicit Network(const NetworkLab::Layout& layout) : lab(layout) {}

  NetworkLab lab;
  InsideNamespace outside{lab.name(Room::Outside)};
  Certificate certificate{lab.serviceAddress()};
  HostDesktop screen{lab.name(Room::Host)};
  Desktop& desktop = screen.desktop;
  RunningService service{{"--cert", certificate.file, "--key", certificate.key},
                         lab.launcher(Room::Outside),
                         lab.serviceAddress()};
  const std::string account = service.signUp();
  const std::string guest = service.signUp("13900000000");
  [[nodiscard]] RunningAgent::Options agentOptions() const {
    return {
        .signalingUrl = service.signalingUrl(), .authToken = account, .launcher = lab.launcher(Room::Host)};
  }
  std::optional<RunningAgent> agent{agentOptions()};
  ScreeningRoom room;
  std::optional<transport::RunningClient> viewer;
};

class BadNetwork : public TestWithParam<Row> {
 protected:
  void SetUp() override {
    if (underSanitizer()) GTEST_SKIP() << "real programs in namespaces are too slow under a sanitizer";
    if (const auto reason = NetworkLab::whyUnavailable()) GTEST_SKIP() << *reason;
    net_.emplace(GetParam().layout);
    {
      const InsideNamespace inViewer(net_->lab.name(Room::Viewer));
      net_->viewer.emplace([this](uint8_t codec, ByteView annexB) {
        net_->room.entrance()({.codec = codec, .annexB = toBytes(annexB)});
      });
    }
    ASSERT_TRUE(eventually([&] { return net_->service.isOnline(net_->account, RunningAgent::kDeviceId); }));
  }

  void TearDown() override {
    if (HasFailure() && net_) {
      if (net_->agent) std::cout << net_->agent->process().output();
      std::cout << PrintToString(viewer().log.all()) << '\n';
    }
  }

  transport::RunningClient& viewer() { return *net_->viewer; }
  Desktop& desktop() { return net_->desktop; }

  void connect() {
    if (GetParam().forcedRelay) viewer().onMain([](auto& client) { client.setForceRelay(true); });
    viewer().connect({.signalingUrl = net_->service.signalingUrl(),
                      .credentials = {RunningAgent::kDeviceId, RunningAgent::kPassword, net_->guest}},
                     kStream);
  }

  [[nodiscard]] bool viewerSees(uint32_t colour, Micros limit = kPatience) {
    desktop().paint(colour);
    return net_->room.waitUntilShown(100, 100, colour, limit);
  }

  void pressKey() {
    viewer()->sendInput(kKeyInput, /*flags=*/1, kKey, 0, 0);
    ASSERT_TRUE(eventually([&] { return desktop().anyKeyDown(); }));
  }
  void releaseKey() { viewer()->sendInput(kKeyInput, /*flags=*/0, kKey, 0, 0); }

  /// Disturbs the path and lets go of the key meanwhile. Heavy loss and the blackout are mended again;
  /// light loss stays on while the picture is checked, as a path that keeps losing a little would.
  void disturb(Trouble trouble) {
    NetworkLab& lab = net_->lab;
    const auto heldFor = [&](int dropped) {
      lab.dropViewerPackets(dropped);
      releaseKey();
      std::this_thread::sleep_for(kDisturbance);
    };
    switch (trouble) {
      case Trouble::Loss2:
        return heldFor(2);
      case Trouble::Loss5:
        return heldFor(5);
      case Trouble::Loss20:
        heldFor(20);
        return lab.dropViewerPackets(0);
      case Trouble::Blackout:
        heldFor(100);
        return lab.dropViewerPackets(0);
      case Trouble::Bottleneck:
        lab.limitViewerPath(kBottleneck);
        releaseKey();
        return;
      case Trouble::NewAddress:
        lab.renumberViewer();
        return releaseKey();
      case Trouble::HostNewAddress:
        lab.renumberHost();
        return releaseKey();
      case Trouble::ServiceRestart:
        net_->service.crashAndRestart();
        return releaseKey();
      default:
        return releaseKey();
    }
  }

  /// A window on the host's screen, connected from beside its X server (see `recordAndReplay`).
  RecordingWindow recordingWindow() {
    const InsideNamespace beside(net_->lab.name(Room::Host));
    return RecordingWindow(desktop());
  }

  /// Sends a clipboard text, a striped screen and input, and checks that none of it crossed the
  /// viewer's link in the clear; then plays everything that the viewer sent to the host again.
  void recordAndReplay(PacketCapture& capture) {
    constexpr std::string_view kSecret = "剪贴板里的秘密 7f3a9c";
    for (int stripe = 0; stripe < 8; ++stripe)
      desktop().paint({.x = stripe * 80, .y = 0, .width = 40, .height = 720}, 0xFFFFFF);
    viewer().onMain([&](auto& client) { client.syncClipboardText(kSecret); });
    // The paste runs beside the host's X server: outside its namespace only the server's socket file
    // names it, and another test's server starting on the same number may take that file over.
    ASSERT_TRUE(eventually([&] {
      const InsideNamespace beside(net_->lab.name(Room::Host));
      return desktop().clipboardText() == kSecret;
    }));
    {
      RecordingWindow window = recordingWindow();
      viewer()->sendInput(kButtonInput, /*flags=*/3, kLeftButton, 1000, 1000);
      viewer()->sendInput(kKeyInput, /*flags=*/1, kKey, 0, 0);
      viewer()->sendInput(kKeyInput, /*flags=*/0, kKey, 0, 0);
      ASSERT_TRUE(window.waitFor("up q"));
    }
    ASSERT_TRUE(viewerSees(0x2060D0));
    capture.stop();

    EXPECT_GT(capture.allBytes().size(), 10'000u) << "the capture missed the session";
    // What follows the plain header of each datagram. The header's own numbers, the sender's clock
    // among them, may spell anything.
    std::vector<Bytes> payloads = capture.datagrams();
    for (Bytes& payload : payloads)
      payload.erase(payload.begin(),
                    payload.begin() + long(std::min(wire::PacketHeader::kSize, payload.size())));
    const auto holds = [&](ByteView part) {
      return std::ranges::any_of(
          payloads, [&](const Bytes& payload) { return !std::ranges::search(payload, part).empty(); });
    };
    EXPECT_FALSE(holds(asBytes(kSecret)));
    EXPECT_FALSE(holds(asBytes("x264")));           // The encoder's banner, in the first access unit.
    for (const uint8_t nal : {0x67, 0x68, 0x65}) {  // Sequence and picture parameters, an IDR slice.
      const uint8_t startCode[] = {0, 0, 0, 1, nal};
      EXPECT_FALSE(holds(startCode)) << "NAL type " << (nal & 0x1F) << " in the clear";
    }

    // Everything that the viewer sent the host, again, from a stranger's socket while the session runs.
    const std::vector<Bytes> sent = capture.datagramsTo(net_->lab.hostAddress(), net_->agent->port());
    ASSERT_GT(sent.size(), 10u);
    RecordingWindow window = recordingWindow();
    const auto host = platform::SocketAddress::resolve(net_->lab.hostAddress(), net_->agent->port()).value();
    const auto stranger = platform::UdpSocket::open().value();
    for (const Bytes& datagram : sent) (void)stranger.send(datagram, host);
    std::this_thread::sleep_for(1s);
    EXPECT_THAT(window.events(), IsEmpty());
    EXPECT_FALSE(desktop().anyKeyDown());
  }

  std::optional<Network> net_;
};

TEST_P(BadNetwork, Holds) {
  const Row& row = GetParam();
  std::optional<PacketCapture> capture;
  if (row.trouble == Trouble::Capture) capture.emplace(net_->lab.name(Room::ViewerRouter), "lan");
  connect();
  ASSERT_TRUE(viewer().stats.becomes(
      Contains(AllOf(HasEntry("connected", true), HasEntry("isRelay", row.path == Path::Relay)))));
  ASSERT_TRUE(viewerSees(0xC03020));
  if (row.trouble == Trouble::None) return;
  if (row.trouble == Trouble::Capture) return recordAndReplay(*capture);

  if (row.trouble == Trouble::AgentKilled) {
    net_->agent->process().signal(SIGKILL);
    // The transport names no status for a host that has fallen silent; it notices, and punches again.
    EXPECT_TRUE(viewer().log.becomes(Contains(HasSubstr("Link silent"))));
    EXPECT_THAT(viewer().stats.all().back(), HasEntry("statusText", "已直连 " + net_->lab.hostAddress()));
    // The host comes back as a new agent, and connecting again shows its screen.
    net_->agent.emplace(net_->agentOptions());
    ASSERT_TRUE(eventually([&] { return net_->service.isOnline(net_->account, RunningAgent::kDeviceId); }));
    connect();
    EXPECT_TRUE(viewerSees(0x2060D0));
    return;
  }

  pressKey();
  disturb(row.trouble);
  const Instant mended = monotonicNow();
  // A host that moves is found again once its signalling is back; a viewer that moves on the relay
  // pairs again, and meets the host there as at the start.
  Micros recovery = kRecovery;
  if (row.trouble == Trouble::HostNewAddress) recovery += kSignalingPause;
  if (row.trouble == Trouble::NewAddress && row.forcedRelay) recovery += kRelayMeeting;
  EXPECT_TRUE(viewerSees(0x2060D0, recovery)) << "not within " << recovery.count() << " µs";
  EXPECT_TRUE(eventually([&] { return !desktop().anyKeyDown(); }, recovery - (monotonicNow() - mended)));
  std::cout << row.name << ": right again after " << (monotonicNow() - mended).count() / 1000 << " ms\n";

  if (row.trouble == Trouble::ServiceRestart) {
    EXPECT_TRUE(eventually([&] { return net_->service.isOnline(net_->account, RunningAgent::kDeviceId); }));
  }
  if (row.trouble == Trouble::NewAddress || row.trouble == Trouble::HostNewAddress) {
    // After a new pairing the statistics say so at their next report, which may follow the picture.
    EXPECT_TRUE(viewer().stats.becomes(
        Truly([](const std::vector<nlohmann::json>& all) { return all.back().value("connected", false); })));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadNetwork, ValuesIn(kRows), [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvane::test
