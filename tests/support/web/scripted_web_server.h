#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorvane::test {

struct WebRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;
  std::string body;
};

struct WebReply {
  unsigned status = 200;
  std::string body;
};

/// The server's end of a WebSocket.
struct WebPeer {
  std::function<std::optional<std::string>()> read;  ///< Nothing once the client has gone.
  std::function<void(const std::string&)> write;
};

struct WebScript {
  std::function<WebReply(const WebRequest&)> onRequest;
  std::function<void(const WebPeer&)> onSocket;  ///< The connection drops when it returns.
  /// Turns TLS on, with a self-signed certificate for this name: "DNS:localhost" or "IP:127.0.0.1".
  std::string certifiedName;
};

/// An HTTP and WebSocket server on a free loopback port. Each connection gets a thread.
class ScriptedWebServer {
 public:
  explicit ScriptedWebServer(WebScript script);
  ~ScriptedWebServer();

  [[nodiscard]] std::string url(const std::string& scheme, const std::string& host = "127.0.0.1") const;
  [[nodiscard]] std::string certificatePem() const;

 private:
  class Listener;
  std::unique_ptr<Listener> listener_;
};

}  // namespace quorvane::test
