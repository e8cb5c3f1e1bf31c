/*
 * Checks how requests are built from a URL, header_options and a cookie store: the exact text,
 * where caller headers land, the proxy and tunnel forms, Basic credentials, and the refusal of
 * values that would break the framing. Every build gets the fixed time kNow; a refused build
 * reports through its error_code and gives empty text.
 */
#include <gtest/gtest.h>

#include "download/http/request.h"

namespace httpdl {
namespace {

// Handed to both set_cookie and build_request so cookie times agree and no real clock is read.
constexpr unix_seconds kNow = 1'700'000'000;

// Returns only the text, and fails the test when the builder reports an error.
std::string build(const char* url, const header_options& options, const cookie_store& cookies = {}) {
  boost::system::error_code ec;
  const built_request request = build_request(parsed_url(url), options, cookies, kNow, ec);
  EXPECT_FALSE(ec) << ec.message();
  return request.text;
}

// find ignores letter case and takes the first match, leaving value as it was when nothing
// matches; remove matches exactly, so removing RANGE keeps both entries and removing Range keeps
// only the lower-case one.
TEST(HeaderOptions, FindsCaseInsensitivelyAndRemovesExactly) {
  header_options options;
  options.insert("Range", "bytes=0-");
  options.insert("range", "second");
  std::string value = "untouched";
  EXPECT_FALSE(options.find("Cookie", value));
  EXPECT_EQ(value, "untouched");
  EXPECT_TRUE(options.find("RANGE", value));
  EXPECT_EQ(value, "bytes=0-");
  options.remove("RANGE");
  EXPECT_EQ(options.size(), 2u);
  options.remove("Range");
  ASSERT_TRUE(options.find("Range", value));
  EXPECT_EQ(value, "second");
}

TEST(Request, DefaultTextIsFixedByteForByte) {
  EXPECT_EQ(build("http://h/p", {}),
            "GET /p HTTP/1.1\r\n"
            "Host: h\r\n"
            "Accept: text/html, application/xhtml+xml, */*\r\n"
            "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko\r\n"
            "Connection: close\r\n"
            "\r\n");
}

// A caller's Connection, in any letter case, replaces the default in its fixed slot; other headers
// follow in insertion order, and names starting with an underscore are never written.
TEST(Request, CallerOptionsTakeTheirFixedPlacesOrFollowInOrder) {
  header_options options;
  options.insert("Range", "bytes=0-");
  options.insert("connection", "keep-alive");
  options.insert("Referer", "http://r/");
  options.insert("_status_code", "never sent");
  options.insert("_anything", "never sent");
  // The fragment stays in the target for a direct request, while the proxy form drops it; the port
  // stays in Host.
  EXPECT_EQ(build("http://h:8080/a?q=1#f", options),
            "GET /a?q=1#f HTTP/1.1\r\n"
            "Host: h:8080\r\n"
            "Accept: text/html, application/xhtml+xml, */*\r\n"
            "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko\r\n"
            "Connection: keep-alive\r\n"
            "Range: bytes=0-\r\n"
            "Referer: http://r/\r\n"
            "\r\n");
}

// _request_method and _http_version change the first line, _url replaces the target and Host, and
// _request_body follows the blank line; the caller's Accept and User-Agent replace the defaults,
// while Content-Length has no fixed slot and follows Connection.
TEST(Request, MethodVersionHostBodyAndReplacementUrl) {
  header_options options;
  options.insert("_request_method", "POST");
  options.insert("_http_version", "HTTP/1.0");
  options.insert("_url", "http://other:81/x?y");
  options.insert("Accept", "*/*");
  options.insert("User-Agent", "agent");
  options.insert("Content-Length", "4");
  options.insert("_request_body", "body");
  boost::system::error_code ec;
  const built_request request = build_request(parsed_url("http://h/p"), options, {}, kNow, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(request.text,
            "POST /x?y HTTP/1.0\r\n"
            "Host: other:81\r\n"
            "Accept: */*\r\n"
            "User-Agent: agent\r\n"
            "Connection: close\r\n"
            "Content-Length: 4\r\n"
            "\r\n"
            "body");
  EXPECT_EQ(request.url.to_string(), "http://other:81/x?y");
  EXPECT_EQ(request.sent.value_of("_path"), "/x?y");
  EXPECT_EQ(request.sent.value_of("_request_method"), "POST");
  EXPECT_EQ(request.sent.value_of("Host"), "other:81");
  EXPECT_EQ(request.sent.value_of("Connection"), "close");
  EXPECT_EQ(request.sent.value_of("_request_body"), "body");
}

// Store cookies matching the path come after User-Agent, the Path=/p one first, while the caller's
// own Cookie option is sent as a separate header after Connection.
TEST(Request, CookiesFromTheStoreFollowTheUserAgent) {
  cookie_store cookies;
  cookies.set_cookie("a=1", parsed_url("http://h/"), kNow);
  cookies.set_cookie("b=2; Path=/p", parsed_url("http://h/"), kNow);
  header_options options;
  options.insert("Cookie", "own=3");
  EXPECT_EQ(build("http://h/p/x", options, cookies),
            "GET /p/x HTTP/1.1\r\n"
            "Host: h\r\n"
            "Accept: text/html, application/xhtml+xml, */*\r\n"
            "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko\r\n"
            "Cookie: b=2; a=1\r\n"
            "Connection: close\r\n"
            "Cookie: own=3\r\n"
            "\r\n");
}

// Through a proxy: the absolute address (without user info or fragment) and the sign-in, which
// the record of what was sent never holds; the tunnel request for an https server.
TEST(ProxyRequest, AbsoluteTargetSignInAndTunnel) {
  boost::system::error_code ec;
  header_options options;
  options.insert("Range", "bytes=0-");
  // The last argument turns on proxy mode and gives the Proxy-Authorization value.
  const built_request request =
      build_request(parsed_url("http://u:p@h:8080/a?q=1#f"), options, {}, kNow, ec, {true, "Basic dTpw"});
  ASSERT_FALSE(ec);
  EXPECT_EQ(request.text,
            "GET http://h:8080/a?q=1 HTTP/1.1\r\n"
            "Host: h:8080\r\n"
            "Accept: text/html, application/xhtml+xml, */*\r\n"
            "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko\r\n"
            "Connection: close\r\n"
            "Proxy-Authorization: Basic dTpw\r\n"
            "Range: bytes=0-\r\n"
            "\r\n");
  // The sign-in value must not show up in any entry of the record of what was sent.
  for (const auto& [name, value] : request.sent.entries()) {
    EXPECT_EQ(value.find("dTpw"), std::string::npos) << name << " records the sign-in";
  }
  build_request(parsed_url("http://h/"), {}, {}, kNow, ec, {true, "Basic x\r\nInjected: 1"});
  EXPECT_TRUE(ec) << "a sign-in that breaks the framing";

  // The tunnel request adds port 443 when the https URL has none and keeps IPv6 brackets; a
  // sign-in with a line break gives empty text.
  EXPECT_EQ(build_connect_request(parsed_url("https://h.example/f.exe"), "agent", ""),
            "CONNECT h.example:443 HTTP/1.1\r\nHost: h.example:443\r\nUser-Agent: agent\r\n\r\n");
  EXPECT_EQ(build_connect_request(parsed_url("https://[::1]:8443/"), "agent", "Basic dTpw"),
            "CONNECT [::1]:8443 HTTP/1.1\r\nHost: [::1]:8443\r\nUser-Agent: agent\r\n"
            "Proxy-Authorization: Basic dTpw\r\n\r\n");
  EXPECT_EQ(build_connect_request(parsed_url("https://h.example/"), "agent", "x\ny"), "");
}

TEST(ProxyRequest, BasicCredentialsAreBase64OfUserColonPassword) {
  const struct {
    const char* user;
    const char* password;
    const char* value;
  } cases[] = {
      {"Aladdin", "open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},  // the standard's example
      {"a", "", "Basic YTo="},
      {"ab", "", "Basic YWI6"},
      {"u", "p:w", "Basic dTpwOnc="},
      {"\xC3\xA9", "\xFF", "Basic w6k6/w=="},
  };
  for (const auto& c : cases) EXPECT_EQ(basic_credentials(c.user, c.password), c.value) << c.user;
}

// One bad value per case, in the target, a header name or value, the method or _url; each must
// fail with invalid_argument and give empty text.
TEST(Request, RefusesValuesThatWouldBreakTheFraming) {
  const struct {
    const char* url;
    const char* name;
    const char* value;
  } cases[] = {
      {"http://h/a b", "Range", "bytes=0-"},
      {"http://h/a\r\nX: y", "Range", "bytes=0-"},
      {"http://h/", "Range", "bytes=0-\r\nX: y"},
      {"http://h/", "Bad:Name", "v"},
      {"http://h/", "", "v"},
      {"http://h/", "Host", "h\nX: y"},
      {"http://h/", "_request_method", "GET /x"},
      {"http://h/", "_url", "not a url"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + std::string(" ") + c.name);
    header_options options;
    options.insert(c.name, c.value);
    boost::system::error_code ec;
    const built_request request = build_request(parsed_url(c.url), options, {}, kNow, ec);
    EXPECT_EQ(ec, boost::system::errc::invalid_argument);
    EXPECT_EQ(request.text, "");
  }
}

}  // namespace
}  // namespace httpdl
