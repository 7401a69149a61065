/*
 * Moves an accepted TCP socket into a Beast stream, which can time its operations out, and serves
 * HTTP on it unencrypted.
 */
#include "service/network/http_connection.h"

namespace quorvane::service {

asio::awaitable<void> servePlain(asio::ip::tcp::socket socket, Service& service, asio::thread_pool& workers,
                                 std::chrono::seconds patience) {
  return serveHttp(beast::tcp_stream(std::move(socket)), service, workers, patience);
}

}  // namespace quorvane::service
