/*
 * Turns the command line into `Options`, beginning with the defaults and overwriting a field for
 * each option met, so a repeated option keeps its last value. Single values are checked as they
 * are read, and the rule that joins two options once all are known. The first mistake throws, and
 * no partial result gets out.
 */
#include "service/options.h"

#include <stdexcept>

#include "base/text.h"

namespace quorvane::service {

Options Options::parse(std::span<const std::string_view> arguments) {
  Options options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view name = arguments[i];
    // Steps `i` onto the value, so that the loop does not take it for an option name: with `--port
    // 80`, `i` goes from 0 to 1 here and the loop goes on at 2. Whatever follows counts as the
    // value, even if it begins with dashes.
    const auto value = [&] {
      if (++i == arguments.size()) throw std::invalid_argument(concat(name, " needs a value"));
      return arguments[i];
    };
    if (name == "--help") {
      // Parsing goes on, so a mistake elsewhere on the line still throws.
      options.help = true;
    } else if (name == "--listen") {
      options.listenAddress = value();
    } else if (name == "--port") {
      const auto port = parseInteger<uint16_t>(value());
      // Tests for a missing number, not for zero: port 0 is accepted.
      if (!port) throw std::invalid_argument("--port needs a number from 0 to 65535");
      options.port = *port;
    } else if (name == "--data") {
      options.dataFolder = value();
    } else if (name == "--timeout") {
      constexpr int kMostPatience = 3600;
      const auto seconds = parseInteger<int>(value());
      if (!seconds || *seconds < 1 || *seconds > kMostPatience) {
        throw std::invalid_argument("--timeout needs a number of seconds from 1 to 3600");
      }
      options.patience = std::chrono::seconds(*seconds);
    } else if (name == "--cert") {
      options.certificateFile = value();
    } else if (name == "--key") {
      options.keyFile = value();
    } else {
      throw std::invalid_argument(concat("unknown option ", name));
    }
  }
  // Only after the loop, as the two may come in either order. `usesTls()` looks at the certificate
  // alone and relies on this check for the key.
  if (options.certificateFile.empty() != options.keyFile.empty()) {
    throw std::invalid_argument("--cert and --key go together");
  }
  return options;
}

// The figures in this text are typed by hand: a change to the defaults in `Options`, to the
// longest patience above or to the connection caps in server.cpp must be repeated here.
std::string_view Options::usage() {
  return R"(Usage: quorvane-service [--listen ADDRESS] [--port N] [--data DIR] [--timeout SECONDS]
                        [--cert FILE --key FILE]

Accounts, signalling, STUN and a relay for Quorvane.

  --listen ADDRESS  IP address to serve on (default 127.0.0.1). Beyond loopback, TLS is required.
  --port N          TCP port of the API and of the WebSocket at /ws, and UDP port of the relay
                    (default 23880; 0 takes free ones). STUN answers on UDP 3478 and 3479.
  --data DIR        Folder of the database (default $XDG_DATA_HOME/Quorvane/service).
  --timeout SECONDS How long a client has to send one request or to take its response, and
                    how long a connection may stay idle between requests (default 30). A
                    silent signalling socket is pinged after as long, and dropped after twice.
  --cert FILE       Certificate chain for TLS, in PEM.
  --key FILE        Its private key, in PEM.
  --help            Show this text.

Optional files in the data folder: app_version.json (version policy), popups.json (a list of
notices) and capabilities.json (transport policy).

Connections are capped below the limit of open files (ulimit -n), and at 900; one address may
hold a quarter of them, and at most 64.
)";
}

}  // namespace quorvane::service
