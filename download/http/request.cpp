/*
 * Turns a URL, the caller's header options and the matching cookies into the exact bytes of a
 * request, plus a record of what was sent; a CONNECT request and Basic credentials for proxies are
 * built here too. Known options are taken out of a copy along with their defaults, so whatever is
 * left becomes extra header lines after the standard ones. Any value that could break the framing
 * fails the whole request.
 */
#include "download/http/request.h"

#include <algorithm>
#include <cstdint>

#include "base/AsciiText.h"

namespace httpdl {

namespace {

bool breaks_line(std::string_view text) {
  // The length 3 keeps the NUL in the set; the literal alone would end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool breaks_request_line(std::string_view text) {
  return text.empty() || std::any_of(text.begin(), text.end(), [](char c) {
           const auto b = static_cast<unsigned char>(c);
           // Space, controls and DEL would split the request line, whose three fields are
           // separated by single spaces; an empty field is refused too.
           return b <= 0x20 || b == 0x7F;
         });
}

// Takes the caller's value for `name` out of `options`, or the default.
std::string take(header_options& options, const char* name, std::string fallback) {
  // Names match without regard to case and only the first match is taken; the loop returns right
  // after remove, so it never steps on through the changed entries.
  for (const auto& [present, value] : options.entries()) {
    if (asciitext::EqualsIgnoringCase(present, name)) {
      std::string taken = value;
      options.remove(std::string(present));
      return taken;
    }
  }
  return fallback;
}

}  // namespace

built_request build_request(const parsed_url& url, const header_options& options, const cookie_store& cookies,
                            unix_seconds now, boost::system::error_code& ec, const proxy_request& proxy) {
  const auto invalid = boost::system::errc::make_error_code(boost::system::errc::invalid_argument);
  built_request out;
  header_options rest = options;
  out.url = url;

  const std::string replacement = take(rest, option::url, "");
  if (!replacement.empty()) {
    // Its parse error goes back in ec with an empty result.
    out.url = parsed_url(replacement, ec);
    if (ec) return {};
    out.sent.insert(option::url, replacement);
  }

  const std::string method = take(rest, option::request_method, "GET");
  const std::string version = take(rest, option::http_version, "HTTP/1.1");
  // A proxy is given the whole address (never its user info or fragment).
  const std::string target =
      proxy.through_proxy ? out.url.to_string(url_part::absolute_form) : out.url.to_string(url_part::request_target);
  // By default Host is the host and port of the URL actually requested, the replaced one when
  // "_url" was given; cookies below are chosen for that URL too.
  const std::string host = take(rest, option::host, out.url.to_string(url_part::host_and_port));
  const std::string accept = take(rest, option::accept, kDefaultAccept);
  const std::string user_agent = take(rest, option::user_agent, kDefaultUserAgent);
  const std::string connection = take(rest, option::connection, "close");
  const std::string body = take(rest, option::request_body, "");
  const std::string cookie = cookies.cookie_string(out.url, now);

  if (breaks_request_line(method) || breaks_request_line(target) || breaks_request_line(version) || breaks_line(host) ||
      breaks_line(accept) || breaks_line(user_agent) || breaks_line(connection) || breaks_line(cookie) ||
      breaks_line(proxy.proxy_authorization)) {
    ec = invalid;
    return {};
  }

  std::string& t = out.text;
  t = method + " " + target + " " + version + "\r\n";
  t += "Host: " + host + "\r\n";
  t += "Accept: " + accept + "\r\n";
  t += "User-Agent: " + user_agent + "\r\n";
  if (!cookie.empty()) t += "Cookie: " + cookie + "\r\n";
  t += "Connection: " + connection + "\r\n";
  if (!proxy.proxy_authorization.empty()) t += "Proxy-Authorization: " + proxy.proxy_authorization + "\r\n";

  out.sent.insert(option::request_method, method);
  out.sent.insert(option::http_version, version);
  out.sent.insert(option::path, target);
  out.sent.insert(option::host, host);
  out.sent.insert(option::accept, accept);
  out.sent.insert(option::user_agent, user_agent);
  if (!cookie.empty()) out.sent.insert(option::cookie, cookie);
  out.sent.insert(option::connection, connection);

  // Options left in rest become header lines in the order entries() gives them; names that
  // option::is_pseudo accepts are skipped.
  for (const auto& [name, value] : rest.entries()) {
    if (option::is_pseudo(name)) continue;
    if (name.empty() || name.find(':') != std::string::npos || breaks_line(name) || breaks_line(value)) {
      ec = invalid;
      return {};
    }
    t += name + ": " + value + "\r\n";
    out.sent.insert(name, value);
  }
  t += "\r\n";
  // The body follows the blank line as given; no Content-Length is added for it here.
  t += body;
  out.sent.insert(option::request_body, body);
  ec.clear();
  return out;
}

std::string basic_credentials(const std::string& user_name, const std::string& password) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string plain = user_name + ":" + password;
  std::string out = "Basic ";
  for (std::size_t i = 0; i < plain.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, plain.size() - i);
    std::uint32_t group = 0;
    // Three bytes form a 24-bit group, missing ones as zero, and four 6-bit digits are read from
    // its top. For n bytes only n + 1 digits carry data and the rest print as '=': "user:pw" is 7
    // bytes, so its last group has n = 1 and ends in two '='.
    for (std::size_t k = 0; k < 3; ++k) group = (group << 8) | (k < n ? static_cast<unsigned char>(plain[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

std::string build_connect_request(const parsed_url& url, const std::string& user_agent,
                                  const std::string& proxy_authorization) {
  // The port is always written, even the default one, as CONNECT names host and port.
  const std::string authority = url.to_string(url_part::host) + ":" + std::to_string(url.port());
  if (breaks_request_line(authority) || breaks_line(user_agent) || breaks_line(proxy_authorization)) return {};
  std::string t = "CONNECT " + authority + " HTTP/1.1\r\n";
  t += "Host: " + authority + "\r\n";
  t += "User-Agent: " + user_agent + "\r\n";
  if (!proxy_authorization.empty()) t += "Proxy-Authorization: " + proxy_authorization + "\r\n";
  t += "\r\n";
  return t;
}

}  // namespace httpdl
