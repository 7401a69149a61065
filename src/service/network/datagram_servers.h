#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <functional>
#include <thread>

#include "service/relay/relay_table.h"
#include "service/signaling/signaling.h"

namespace quorvane::service {

/// The relay and the two STUN ports. They have a thread of their own, so that hashing a password or
/// waiting for the disk never delays relayed video.
class DatagramServers {
 public:
  /// Throws when a port is taken.
  DatagramServers(const boost::asio::ip::address& address, uint16_t relayPort);
  ~DatagramServers();

  [[nodiscard]] uint16_t relayPort() const { return relayPort_; }
  /// What the signalling asks of the relay. Any thread.
  [[nodiscard]] RelayDesk desk();

 private:
  using Endpoint = boost::asio::ip::udp::endpoint;

  /// One socket that hands each datagram to a function.
  class Port {
   public:
    using Handler = std::function<void(Port& port, ByteView datagram, const Endpoint& from)>;

    Port(boost::asio::io_context& io, const Endpoint& local, Handler handler);

    [[nodiscard]] uint16_t number() const { return socket_.local_endpoint().port(); }
    /// Drops the datagram when the buffers are full, as a router would.
    void send(ByteView datagram, const Endpoint& to);

   private:
    void receiveNext();

    boost::asio::ip::udp::socket socket_;
    Handler handler_;
    Bytes buffer_;
    Endpoint from_;
  };

  static void answerStun(Port& port, ByteView datagram, const Endpoint& from);
  void relay(Port& port, ByteView datagram, const Endpoint& from);

  boost::asio::io_context io_{1};
  RelayTable table_;
  Port stun_;
  Port alternateStun_;
  Port relay_;
  uint16_t relayPort_;
  std::thread thread_;
};

}  // namespace quorvane::service
