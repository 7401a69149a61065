/*
 * Builds blocking, cancellable network steps on Asio and hides TCP and TLS behind one stream type
 * for Beast. BlockingIo runs the io_context on the calling thread until an operation completes,
 * the deadline passes or a stop is requested. WebStream uses it to look up the host, connect and,
 * for a secure address, perform the TLS handshake; reads and writes then go to the layer in use.
 * The BlockingIo must outlive the streams made on it.
 */
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <optional>

#include "base/settings.h"
#include "base/url.h"
#include "platform/name_lookup.h"

namespace quorvane::platform {

using ErrorCode = boost::system::error_code;

/// Turns Asio's operations into blocking calls with a deadline. Any thread may cancel.
class BlockingIo {
 public:
  [[nodiscard]] boost::asio::io_context& context() { return context_; }
  [[nodiscard]] std::stop_token stopToken() const { return stop_.get_token(); }

  /// Runs handlers until `finished` holds, or says why it gave up.
  ErrorCode runUntil(Instant deadline, auto finished) {
    // The stop is tested first, so a cancelled run reports operation_aborted even if its work has
    // just finished.
    while (!stop_.stop_requested()) {
      if (finished()) return {};
      // Handlers that are ready run even when the deadline has passed; waiting starts only when
      // there are none. One handler runs per round, so `finished` is asked again after each.
      if (context_.poll_one() == 0 && context_.run_one_until(deadline) == 0)
        return boost::asio::error::timed_out;
    }
    return boost::asio::error::operation_aborted;
  }

  /// Gives `start` a completion handler and waits for it. After an error the stream is only fit to
  /// be destroyed.
  ErrorCode await(Instant deadline, auto start) {
    // Shared with the handler, which may still run or be destroyed after this call has given up
    // and returned.
    const auto result = std::make_shared<std::optional<ErrorCode>>();
    // The trailing parameters swallow whatever else an operation reports, such as a byte count or
    // the chosen endpoint.
    start([result](ErrorCode error, const auto&...) { *result = error; });
    const ErrorCode gaveUp = runUntil(deadline, [&] { return result->has_value(); });
    return gaveUp ? gaveUp : **result;
  }

  void cancel() {
    stop_.request_stop();
    // An empty handler wakes a thread waiting in `run_one_until`, which then sees the stop
    // requested above. The stop is never withdrawn, so later operations on this object give up at
    // once.
    boost::asio::post(context_, [] {});
  }

 private:
  boost::asio::io_context context_;
  // Without this guard the context would stop whenever it ran out of work, and `runUntil` would
  // take the immediate 0 for a timeout.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keepRunning_{
      context_.get_executor()};
  std::stop_source stop_;
};

/// A TCP stream that is under verified TLS when its address asks for that. Hiding the difference
/// here lets Beast's protocol code be compiled once.
class WebStream {
 public:
  using Tcp = boost::asio::ip::tcp;
  using executor_type = Tcp::socket::executor_type;

  explicit WebStream(BlockingIo& io) : io_(io), socket_(io.context()) {}

  ErrorCode connect(const Url& url, Instant deadline) {
    std::vector<Tcp::endpoint> endpoints;
    // The lookup runs outside the io_context, so it is given the deadline and the stop token
    // directly.
    for (const SocketAddress& address : NameLookup(url.host, url.port).wait(deadline, io_.stopToken())) {
      endpoints.emplace_back(boost::asio::ip::make_address(address.ip()), address.port());
    }
    // A lookup that timed out or was cancelled also ends here, with an empty list.
    if (endpoints.empty()) return boost::asio::error::host_not_found;

    ErrorCode error =
        io_.await(deadline, [&](auto done) { boost::asio::async_connect(socket_, endpoints, done); });
    if (error) return error;
    // Lets small messages leave without waiting for earlier ones to be acknowledged. A refusal is
    // not treated as a failed connection.
    socket_.set_option(Tcp::no_delay(true), error);
    return url.isSecure() ? startTls(url.host, deadline) : ErrorCode();
  }

  // What Beast expects of a stream.

  executor_type get_executor() { return socket_.get_executor(); }
  Tcp::socket& next_layer() { return socket_; }

  template <typename Handler>
  void async_read_some(const auto& buffers, Handler&& handler) {
    if (tls_) return tls_->async_read_some(buffers, std::forward<Handler>(handler));
    socket_.async_read_some(buffers, std::forward<Handler>(handler));
  }

  template <typename Handler>
  void async_write_some(const auto& buffers, Handler&& handler) {
    if (tls_) return tls_->async_write_some(buffers, std::forward<Handler>(handler));
    socket_.async_write_some(buffers, std::forward<Handler>(handler));
  }

  template <typename Handler>
  friend void async_teardown(boost::beast::role_type role, WebStream& stream, Handler&& handler) {
    // Ends at the TCP socket, whether or not TLS lies above it.
    boost::beast::websocket::async_teardown(role, stream.socket_, std::forward<Handler>(handler));
  }

 private:
  ErrorCode startTls(const std::string& host, Instant deadline) {
    namespace ssl = boost::asio::ssl;
    ErrorCode error;
    ssl::context trust(ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(trust.native_handle(), TLS1_2_VERSION);
    trust.set_verify_mode(ssl::verify_peer);
    trust.set_default_verify_paths(error);
    if (const std::string caFile = Settings::fromEnvironment().caFile; !caFile.empty()) {
      // Adds to the system's certificates; `error` then holds the outcome of this load.
      trust.load_verify_file(caFile, error);
    }
    if (error) return error;

    // The stream holds its own reference to the context.
    tls_.emplace(socket_, trust);
    SSL* session = tls_->native_handle();
    // Verifying the chain alone would accept a valid certificate issued for some other host, so
    // the expected name is set before the handshake. A numeric address is matched as an IP and
    // sent without SNI, which carries only host names; a name is set for both.
    const bool nameIsSet = SocketAddress::parse(host, 0)
                               ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), host.c_str()) == 1
                               : SSL_set1_host(session, host.c_str()) == 1 &&
                                     SSL_set_tlsext_host_name(session, host.c_str()) == 1;
    if (!nameIsSet) return boost::asio::error::invalid_argument;
    return io_.await(deadline, [&](auto done) { tls_->async_handshake(ssl::stream_base::client, done); });
  }

  BlockingIo& io_;
  Tcp::socket socket_;
  // Set only for secure addresses. It refers to `socket_`, so it must be declared after it.
  std::optional<boost::asio::ssl::stream<Tcp::socket&>> tls_;
};

}  // namespace quorvane::platform
