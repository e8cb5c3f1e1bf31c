/*
 * Works out, for each URL, which proxy a request should use from the current user's Internet
 * Options settings. ReadUserSettings copies those settings once. Decide first asks WinHTTP's
 * auto-proxy lookup with the script URL and/or detection; only when that yields nothing does it
 * fall back to the fixed proxy and its bypass list through proxychoice. ProxyFor caches each URL's
 * Choice under a mutex and logs it once. OpenSessionFor turns the first named server into a
 * WinHTTP session, or opens a direct one when the choice names none.
 */
#include "tool/win32/SystemProxy.h"

#include <map>
#include <mutex>

#include "log/Logger.h"
#include "system/win32/WinHttpFunctions.h"

namespace {

using proxychoice::Choice;
using proxychoice::Source;

// The user's settings, as WinHTTP reads them from the registry, kept for the run.
struct UserSettings {
  bool autoDetect = false;
  std::wstring autoConfigUrl;
  std::wstring proxy;
  std::wstring bypass;
};

// Copies a string WinHTTP allocated for the caller and frees it with GlobalFree, so nothing is
// left to release afterwards; null gives an empty string.
std::wstring TakeGlobal(LPWSTR text) {
  if (!text) return {};
  std::wstring out(text);
  GlobalFree(text);
  return out;
}

UserSettings ReadUserSettings() {
  UserSettings settings;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!system32::WinHttpGetIEProxyConfigForCurrentUser(&config)) {
    LOG_INFO("the user's proxy settings cannot be read (%lu): connecting directly", GetLastError());
    // Every field stays at its default, so Decide ends with an empty choice and requests go
    // directly.
    return settings;
  }
  settings.autoDetect = config.fAutoDetect != FALSE;
  settings.autoConfigUrl = TakeGlobal(config.lpszAutoConfigUrl);
  settings.proxy = TakeGlobal(config.lpszProxy);
  settings.bypass = TakeGlobal(config.lpszProxyBypass);
  LOG_INFOW(L"proxy settings: automatic detection %s, configuration script \"%s\", proxy \"%s\", bypass \"%s\"",
            settings.autoDetect ? L"on" : L"off", settings.autoConfigUrl.c_str(), settings.proxy.c_str(),
            settings.bypass.c_str());
  return settings;
}

// What a configuration script or the automatic detection answers for `url`; false when neither
// gave an answer (the fixed proxy then applies, as on Windows).
bool AskScript(const UserSettings& settings, const std::wstring& url, Choice& choice) {
  if (!settings.autoDetect && settings.autoConfigUrl.empty()) return false;
  // Opens a session of its own, with no proxy, only to run the auto-proxy lookup; it is closed
  // before the function returns.
  HINTERNET session =
      system32::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) {
    LOG_INFO("the proxy configuration cannot be asked (WinHttpOpen %lu)", GetLastError());
    return false;
  }
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (!settings.autoConfigUrl.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = settings.autoConfigUrl.c_str();
  }
  if (settings.autoDetect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  options.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  const bool answered = system32::WinHttpGetProxyForUrl(session, url.c_str(), &options, &info) != FALSE;
  // The error is taken before WinHttpCloseHandle runs, because that call could replace the
  // thread's last error.
  const DWORD error = answered ? 0 : GetLastError();
  system32::WinHttpCloseHandle(session);
  if (!answered) {
    LOG_INFO("the proxy configuration gave no answer (%lu): the fixed settings apply", error);
    return false;
  }
  // When both a script URL and detection are on, the source is reported as the script.
  choice.source = settings.autoConfigUrl.empty() ? Source::kDetection : Source::kScript;
  const std::wstring list = TakeGlobal(info.lpszProxy);
  // The bypass string is freed unread.
  TakeGlobal(info.lpszProxyBypass);
  // Any other access type, such as a direct answer, leaves servers empty, which OpenSessionFor
  // treats as no proxy.
  if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) choice.servers = proxychoice::ParseProxyList(list);
  return true;
}

Choice Decide(const UserSettings& settings, const std::wstring& url) {
  Choice choice;
  if (AskScript(settings, url, choice)) return choice;
  // With no script answer and no fixed proxy, the default Choice is returned, and it names no
  // server.
  if (settings.proxy.empty()) return choice;
  choice.source = Source::kFixed;
  choice.servers = proxychoice::FixedProxyFor(settings.proxy, settings.bypass, url);
  return choice;
}

}  // namespace

proxychoice::Choice ProxyFor(const std::wstring& url) {
  // Read once, and once only even when they cannot be read.
  static const UserSettings settings = ReadUserSettings();
  static std::mutex mutex;
  static std::map<std::wstring, Choice> choices;
  // The lock covers the lookup, the decision and the insert, so two threads asking about one new
  // URL together decide it only once; a slow script lookup also holds up every other caller.
  std::lock_guard lock(mutex);
  // A URL asked about before returns its cached choice without asking again; keys are the URL
  // exactly as given, so two spellings of one address make two entries.
  if (const auto found = choices.find(url); found != choices.end()) return found->second;
  Choice choice = Decide(settings, url);
  LOG_INFO("%s", proxychoice::DescribeChoice(url, choice).c_str());
  choices.emplace(url, choice);
  return choice;
}

HINTERNET OpenSessionFor(const std::wstring& url, const wchar_t* userAgent) {
  const Choice choice = ProxyFor(url);
  if (choice.servers.empty()) {
    return system32::WinHttpOpen(userAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0);
  }
  const proxychoice::Server& first = choice.servers.front();
  const bool v6 = first.host.find(L':') != std::wstring::npos;
  // An IPv6 address gets brackets so its colons are not confused with the port: host ::1 with port
  // 3128 gives [::1]:3128, while proxy.local with port 8080 gives proxy.local:8080.
  const std::wstring server = (v6 ? L"[" + first.host + L"]" : first.host) + L":" + std::to_wstring(first.port);
  // No bypass list is passed, because the choice was already made for this URL; only the first
  // server is used.
  return system32::WinHttpOpen(userAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, server.c_str(), WINHTTP_NO_PROXY_BYPASS, 0);
}
