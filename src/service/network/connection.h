#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <utility>

namespace boost::asio::ssl {
class context;
}

namespace quorvane::service {

struct Service;

namespace asio = boost::asio;

/// Serve one accepted connection until it ends. A broken one ends with an exception. `patience` bounds
/// the TLS handshake, each request and response, and the idle time between requests.
asio::awaitable<void> servePlain(asio::ip::tcp::socket socket, Service& service,
                                 std::chrono::seconds patience);
asio::awaitable<void> serveTls(asio::ip::tcp::socket socket, asio::ssl::context& tls, Service& service,
                               std::chrono::seconds patience);

}  // namespace quorvane::service
