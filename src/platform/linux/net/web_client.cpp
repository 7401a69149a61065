// The HTTP and WebSocket clients share one file because Beast is slow to compile.

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <mutex>
#include <thread>

#include "base/url.h"
#include "platform/http_client.h"
#include "platform/linux/net/web_stream.h"
#include "platform/web_socket.h"

namespace quorvane::platform {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

// Limits both an HTTP reply's body and a WebSocket message to 16 MiB, so that a server cannot make
// the client buffer without end.
constexpr size_t kLargestReply = 16 * 1024 * 1024;
/// A silent server is pinged after half of this and given up after all of it. Nothing else would
/// notice a connection that a change of network has stranded.
constexpr auto kIdleLimit = 40s;
/// Passwords and tokens travel on these connections.
constexpr std::string_view kInTheClear =
    "refusing an unencrypted address beyond this computer: use https:// or wss://";

http::request<http::string_body> toMessage(const HttpRequest& request, const Url& url) {
  http::request<http::string_body> message;
  message.method_string(request.method);
  message.target(url.target);
  message.set(http::field::host, url.authority());
  // Set after Host, so a caller's header of that name replaces the one from the URL.
  for (const auto& [name, value] : request.headers) message.set(name, value);
  // Each request has a connection of its own, and this asks the server to close it after the
  // reply.
  message.keep_alive(false);
  message.body() = request.body;
  // Derives Content-Length from the body, so it must follow the assignment above.
  message.prepare_payload();
  return message;
}

}  // namespace

// Runs the exchange on the calling thread, with one deadline shared by lookup, connection, TLS
// handshake, write and read. `error` is for exchanges that could not be completed; a 404 is a
// completed one and comes back as a status.
HttpResponse httpRequest(const HttpRequest& request, const std::stop_token& stop) {
  const auto url = Url::parse(request.url);
  if (!url || !url->scheme.starts_with("http")) return {.error = "not an HTTP address"};
  if (!url->keepsSecrets()) return {.error = std::string(kInTheClear)};

  const Instant deadline = monotonicNow() + request.timeout;
  const auto message = toMessage(request, *url);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> reply;
  reply.body_limit(kLargestReply);
  // A reply to HEAD may state a length but carries no body, and without this the read would wait
  // for one.
  reply.skip(message.method() == http::verb::head);

  BlockingIo io;
  WebStream stream(io);
  // Declared after `io` so that it is destroyed first; its destructor waits for a callback running
  // on another thread, which therefore never meets a dead `io`. If stop was already requested, the
  // callback runs right here and the connection attempt gives up.
  const std::stop_callback onStop(stop, [&] { io.cancel(); });

  ErrorCode error = stream.connect(*url, deadline);
  if (!error) error = io.await(deadline, [&](auto done) { http::async_write(stream, message, done); });
  if (!error) error = io.await(deadline, [&](auto done) { http::async_read(stream, buffer, reply, done); });
  if (error) return {.error = error.message()};
  return {.status = static_cast<int>(reply.get().result_int()), .body = std::move(reply.get().body())};
}

/// All I/O happens on the thread that is inside `connect`, `receive` or the destructor.
class WebSocket::Connection {
 public:
  ~Connection() {
    // A courtesy that is never waited for: the close frame goes out if the socket takes it now.
    if (!socket_.is_open()) return;
    socket_.async_close(beast::websocket::close_code::normal, [](ErrorCode) {});
    // Runs only the handlers that are ready and returns without waiting.
    io_.context().poll();
  }

  bool connect(std::string_view address, Micros timeout) {
    const Instant deadline = monotonicNow() + timeout;
    const auto url = Url::parse(address);
    if (!url || !url->scheme.starts_with("ws")) return fail("not a WebSocket address");
    if (!url->keepsSecrets()) return fail(std::string(kInTheClear));

    // The handshake needs no timeout of its own because `await` already holds it to the deadline.
    socket_.set_option(
        beast::websocket::stream_base::timeout{.handshake_timeout = beast::websocket::stream_base::none(),
                                               .idle_timeout = kIdleLimit,
                                               .keep_alive_pings = true});
    socket_.read_message_max(kLargestReply);
    // The lower layer does the lookup, TCP and TLS; the WebSocket handshake then runs over it
    // within the same deadline.
    ErrorCode error = socket_.next_layer().connect(*url, deadline);
    if (!error) {
      error = io_.await(deadline,
                        [&](auto done) { socket_.async_handshake(url->authority(), url->target, done); });
    }
    if (error) return fail(error.message());
    // Set last, so `send` refuses text until the handshake is complete.
    connected_ = true;
    return true;
  }

