// Which proxy the user's settings give a request: the fixed proxy's forms and bypass list, and
// the lists a configuration script answers. No network.

#include <gtest/gtest.h>

#include "tool/ProxyChoice.h"

namespace proxychoice {
namespace {

using Servers = std::vector<Server>;

// Each row gives FixedProxyFor the proxy setting, the bypass list and the request URL, and expects
// the servers the request goes through. Servers compare by host and port, so the fixed a and b
// stand for whichever form the setting was written in.
TEST(ProxyChoice, FixedProxyBySchemeAndBypassList) {
  const Server a{L"proxy.corp.example", 3128};
  const Server b{L"10.0.0.1", 8080};
  const struct {
    const wchar_t* proxy;
    const wchar_t* bypass;
    const wchar_t* url;
    // An empty vector is the direct answer. It is used alike for bypassed hosts, loopback, schemes
    // the setting leaves out, malformed servers and an unusable URL.
    Servers servers;
  } cases[] = {
      {L"proxy.corp.example:3128", L"", L"https://dl.example/setup.exe", {a}},
      {L"proxy.corp.example:3128", L"", L"http://dl.example:8080/setup.exe", {a}},
      {L"http://proxy.corp.example:3128/", L"", L"https://dl.example/", {a}},
      // Per scheme: each scheme its own, none for a scheme the settings leave out.
      {L"http=10.0.0.1:8080;https=proxy.corp.example:3128", L"", L"https://dl.example/", {a}},
      {L"http=10.0.0.1:8080;https=proxy.corp.example:3128", L"", L"http://dl.example/", {b}},
      {L"http=10.0.0.1:8080", L"", L"https://dl.example/", {}},
      {L"socks=10.0.0.1:1080", L"", L"https://dl.example/", {}},
      {L"HTTPS=proxy.corp.example:3128 ftp=10.0.0.1:21", L"", L"https://dl.example/", {a}},
      // Bypass list: wildcards, <local>, ports, schemes, letter case.
      {L"proxy.corp.example:3128", L"*.example;intranet", L"https://dl.example/", {}},
      {L"proxy.corp.example:3128", L"*.corp.example", L"https://dl.example/", {a}},
      {L"proxy.corp.example:3128", L"<local>", L"https://intranet/setup.exe", {}},
      {L"proxy.corp.example:3128", L"<local>", L"https://dl.example/", {a}},
      {L"proxy.corp.example:3128", L"10.*", L"http://10.1.2.3/", {}},
      {L"proxy.corp.example:3128", L"DL.EXAMPLE", L"https://dl.example/", {}},
      {L"proxy.corp.example:3128", L"dl.example:8443", L"https://dl.example/", {a}},
      {L"proxy.corp.example:3128", L"dl.example:8443", L"https://dl.example:8443/", {}},
      {L"proxy.corp.example:3128", L"http://dl.example", L"https://dl.example/", {a}},
      {L"proxy.corp.example:3128", L"https://dl.example", L"https://dl.example/", {}},
      // Loopback goes directly unless the list says "<-loopback>".
      {L"proxy.corp.example:3128", L"", L"https://localhost/x", {}},
      {L"proxy.corp.example:3128", L"", L"http://127.0.0.1/x", {}},
      {L"proxy.corp.example:3128", L"<-loopback>", L"https://localhost/x", {a}},
      // Malformed servers are left out.
      {L"proxy.corp.example", L"", L"https://dl.example/", {}},
      {L"proxy.corp.example:0;:80;h:99999", L"", L"https://dl.example/", {}},
      {L"proxy.corp.example:3128", L"", L"not a url", {}},
  };
  for (const auto& c : cases) {
    // The rows run in order with no shared state, so the message names all three inputs of a
    // failing row.
    EXPECT_EQ(FixedProxyFor(c.proxy, c.bypass, c.url), c.servers)
        << "proxy \"" << testing::PrintToString(c.proxy) << "\" bypass " << testing::PrintToString(c.bypass) << " for "
        << testing::PrintToString(c.url);
  }
}

// ParseProxyList reads the semicolon-separated answer of a configuration script. An optional
// "PROXY" keyword may come before a server, "DIRECT" entries add nothing, brackets around an IPv6
// host are dropped, and an entry whose host is ten thousand characters long gives no server at
// all.
TEST(ProxyChoice, ListsAnsweredByAScriptAndTheirLogLine) {
  EXPECT_EQ(ParseProxyList(L"127.0.0.1:3128; backup.example:8080"),
            (Servers{{L"127.0.0.1", 3128}, {L"backup.example", 8080}}));
  EXPECT_EQ(ParseProxyList(L"PROXY 127.0.0.1:3128; DIRECT"), (Servers{{L"127.0.0.1", 3128}}));
  EXPECT_EQ(ParseProxyList(L"[::1]:3128"), (Servers{{L"::1", 3128}}));
  EXPECT_EQ(ParseProxyList(L"DIRECT"), Servers{});
  EXPECT_EQ(ParseProxyList(std::wstring(10000, L'a') + L":1"), Servers{});

  // DescribeChoice builds the log line for a choice. The URL loses its query string (here
  // "?key=secret" is gone), servers are joined as host:port separated by ", ", and the source is
  // named in parentheses. An empty list with Source::kNone reads "none (direct, no proxy set)".
  EXPECT_EQ(DescribeChoice(L"https://dl.example/setup.exe?key=secret", {{{L"127.0.0.1", 3128}}, Source::kScript}),
            "proxy for https://dl.example/setup.exe: 127.0.0.1:3128 (configuration script)");
  EXPECT_EQ(DescribeChoice(L"https://dl.example/", {{{L"a", 1}, {L"b", 2}}, Source::kFixed}),
            "proxy for https://dl.example/: a:1, b:2 (fixed proxy)");
  EXPECT_EQ(DescribeChoice(L"https://dl.example/", {{}, Source::kNone}),
            "proxy for https://dl.example/: none (direct, no proxy set)");
}

}  // namespace
}  // namespace proxychoice
