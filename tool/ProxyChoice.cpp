/*
 * Turns the Windows proxy settings into the servers a request goes through, and into a log line
 * about that choice. FixedProxyFor sends the request directly when Bypassed matches its host;
 * otherwise it keeps the proxy entries that name no scheme or the URL's scheme and parses each
 * with ParseServer. ParseProxyList parses a script's or detection's answer the same way, and
 * Entries splits every setting first.
 */
#include "tool/ProxyChoice.h"

#include "base/AsciiText.h"
#include "base/Encoding.h"
#include "tool/UrlSplit.h"

namespace proxychoice {

namespace {

// Entries of a setting, apart by ";" or blanks.
std::vector<std::wstring_view> Entries(std::wstring_view text) {
  std::vector<std::wstring_view> out;
  // Only the first kLongestSetting characters are split, which bounds the entries an overlong
  // setting can yield.
  text = text.substr(0, kLongestSetting);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of(L"; \t\r\n", at);
    // Without a further separator the entry runs to the end of the text; doubled separators such
    // as "a;;b" give empty pieces, which are dropped below.
    const std::wstring_view entry = text.substr(at, end == std::wstring_view::npos ? end : end - at);
    if (!entry.empty()) out.push_back(entry);
    if (end == std::wstring_view::npos) break;
    at = end + 1;
  }
  return out;
}

// "host:port", an optional "http://" in front and "/" behind; the port 1 to 65535.
bool ParseServer(std::wstring_view text, Server& server) {
  if (const std::size_t scheme = text.find(L"://"); scheme != std::wstring_view::npos) {
    if (!asciitext::EqualsIgnoringCase(text.substr(0, scheme), L"http")) return false;
    text.remove_prefix(scheme + 3);
  }
  while (!text.empty() && text.back() == L'/') text.remove_suffix(1);
  // The last colon splits off the port: "[fe80::1]:3128" gives host "[fe80::1]" and port 3128, and
  // the brackets come off below.
  const std::size_t colon = text.rfind(L':');
  if (colon == std::wstring_view::npos || colon == 0) return false;
  const auto port = asciitext::ParseDecimal(text.substr(colon + 1), 65535);
  if (!port || *port == 0) return false;
  server.host = std::wstring(text.substr(0, colon));
  if (server.host.size() > 2 && server.host.front() == L'[' && server.host.back() == L']') {
    server.host = server.host.substr(1, server.host.size() - 2);
  }
  server.port = static_cast<std::uint16_t>(*port);
  return !server.host.empty();
}

// "*" matches any run of characters, letter case aside. The usual two-cursor walk: the last "*"
// is the only one ever revisited, so the work stays within pattern size times text size.
bool Matches(std::wstring_view pattern, std::wstring_view text) {
  // p and t walk pattern and text; star and resume remember the last "*" and where its match
  // began, so a mismatch lets that star take one more character. "*.example.com" against
  // "a.b.example.com" ends with the star covering "a.b"; against "example.com" it fails, because
  // the dot is required.
  std::size_t p = 0, t = 0, star = std::wstring_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && asciitext::ToLower(pattern[p]) == asciitext::ToLower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

bool IsLoopback(std::wstring_view host) {
  return asciitext::EqualsIgnoringCase(host, L"localhost") || host == L"::1" || host.starts_with(L"127.");
}

bool Bypassed(std::wstring_view bypass, std::wstring_view scheme, std::wstring_view host, std::uint16_t port) {
  // "<-loopback>" anywhere in the list turns off the loopback shortcut, so one pass looks for it
  // before any entry is matched.
  bool loopbackDirect = true;
  for (std::wstring_view entry : Entries(bypass)) {
    if (entry == L"<-loopback>") loopbackDirect = false;
  }
  if (loopbackDirect && IsLoopback(host)) return true;
  for (std::wstring_view entry : Entries(bypass)) {
    if (asciitext::EqualsIgnoringCase(entry, L"<local>")) {
      // "<local>" covers only hosts with neither a dot nor a colon: plain intranet names, never IP
      // literals.
      if (host.find(L'.') == std::wstring_view::npos && host.find(L':') == std::wstring_view::npos) return true;
      continue;
    }
    if (const std::size_t at = entry.find(L"://"); at != std::wstring_view::npos) {
      if (!asciitext::EqualsIgnoringCase(entry.substr(0, at), scheme)) continue;
      entry.remove_prefix(at + 3);
    }
    // A port written in the entry must match too; "[v6]" literals keep their colons inside.
    const std::size_t close = entry.rfind(L']');
    const std::size_t colon = entry.rfind(L':');
    // A port is split off only when the entry has a single colon, so "intranet:8080" bypasses only
    // port 8080 of intranet, while an IPv6 pattern like "fe80::*" is matched whole.
    if (colon != std::wstring_view::npos && (close == std::wstring_view::npos || colon > close) &&
        entry.find(L':') == colon) {
      const auto entryPort = asciitext::ParseDecimal(entry.substr(colon + 1), 65535);
      if (!entryPort || *entryPort != port) continue;
      entry = entry.substr(0, colon);
    }
    if (entry.size() > 2 && entry.front() == L'[' && entry.back() == L']') entry = entry.substr(1, entry.size() - 2);
    if (Matches(entry, host)) return true;
  }
  return false;
}

std::wstring_view SchemeOf(std::wstring_view url) {
  const std::size_t at = url.find(L"://");
  return at == std::wstring_view::npos ? std::wstring_view() : url.substr(0, at);
}

const char* SourceWords(Source source) {
  switch (source) {
    case Source::kFixed:
      return "fixed proxy";
    case Source::kScript:
      return "configuration script";
    case Source::kDetection:
      return "automatic detection";
    case Source::kNone:
      break;
  }
  return "no proxy set";
}

}  // namespace

std::vector<Server> FixedProxyFor(std::wstring_view proxy, std::wstring_view bypass, std::wstring_view url) {
  const std::wstring_view scheme = SchemeOf(url);
  const auto target = SplitClientUrl(url);
  if (scheme.empty() || !target) return {};
  std::wstring host = target->host;
  // Brackets come off so the host compares with bypass entries and IsLoopback in bare form,
  // "[::1]" as "::1".
  if (host.size() > 2 && host.front() == L'[' && host.back() == L']') host = host.substr(1, host.size() - 2);
  if (Bypassed(bypass, scheme, host, target->port)) return {};
  std::vector<Server> out;
  for (std::wstring_view entry : Entries(proxy)) {
    // "https=p:443" serves only https URLs, and "socks=..." only a socks scheme; an entry without
    // "=" serves every scheme.
    const std::size_t equals = entry.find(L'=');
    if (equals != std::wstring_view::npos) {
      if (!asciitext::EqualsIgnoringCase(entry.substr(0, equals), scheme)) continue;
      entry.remove_prefix(equals + 1);
    }
    Server server;
    if (ParseServer(entry, server)) out.push_back(server);
  }
  return out;
}

std::vector<Server> ParseProxyList(std::wstring_view list) {
  std::vector<Server> out;
  for (std::wstring_view entry : Entries(list)) {
    // A script's own words may come through: "PROXY host:port".
    if (asciitext::EqualsIgnoringCase(entry, L"PROXY") || asciitext::EqualsIgnoringCase(entry, L"DIRECT")) continue;
    Server server;
    if (ParseServer(entry, server)) out.push_back(server);
  }
  return out;
}

std::string DescribeChoice(std::wstring_view url, const Choice& choice) {
  // Everything from the first "?" on is cut, so no query reaches the log; without one, find gives
  // npos and the URL stays whole.
  std::wstring shown(url.substr(0, url.find(L'?')));
  std::string out = "proxy for " + encoding::WideToUtf8(shown) + ": ";
  if (choice.servers.empty()) return out + "none (direct, " + SourceWords(choice.source) + ")";
  for (std::size_t i = 0; i < choice.servers.size(); ++i) {
    if (i) out += ", ";
    out += encoding::WideToUtf8(choice.servers[i].host) + ":" + std::to_string(choice.servers[i].port);
  }
  return out + " (" + SourceWords(choice.source) + ")";
}

}  // namespace proxychoice
