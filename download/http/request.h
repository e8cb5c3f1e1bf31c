#pragma once
// The exact bytes of an HTTP/1.1 request, built from a URL and the caller's options.

#include <string>

#include <boost/system/error_code.hpp>

#include "download/http/cookie_store.h"
#include "download/http/header_options.h"
#include "download/http/url.h"

namespace httpdl {

inline constexpr const char* kDefaultAccept = "text/html, application/xhtml+xml, */*";
inline constexpr const char* kDefaultUserAgent = "Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko";

struct built_request {
  parsed_url url;       // where the request goes: the given URL, or the one in "_url"
  std::string text;     // the bytes to send
  header_options sent;  // the record of every value sent, with the target as "_path"
};

// Fails with the generic invalid-argument error when "_url" does not parse, or when a value
// would break the request's framing (CR or LF anywhere, white space or control bytes in the
// target, a header name that is empty or holds a colon).
//
// Through a proxy (`proxy_authorization` set, empty for a proxy that asks no sign-in) the target
// is the absolute URL, and the sign-in goes into Proxy-Authorization, which `sent` never records.
struct proxy_request {
  bool through_proxy = false;
  std::string proxy_authorization;
};
built_request build_request(const parsed_url& url, const header_options& options, const cookie_store& cookies,
                            unix_seconds now, boost::system::error_code& ec, const proxy_request& proxy = {});

// The value of Proxy-Authorization for Basic sign-in: "Basic " and the Base64 of "user:password".
std::string basic_credentials(const std::string& user_name, const std::string& password);

// The request asking a proxy for a tunnel to `url`'s host and port, with the sign-in when it has
// one. Empty when the host or the sign-in would break the request's framing.
std::string build_connect_request(const parsed_url& url, const std::string& user_agent,
                                  const std::string& proxy_authorization);

}  // namespace httpdl
