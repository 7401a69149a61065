#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/http.hpp>

#include "service/api/api.h"
#include "service/network/signaling_socket.h"
#include "service/service.h"

namespace quorvane::service {

namespace http = beast::http;

/// Room for the largest log upload with every character escaped.
inline constexpr uint64_t kMaxBodyBytes = 2 << 20;

inline http::response<http::string_body> toHttp(ApiResponse answer, bool keepAlive) {
  http::response<http::string_body> response;
  response.result(static_cast<unsigned>(answer.status));
  response.set(http::field::content_type, "application/json; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  if (!answer.location.empty()) response.set(http::field::location, answer.location);
  response.keep_alive(keepAlive);
  response.body() = std::move(answer.body);
  response.prepare_payload();
  return response;
}

inline ApiResponse refuseUnreadable(beast::error_code error) {
  return ApiResponse::refusing(error == http::error::body_limit
                                   ? Refusal(Status::TooLarge, "请求内容过大")
                                   : Refusal(Status::BadRequest, "请求格式错误"));
}

inline ApiRequest fromHttp(http::request<http::string_body> request, const std::string& source) {
  return {.method = request.method_string(),
          .target = request.target(),
          .authorization = request[http::field::authorization],
          .body = std::move(request.body()),
          .source = source};
}

/// Closing with unread input would reset the connection, and the client could lose our last response.
inline asio::awaitable<void> drainAndClose(beast::tcp_stream& stream) {
  stream.socket().shutdown(asio::socket_base::shutdown_send);
  std::array<char, 4096> ignored;
  beast::error_code error;
  while (!error) {
    co_await stream.async_read_some(asio::buffer(ignored), asio::redirect_error(asio::use_awaitable, error));
  }
}

/// A coroutine keeps its parameters, where a lambda's captures would go with the lambda.
inline asio::awaitable<Groundwork> doGroundwork(Prework work) {
  co_return work();
}

/// The request's slow work, done on `workers`; the caller goes on where it was.
inline asio::awaitable<Groundwork> groundworkFor(Service& service, const ApiRequest& request,
                                                 asio::thread_pool& workers) {
  Prework work = prepare(service, request, wallNow());
  if (!work) co_return Groundwork{};
  co_return co_await asio::co_spawn(workers, doGroundwork(std::move(work)), asio::use_awaitable);
}

/// Answers requests in turn, until the client leaves, upgrades to the signalling socket, or keeps us
/// waiting longer than `patience`.
template <typename Stream>
asio::awaitable<void> serveHttp(Stream stream, Service& service, asio::thread_pool& workers,
                                std::chrono::seconds patience) {
  beast::tcp_stream& tcp = beast::get_lowest_layer(stream);
  const std::string source = tcp.socket().remote_endpoint().address().to_string();
  beast::flat_buffer buffer;
  for (bool keepAlive = true; keepAlive;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kMaxBodyBytes);
    beast::error_code error;
    tcp.expires_after(patience);
    co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
    if (error == http::error::end_of_stream || error == beast::error::timeout) co_return;

    if (!error && beast::websocket::is_upgrade(parser.get()) && parser.get().target() == "/ws") {
      // A silent peer is pinged after `patience`, and is gone when it stays silent as long again.
      const auto socket = std::make_shared<SignalingSocket<Stream>>(std::move(stream), 2 * patience);
      co_await socket->serve(parser.get(), source, service.signaling);
      co_return;
    }

    keepAlive = !error && parser.get().keep_alive();
    ApiResponse answered = refuseUnreadable(error);
    if (!error) {
      const ApiRequest request = fromHttp(parser.release(), source);
      Groundwork groundwork = co_await groundworkFor(service, request, workers);
      answered = answer(service, request, wallNow(), std::move(groundwork));
    }
    const auto response = toHttp(std::move(answered), keepAlive);
    tcp.expires_after(patience);
    co_await http::async_write(stream, response, asio::use_awaitable);
  }
  co_await drainAndClose(tcp);
}

}  // namespace quorvane::service
