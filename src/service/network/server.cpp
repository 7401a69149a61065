#include "service/network/server.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <sys/resource.h>

#include <iostream>
#include <map>

#include "base/text.h"
#include "base/url.h"
#include "service/common/source_key.h"
#include "service/network/connection.h"
#include "service/network/datagram_servers.h"
#include "service/service.h"

namespace quorvane::service {
namespace {

using asio::ip::tcp;
using boost::system::error_code;

/// Each connection may hold a whole request body in memory.
constexpr size_t kMostConnections = 900;
/// Open files that are not connections: the database and its journal, the UDP ports, the event loops'
/// own descriptors, and room for an accepted socket that is turned away.
constexpr rlim_t kReservedFiles = 32;
constexpr auto kAcceptPause = 100ms;
/// Sockets that never introduce themselves are let go within a second of their time.
constexpr auto kExpiryInterval = 1s;
/// A household or an office behind one address needs a few connections for each app and agent. A
/// quarter of the cap, so that a few sources cannot take it all.
constexpr size_t kMostConnectionsPerSource = 64;
constexpr size_t kShareOfOneSource = 4;
constexpr size_t kWorkers = 3;

asio::ip::address listenAddress(const Options& options) {
  error_code error;
  const auto address = asio::ip::make_address(options.listenAddress, error);
  if (error) throw std::invalid_argument(concat(options.listenAddress, " is not an IP address"));
  if (!address.is_loopback() && !options.usesTls()) {
    throw std::invalid_argument("beyond loopback only TLS is served: give --cert and --key");
  }
  return address;
}

std::optional<asio::ssl::context> loadTls(const Options& options) {
  if (!options.usesTls()) return std::nullopt;
  asio::ssl::context tls(asio::ssl::context::tls_server);
  SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
  error_code error;
  tls.use_certificate_chain_file(options.certificateFile, error);
  if (error) throw std::runtime_error(concat("cannot use ", options.certificateFile, ": ", error.message()));
  tls.use_private_key_file(options.keyFile, asio::ssl::context::pem, error);
  if (error) throw std::runtime_error(concat("cannot use ", options.keyFile, ": ", error.message()));
  return tls;
}

/// So many that the service never runs out of descriptors, which would stall new connections in the
/// queue and fail the database.
size_t connectionCap() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kMostConnections;
  if (files.rlim_cur <= kReservedFiles) {
    throw std::runtime_error(concat("the limit of open files (", files.rlim_cur, ") is too low"));
  }
  return std::min<size_t>(kMostConnections, files.rlim_cur - kReservedFiles);
}

tcp::acceptor listenOn(asio::io_context& io, const tcp::endpoint& local) {
  try {
    return {io, local};
  } catch (const boost::system::system_error& failure) {
    throw std::runtime_error(concat("cannot listen on TCP ", local, ": ", failure.code().message()));
  }
}

/// The API and the signalling socket, on the calling thread.
class Server {
 public:
  explicit Server(const Options& options)
      : patience_(options.patience),
        maxConnections_(connectionCap()),
        maxPerSource_(
            std::max<size_t>(1, std::min(kMostConnectionsPerSource, maxConnections_ / kShareOfOneSource))),
        tls_(loadTls(options)),
        acceptor_(listenOn(io_, {listenAddress(options), options.port})),
        datagrams_(acceptor_.local_endpoint().address(), options.port),
        service_(options.dataFolder, datagrams_.desk()) {}

  void run() {
    stopSignals_.async_wait([this](error_code, int) { io_.stop(); });
    const auto stopOnFailure = [](const std::exception_ptr& failure) {
      if (failure) std::rethrow_exception(failure);
    };
    asio::co_spawn(io_, acceptForever(), stopOnFailure);
    asio::co_spawn(io_, expireForever(), stopOnFailure);

    const tcp::endpoint local = acceptor_.local_endpoint();
    const Url url{
        .scheme = tls_ ? "https" : "http", .host = local.address().to_string(), .port = local.port()};
    std::cout << "quorvane-service ready on " << url.toString() << " (relay on UDP " << datagrams_.relayPort()
              << ")" << std::endl;
    io_.run();
  }

 private:
  asio::awaitable<void> acceptForever() {
    for (;;) {
      error_code error;
      tcp::socket socket = co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, error));
      if (error) {
        co_await pause(kAcceptPause);  // Out of descriptors, most likely: trying at once would spin.
      } else if (connections_ < maxConnections_) {
        serve(std::move(socket));
      }  // Otherwise the socket closes here: the client learns at once, and may try again.
    }
  }

  void serve(tcp::socket socket) {
    error_code error;
    const std::string source = sourceKey(socket.remote_endpoint(error).address().to_string());
    if (error) return;
    if (perSource_[source] == maxPerSource_) return;  // It closes here, as above.
    socket.set_option(tcp::no_delay(true), error);
    ++connections_;
    ++perSource_[source];
    asio::co_spawn(io_,
                   tls_ ? serveTls(std::move(socket), *tls_, service_, workers_, patience_)
                        : servePlain(std::move(socket), service_, workers_, patience_),
                   [this, source](const std::exception_ptr& /*brokenConnection*/) {
                     --connections_;
                     if (--perSource_[source] == 0) perSource_.erase(source);
                   });
  }

  asio::awaitable<void> expireForever() {
    for (;;) {
      co_await pause(kExpiryInterval);
      service_.signaling.expire(wallNow());
    }
  }

  asio::awaitable<void> pause(Millis duration) {
    asio::steady_timer timer(io_, duration);
    co_await timer.async_wait(asio::use_awaitable);
  }

  std::chrono::seconds patience_;
  size_t maxConnections_;
  size_t maxPerSource_;
  std::optional<asio::ssl::context> tls_;
  asio::io_context io_{1};
  asio::signal_set stopSignals_{io_, SIGTERM, SIGINT};
  tcp::acceptor acceptor_;
  DatagramServers datagrams_;
  Service service_;
  size_t connections_ = 0;
  std::map<std::string, size_t> perSource_;
  /// Drawing a captcha takes about 9 ms and hashing a password about 30: elsewhere than the loop, which
  /// serves every socket. Last, so that it ends first, while what its work refers to is still there.
  asio::thread_pool workers_{kWorkers};
};

}  // namespace

void runServer(const Options& options) {
  Server(options).run();
}

}  // namespace quorvane::service
