#include "support/web/scripted_web_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/x509v3.h>

#include <list>
#include <thread>

#include "base/bytes.h"
#include "base/handle.h"
#include "base/text.h"

namespace quorvane::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;

/// Gives `tls` a new key and a certificate for it, which is returned as PEM.
std::string certify(asio::ssl::context& tls, const std::string& name) {
  const Handle<EVP_PKEY, EVP_PKEY_free> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  const Handle<X509, X509_free> owner(X509_new());
  X509* certificate = owner.get();
  X509_set_version(certificate, X509_VERSION_3);
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
  X509_NAME* subject = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, asBytes("Tests").data(), -1, -1, 0);
  X509_set_issuer_name(certificate, subject);
  X509_set_pubkey(certificate, key.get());
  const Handle<X509_EXTENSION, X509_EXTENSION_free> names(
      X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, name.c_str()));
  X509_add_ext(certificate, names.get(), -1);
  X509_sign(certificate, key.get(), nullptr);
  SSL_CTX_use_certificate(tls.native_handle(), certificate);
  SSL_CTX_use_PrivateKey(tls.native_handle(), key.get());

  const Handle<BIO, BIO_free> pem(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(pem.get(), certificate);
  std::string text(BIO_ctrl_pending(pem.get()), '\0');
  BIO_read(pem.get(), text.data(), static_cast<int>(text.size()));
  return text;
}

template <typename Stream>
void playSocket(Stream& stream, const Request& upgrade, const WebScript& script) {
  beast::websocket::stream<Stream&, false> socket(stream);
  socket.accept(upgrade);
  const auto read = [&]() -> std::optional<std::string> {
    beast::flat_buffer message;
    beast::error_code error;
    socket.read(message, error);
    if (error) return std::nullopt;
    return beast::buffers_to_string(message.data());
  };
  script.onSocket({read, [&](const std::string& text) { socket.write(asio::buffer(text)); }});
}

void play(auto& stream, const WebScript& script) {
  beast::flat_buffer buffer;
  Request request;
  http::read(stream, buffer, request);
  if (beast::websocket::is_upgrade(request)) return playSocket(stream, request, script);

  WebRequest seen{.method = request.method_string(), .target = request.target(), .body = request.body()};
  for (const auto& header : request) seen.headers[header.name_string()] = header.value();
  const WebReply reply = script.onRequest(seen);
  http::response<http::string_body> response(http::status{reply.status}, request.version(), reply.body);
  response.prepare_payload();
  http::write(stream, response);
}

}  // namespace

class ScriptedWebServer::Listener {
 public:
  explicit Listener(WebScript script)
      : script_(std::move(script)),
        pem_(script_.certifiedName.empty() ? "" : certify(tls_, script_.certifiedName)),
        accepting_([this] { acceptAll(); }) {}

  ~Listener() {
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    accepting_.join();
    for (const Client& client : clients_) ::shutdown(client.line.get(), SHUT_RDWR);
  }

  [[nodiscard]] uint16_t port() const { return acceptor_.local_endpoint().port(); }
  [[nodiscard]] const std::string& pem() const { return pem_; }

 private:
  struct Client {
    UniqueFd line;  ///< A second descriptor, through which the destructor ends a blocked read.
    std::jthread thread;
  };

  void acceptAll() {
    for (beast::error_code error;;) {
      Tcp::socket socket = acceptor_.accept(error);
      if (error) return;
      Client& client = clients_.emplace_back();
      client.line = UniqueFd(fcntl(socket.native_handle(), F_DUPFD_CLOEXEC, 0));
      client.thread = std::jthread([this, socket = std::move(socket)]() mutable { serve(socket); });
    }
  }

  void serve(Tcp::socket& socket) {
    try {
      if (pem_.empty()) {
        play(socket, script_);
      } else {
        asio::ssl::stream<Tcp::socket&> secure(socket, tls_);
        secure.handshake(asio::ssl::stream_base::server);
        play(secure, script_);
      }
    } catch (const beast::system_error&) {
      // The client hung up, which is the test's to judge.
    }
    ::shutdown(socket.native_handle(), SHUT_RDWR);
  }

  const WebScript script_;
  asio::io_context context_;
  asio::ssl::context tls_{asio::ssl::context::tls_server};
  const std::string pem_;
  Tcp::acceptor acceptor_{context_, {asio::ip::address_v4::loopback(), 0}};
  std::list<Client> clients_;
  std::thread accepting_;
};

ScriptedWebServer::ScriptedWebServer(WebScript script)
    : listener_(std::make_unique<Listener>(std::move(script))) {}

ScriptedWebServer::~ScriptedWebServer() = default;

std::string ScriptedWebServer::url(const std::string& scheme, const std::string& host) const {
  return concat(scheme, "://", host, ':', listener_->port());
}

std::string ScriptedWebServer::certificatePem() const {
  return listener_->pem();
}

}  // namespace quorvane::test
