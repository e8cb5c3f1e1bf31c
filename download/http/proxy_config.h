#pragma once
// How a download reaches its servers: directly, or through an HTTP proxy.

#include <cstdint>
#include <string>

namespace httpdl {

// Where connections go through: directly, or through an HTTP proxy, which is asked for a tunnel
// (CONNECT) to an https server, so that TLS and the certificate check stay end to end, and given
// the absolute address of an http one. A user name signs in with Basic authentication on every
// request to the proxy; the password is never logged or recorded.
struct proxy_config {
  enum class proxy_kind { none, http };
  std::string host;
  std::uint16_t port = 0;
  std::string user_name;
  std::string password;
  proxy_kind kind = proxy_kind::none;

  bool used() const { return kind == proxy_kind::http && !host.empty() && port != 0; }
  std::string address() const { return host + ":" + std::to_string(port); }
};

}  // namespace httpdl
