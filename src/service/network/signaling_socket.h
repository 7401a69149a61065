/*
 * Makes one WebSocket a peer of the signalling. A coroutine reads messages and hands them on one
 * by one, while outgoing ones wait in a queue that a chain of write handlers empties. Closing the
 * socket from either side fails the pending read, which ends the coroutine's loop and tells the
 * signalling that the peer is gone.
 */
#pragma once

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>

#include "service/network/connection.h"
#include "service/signaling/signaling.h"

namespace quorvane::service {

namespace beast = boost::beast;

/// Joins one WebSocket to the signalling rules. Owned through a shared pointer, on the web thread.
template <typename Stream>
class SignalingSocket final : public Peer, public std::enable_shared_from_this<SignalingSocket<Stream>> {
 public:
  /// A ping goes out half-way through `silenceLimit`, so only a dead peer stays silent that long.
  SignalingSocket(Stream stream, std::chrono::seconds silenceLimit) : socket_(std::move(stream)) {
    // The TCP stream's own deadline may still be running from the HTTP request and would cut a
    // healthy socket; the WebSocket timeouts below take over.
    beast::get_lowest_layer(socket_).expires_never();
    socket_.set_option(beast::websocket::stream_base::timeout{
        .handshake_timeout = kHandshakeLimit, .idle_timeout = silenceLimit, .keep_alive_pings = true});
    socket_.read_message_max(kMaxMessageBytes);
    socket_.auto_fragment(false);
  }

  asio::awaitable<void> serve(const beast::http::request<beast::http::string_body>& upgrade,
                              std::string source, Signaling& signaling) {
    // A failed handshake throws here, before the signalling has heard of this peer, so there is
    // nothing to take back.
    co_await socket_.async_accept(upgrade, asio::use_awaitable);
    signaling.onOpened(*this, std::move(source), wallNow());
    beast::error_code error;
    while (!error) {
      // `text` points into this buffer, so it is valid only until `onMessage` returns.
      beast::flat_buffer message;
      co_await socket_.async_read(message, asio::redirect_error(asio::use_awaitable, error));
      const std::string_view text(static_cast<const char*>(message.data().data()), message.size());
      if (!error) signaling.onMessage(*this, text, wallNow());
    }
    signaling.onClosed(*this, wallNow());
    close();
  }

  void send(std::string message) override {
    if (queuedBytes_ + message.size() > kMaxQueuedBytes) return close();
    queuedBytes_ += message.size();
    queue_.push_back(std::move(message));
    // Beast allows one write at a time. A size of one means that none was under way; with two or
    // more, the handler of the current write gets to this message.
    if (queue_.size() == 1) writeNext();
  }

  void close() override { beast::get_lowest_layer(socket_).close(); }

 private:
  static constexpr auto kHandshakeLimit = 10s;
  static constexpr size_t kMaxMessageBytes = 1 << 20;
  /// A peer that lets this much pile up has stopped reading.
  static constexpr size_t kMaxQueuedBytes = 8 << 20;

  void writeNext() {
    // The message stays at the front until it is written, because the buffer only refers to its
    // bytes, and the handler's shared pointer keeps the queue alive. After an error the front is
    // never popped, so the size cannot return to one and no later `send` starts another write.
    socket_.async_write(asio::buffer(queue_.front()),
                        [this, self = this->shared_from_this()](beast::error_code error, size_t) {
                          if (error) return close();
                          queuedBytes_ -= queue_.front().size();
                          queue_.pop_front();
                          if (!queue_.empty()) writeNext();
                        });
  }

  beast::websocket::stream<Stream, /*deflateSupported=*/false> socket_;
  std::deque<std::string> queue_;
  size_t queuedBytes_ = 0;
};

}  // namespace quorvane::service