  // Other threads may call this: the text is posted, so `outbox_` is touched only where the
  // handlers run. True means queued, not sent, and a later write failure shows up in `error`.
  bool send(std::string text) {
    if (!isOpen()) return false;

    boost::asio::post(io_.context(), [this, text = std::move(text)]() mutable {
      outbox_.push_back(std::move(text));
      // Beast allows one write at a time. A size of 1 means that none was under way; otherwise the
      // running write's handler goes on to this text.
      if (outbox_.size() == 1) writeNext();
    });
    // The connection's own thread may not call `receive` next, so it starts the write here.
    if (std::this_thread::get_id() == owner_) io_.context().poll();
    return true;
  }

  Received receive(Micros timeout) {
    // A timeout leaves the read running, and the next call waits for that same read. A `send` on
    // this thread may also have completed it while polling, and then `message_` is already
    // waiting.
    if (isOpen() && !reading_ && !message_) readNext();
    io_.runUntil(monotonicNow() + timeout, [&] { return message_ || !isOpen(); });
    // A message that has arrived is delivered even if the connection has failed since; the next
    // call then reports kClosed.
    if (message_) return {Received::Status::kMessage, *std::exchange(message_, std::nullopt)};
    return {isOpen() ? Received::Status::kTimedOut : Received::Status::kClosed};
  }

  void cancel() {
    // Recorded before the stop, so that the aborted operations it causes cannot put their own
    // reason first.
    fail("cancelled");
    io_.cancel();
  }

  void adoptThisThread() { owner_ = std::this_thread::get_id(); }

  std::string error() const {
    const std::lock_guard lock(errorMutex_);
    return error_;
  }

 private:
  // Nothing clears `error_`, so after its first failure a connection stays closed for good.
  bool isOpen() const { return connected_ && error().empty(); }

  /// Keeps the first reason, which is the cause of any later ones. Always false.
  bool fail(std::string reason) {
    const std::lock_guard lock(errorMutex_);
    if (error_.empty()) error_ = std::move(reason);
    return false;
  }

  void readNext() {
    reading_ = true;
    socket_.async_read(inbox_, [this](ErrorCode error, size_t) {
      reading_ = false;
      if (error) {
        fail(error.message());
        return;
      }
      message_ = beast::buffers_to_string(inbox_.data());
      // Beast appends to the buffer, so the next message would otherwise begin with this one.
      inbox_.clear();
    });
  }

  void writeNext() {
    socket_.async_write(boost::asio::buffer(outbox_.front()), [this](ErrorCode error, size_t) {
      if (error) {
        fail(error.message());
        return;
      }
      // Removed only now because the write refers to the string's own memory. Adding to the end of
      // a deque leaves that string where it is.
      outbox_.pop_front();
      if (!outbox_.empty()) writeNext();
    });
  }

  // `socket_` is built on `io_` and its operations use the buffers, so it is declared after them
  // and destroyed before them.
  BlockingIo io_;
  beast::flat_buffer inbox_;
  std::deque<std::string> outbox_;
  beast::websocket::stream<WebStream, false> socket_{io_};
  std::optional<std::string> message_;
  bool reading_ = false;

  // `send` compares this on whichever thread calls it, while `connect` and `receive` set it.
  std::atomic<std::thread::id> owner_;
  std::atomic<bool> connected_ = false;
  mutable std::mutex errorMutex_;
  std::string error_;
};

WebSocket::WebSocket() : connection_(std::make_unique<Connection>()) {}

WebSocket::~WebSocket() = default;

bool WebSocket::connect(std::string_view url, Micros timeout) {
  connection_->adoptThisThread();
  return connection_->connect(url, timeout);
}

bool WebSocket::send(std::string text) {
  return connection_->send(std::move(text));
}

WebSocket::Received WebSocket::receive(Micros timeout) {
  // The thread may differ from one call to the next, so it is noted each time, before any handlers
  // run.
  connection_->adoptThisThread();
  return connection_->receive(timeout);
}

void WebSocket::cancel() {
  connection_->cancel();
}

std::string WebSocket::error() const {
  return connection_->error();
}

}  // namespace quorvane::platform
