#pragma once
// Which proxy a request goes through, from the user's proxy settings as Windows keeps them
// (Internet Options): a fixed proxy, in one form for every scheme ("host:port") or per scheme
// ("http=host:port;https=host:port"), with its bypass list ("<local>", "*.example.com",
// "10.*"), or a list a configuration script or the automatic detection answered. Free of I/O:
// the settings and the script's answer come from the system (tool/win32/SystemProxy.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace proxychoice {

struct Server {
  std::wstring host;
  std::uint16_t port = 0;
  friend bool operator==(const Server&, const Server&) = default;
};

enum class Source { kNone, kFixed, kScript, kDetection };

// Where a request goes: through the first of `servers` that answers, or directly when there is none.
struct Choice {
  std::vector<Server> servers;
  Source source = Source::kNone;
};

// The longest settings text that is read; Windows' own dialog keeps far less.
inline constexpr std::size_t kLongestSetting = 4096;

// The fixed proxy's servers for `url` (empty: directly), by the URL's scheme and the bypass list.
// Loopback hosts (localhost, 127.x.x.x, [::1]) go directly unless the list holds "<-loopback>",
// as on Windows; "<local>" sends every name without a dot directly. Only HTTP proxies count:
// "socks=" entries are left out.
std::vector<Server> FixedProxyFor(std::wstring_view proxy, std::wstring_view bypass, std::wstring_view url);

// A list of proxies as a configuration script or the automatic detection answers it through the
// system ("a:3128;b:8080", entries apart by ";" or blanks, "DIRECT" and malformed entries left out).
std::vector<Server> ParseProxyList(std::wstring_view list);

// "proxy for https://host/x: 127.0.0.1:3128 (configuration script)", or "... : none (direct)";
// the URL's query is left out of the log.
std::string DescribeChoice(std::wstring_view url, const Choice& choice);

}  // namespace proxychoice
