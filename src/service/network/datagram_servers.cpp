/*
 * Answers STUN requests on two ports and forwards datagrams between paired ends on a third, all on
 * one thread. Each port has one receive pending at a time and starts the next only after its
 * handler returns, so the shared buffer and sender address stay valid during the handler. The
 * functions handed out by desk reach the same relay table from whichever thread calls them.
 */
#include "service/network/datagram_servers.h"

#include "base/serial_queue.h"
#include "base/text.h"
#include "wire/stun.h"

namespace quorvane::service {
namespace {

namespace ip = boost::asio::ip;

constexpr size_t kMaxDatagramBytes = 65536;
/// Room for a key frame's burst.
constexpr int kSocketBufferBytes = 4 << 20;
constexpr size_t kIpv4Bytes = 4;

// One form for both families, so that addresses can be compared and stored as 16 bytes.
ip::address_v6 asIpv6(const ip::address& address) {
  return address.is_v6() ? address.to_v6() : ip::make_address_v6(ip::v4_mapped, address.to_v4());
}

RelayIp relayIp(const ip::address& address) {
  return asIpv6(address).to_bytes();
}

/// The signalling gives the addresses that it took from its own sockets.
RelayIp relayIp(const std::string& address) {
  // Throws when the text is not an address.
  return relayIp(ip::make_address(address));
}

}  // namespace

DatagramServers::Port::Port(boost::asio::io_context& io, const Endpoint& local, Handler handler)
    : socket_(io, local.protocol()), handler_(std::move(handler)), buffer_(kMaxDatagramBytes) {
  boost::system::error_code error;
  // The error code is taken instead of an exception so that the message can name the endpoint.
  socket_.bind(local, error);
  if (error) throw std::runtime_error(concat("cannot listen on UDP ", local, ": ", error.message()));
  socket_.set_option(ip::udp::socket::receive_buffer_size(kSocketBufferBytes));
  socket_.set_option(ip::udp::socket::send_buffer_size(kSocketBufferBytes));
  // Makes a send fail at once when it cannot proceed, rather than hold up the only thread.
  socket_.non_blocking(true);
  // The pending receive holds `this`, so a Port must stay where it was built.
  receiveNext();
}

void DatagramServers::Port::send(ByteView datagram, const Endpoint& to) {
  boost::system::error_code ignored;
  socket_.send_to(boost::asio::buffer(datagram.data(), datagram.size()), to, 0, ignored);
}

void DatagramServers::Port::receiveNext() {
  socket_.async_receive_from(boost::asio::buffer(buffer_), from_,
                             [this](boost::system::error_code error, size_t size) {
                               if (!error) handler_(*this, ByteView(buffer_).first(size), from_);
                               // Also runs after an error, so one failed receive does not silence
                               // the port. It does not recurse, as Asio never calls the handler
                               // from within the call that starts the receive.
                               receiveNext();
                             });
}

// Members are built in the order of their declaration, and the thread comes last: it finds all
// ports ready, and a taken port throws before any thread exists. The relay port is read back from
// the socket, so a requested 0 becomes the number that the system chose.
DatagramServers::DatagramServers(const ip::address& address, uint16_t relayPort)
    : stun_(io_, {address, wire::kStunPort}, answerStun),
      alternateStun_(io_, {address, wire::kStunAlternatePort}, answerStun),
      relay_(io_, {address, relayPort}, std::bind_front(&DatagramServers::relay, this)),
      relayPort_(relay_.number()),
      thread_([this] {
        nameThisThread("relay");
        io_.run();
      }) {}

DatagramServers::~DatagramServers() {
  // The ports always have a receive pending, so run would not return by itself. The thread must be
  // joined before the members it uses are destroyed.
  io_.stop();
  thread_.join();
}

// The functions capture `this`, so they must not be called once this object is gone.
RelayDesk DatagramServers::desk() {
  return {.openPairing =
              [this](const std::string& hostSource, const std::string& viewerSource) {
                const PairingSources sources{.host = relayIp(hostSource), .viewer = relayIp(viewerSource)};
                return RelayTicket{table_.openPairing(sources, monotonicNow()), relayPort_};
              },
          .endPairing = [this](uint32_t sessionToken) { table_.endPairing(sessionToken); },
          .moveHost =
              [this](uint32_t sessionToken, const std::string& hostSource) {
                table_.moveHost(sessionToken, relayIp(hostSource), monotonicNow());
              }};
}

void DatagramServers::answerStun(Port& port, ByteView datagram, const Endpoint& from) {
  const auto transaction = wire::parseStunRequest(datagram);
  if (!transaction) return;
  const ip::address_v6 address = asIpv6(from.address());
  const auto bytes = address.to_bytes();
  // An IPv4 address is the last 4 of the 16 mapped bytes; an IPv6 address is sent whole.
  const ByteView seen = ByteView(bytes).last(address.is_v4_mapped() ? kIpv4Bytes : bytes.size());
  port.send(wire::buildStunResponse(*transaction, seen, from.port()), from);
}

void DatagramServers::relay(Port& port, ByteView datagram, const Endpoint& from) {
  // The table names the other end, or nothing, in which case the datagram is dropped without an
  // answer.
  const auto to = table_.route(datagram, {relayIp(from.address()), from.port()}, monotonicNow());
  if (!to) return;
  // Both ends came through this socket, so they are of one family.
  const ip::address_v6 mapped(to->ip);
  // The table keeps IPv4 in mapped form, which an IPv4 socket cannot send to, so it is turned back
  // first.
  const ip::address address =
      from.address().is_v6() ? ip::address(mapped) : ip::address(ip::make_address_v4(ip::v4_mapped, mapped));
  port.send(datagram, {address, to->port});
}

}  // namespace quorvane::service
