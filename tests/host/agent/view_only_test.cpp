#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket.hpp>

#include "agent_fixture.h"
#include "base/text.h"
#include "support/desktop/recording_window.h"

namespace quorvane::test {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

using AgentViewOnly = AgentFixture;

TEST_F(AgentViewOnly, ShowsTheScreenButInjectsAndPastesNothing) {
  // Our own service never offers this scope, so the test makes the offer.
  asio::io_context io;
  tcp::acceptor listener(io, {asio::ip::address_v4::loopback(), 0});
  RecordingWindow window(desktop_);
  startAgent({.signalingUrl = concat("ws://127.0.0.1:", listener.local_endpoint().port(), "/ws")});
  boost::beast::websocket::stream<tcp::socket> signaling(listener.accept());
  listener.close();
  signaling.accept();
  std::string registration;
  auto buffer = asio::dynamic_buffer(registration);
  signaling.read(buffer);
  const nlohmann::json offer = {{"type", "peer_pair"},
                                {"session_token", 77},
                                {"pub_key", viewer_.publicKey()},
                                {"permission_scope", "view_only"}};
  signaling.write(asio::buffer(offer.dump()));

  ASSERT_TRUE(viewer_.adoptSession(77, nlohmann::json::parse(registration).at("pub_key").get<std::string>()));
  ASSERT_TRUE(viewer_.connectDirectly(agent_->port()) && viewer_.configure(kSmallStream));
  viewer_.input({4, 1, 'A'});
  viewer_.input({2, 3, 1, 100, 100});
  viewer_.paste("secret");
  viewer_.command(wire::ControlCommandCode::LockScreen);
  ASSERT_TRUE(viewer_.roundTrip());
  EXPECT_TRUE(viewer_.until([&] { return !viewer_.frames().empty(); }));

  EXPECT_EQ(desktop_.clipboardText(), "");
  EXPECT_THAT(window.events(), testing::IsEmpty());
  EXPECT_TRUE(viewer_.packets(wire::PacketType::ControlAck).empty());
}

}  // namespace
}  // namespace quorvane::test
