/*
 * Puts TLS on an accepted socket, then serves HTTP over it; a failed handshake throws before any
 * HTTP is read.
 */
#include <boost/asio/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "service/network/http_connection.h"

namespace quorvane::service {

asio::awaitable<void> serveTls(asio::ip::tcp::socket socket, asio::ssl::context& tls, Service& service,
                               asio::thread_pool& workers, std::chrono::seconds patience) {
  asio::ssl::stream<beast::tcp_stream> stream(std::move(socket), tls);
  // Set before the handshake, so that a client that connects and stays silent does not hold its
  // place.
  beast::get_lowest_layer(stream).expires_after(patience);
  co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
  co_await serveHttp(std::move(stream), service, workers, patience);
}

}  // namespace quorvane::service
