/*
 * Takes an address apart and writes it back. `parse` cuts from the outside inwards: scheme,
 * fragment, path and query, port, then brackets, and returns nothing as soon as a part does not
 * fit. `authority` reverses the last two steps, leaving out a port that the scheme implies.
 */
#include "base/url.h"

#include <algorithm>

#include "base/text.h"

namespace quorvane {
namespace {

uint16_t usualPort(const Url& url) {
  return url.isSecure() ? 443 : 80;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  const size_t schemeEnd = text.find("://");
  // Control characters count as blanks here. As unsigned char, bytes from 0x80 up are not negative
  // and pass.
  const bool hasBlank = std::ranges::any_of(text, [](unsigned char c) { return c <= ' '; });
  if (schemeEnd == std::string_view::npos || hasBlank) return std::nullopt;
  Url url{.scheme = asciiLowercase(text.substr(0, schemeEnd))};
  if (!url.isSecure() && url.scheme != "http" && url.scheme != "ws") return std::nullopt;

  text = text.substr(schemeEnd + 3);
  text = text.substr(0, text.find('#'));
  std::string_view host = text.substr(0, text.find_first_of("/?"));
  url.target = text.substr(host.size());
  if (!url.target.starts_with('/')) url.target.insert(0, "/");

  url.port = usualPort(url);
  // In "[::1]" the last colon belongs to the address, so a host that ends with a bracket has no
  // port; "[::1]:8080" is split at its last colon.
  if (const size_t colon = host.rfind(':'); colon != std::string_view::npos && !host.ends_with(']')) {
    // A port that is empty, not a number or above 65535 becomes 0, which is refused below together
    // with an explicit 0.
    url.port = parseInteger<uint16_t>(host.substr(colon + 1)).value_or(0);
    host = host.substr(0, colon);
  }
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  // Brackets still present here were not a matching outer pair, and "@" would mean a user name
  // before the host.
  if (url.port == 0 || host.empty() || host.find_first_of("@[]") != std::string_view::npos)
    return std::nullopt;
  url.host = host;
  return url;
}

bool Url::isLoopback() const {
  if (host == "::1" || asciiLowercase(host) == "localhost") return true;
  const std::vector<std::string_view> parts = split(host, '.');
  return parts.size() == 4 && parts[0] == "127" && std::ranges::all_of(parts, [](std::string_view part) {
           return parseInteger<uint8_t>(part).has_value();
         });
}

std::string Url::authority() const {
  // The brackets that `parse` removed come back, or the port could not be told from the address:
  // "::1" with 8080 gives "[::1]:8080".
  const std::string name = host.find(':') == std::string::npos ? host : "[" + host + "]";
  return port == usualPort(*this) ? name : concat(name, ":", port);
}

}  // namespace quorvane
