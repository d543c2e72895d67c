/*
 * Turns a backend URL into scheme, host and port, and back into text. Parse stops at the first
 * rule the URL breaks and leaves through Fail, so a half-filled address never gets out. Parsing
 * and printing share SchemeName, so the text that ToString builds from a parsed address can be
 * parsed again.
 */
#include "core/backend_address.h"

#include <charconv>

namespace Velmo::Core {
namespace {

constexpr std::string_view SchemeName(BackendAddress::Scheme s) {
  switch (s) {
    case BackendAddress::Scheme::Tcp: return "tcp";
    case BackendAddress::Scheme::Ws: return "ws";
    case BackendAddress::Scheme::Wss: return "wss";
  }
  return "tcp";
}

std::optional<BackendAddress> Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return std::nullopt;
}

}  // namespace

std::optional<BackendAddress> BackendAddress::Parse(std::string_view url, std::string* error) {
  BackendAddress address;
  std::string_view rest;
  bool known = false;
  for (const Scheme s : {Scheme::Tcp, Scheme::Ws, Scheme::Wss}) {
    const std::string prefix = std::string(SchemeName(s)) + "://";
    if (url.substr(0, prefix.size()) == prefix) {
      address.scheme = s;
      rest = url.substr(prefix.size());
      known = true;
      break;
    }
  }
  if (!known) return Fail(error, "the scheme is not tcp://, ws:// or wss://");
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // The last colon splits, so the host may hold colons itself: "[::1]:80" gives "[::1]" and "80".
  const size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return Fail(error, "a host and a port are needed");
  const std::string_view host = rest.substr(0, colon);
  const std::string_view portText = rest.substr(colon + 1);
  const auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), address.port);
  // from_chars stops at the first non-digit without an error, so "80x" is caught by ptr falling
  // short of the end.
  if (ec != std::errc() || ptr != portText.data() + portText.size() || address.port <= 0 || address.port > 65535)
    return Fail(error, "the port is not a number from 1 to 65535");
  if (host.find_first_of("/?#@ ") != std::string_view::npos) return Fail(error, "the host holds a path or user part");
  address.host = std::string(host);
  return address;
}

std::string BackendAddress::LinkHost() const {
  // The port is left out in both forms.
  if (scheme == Scheme::Tcp) return host;
  return std::string(SchemeName(scheme)) + "://" + host;
}

std::string BackendAddress::ToString() const {
  return std::string(SchemeName(scheme)) + "://" + host + ":" + std::to_string(port);
}

}  // namespace Velmo::Core
