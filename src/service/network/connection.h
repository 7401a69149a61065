#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <utility>

namespace boost::asio::ssl {
class context;
}

namespace quorvane::service {

struct Service;

namespace asio = boost::asio;

/// Serve one accepted connection until it ends. A broken one ends with an exception.
asio::awaitable<void> servePlain(asio::ip::tcp::socket socket, Service& service);
asio::awaitable<void> serveTls(asio::ip::tcp::socket socket, asio::ssl::context& tls, Service& service);

}  // namespace quorvane::service
