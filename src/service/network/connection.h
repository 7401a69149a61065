#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <utility>

namespace boost::asio {
class thread_pool;
namespace ssl {
class context;
}
}  // namespace boost::asio

namespace quorvane::service {

struct Service;

namespace asio = boost::asio;

/// Serve one accepted connection until it ends. A broken one ends with an exception. `patience` bounds
/// the TLS handshake, each request and response, and the idle time between requests. Slow work that
/// touches no state of the service runs on `workers`.
asio::awaitable<void> servePlain(asio::ip::tcp::socket socket, Service& service, asio::thread_pool& workers,
                                 std::chrono::seconds patience);
asio::awaitable<void> serveTls(asio::ip::tcp::socket socket, asio::ssl::context& tls, Service& service,
                               asio::thread_pool& workers, std::chrono::seconds patience);

}  // namespace quorvane::service
