/*
 * Runs a download from the command line: options and two positional arguments become
 * DownloadParams, StartDownload runs on the calling thread, and the result reported to the
 * callback becomes the exit code. The callback writes that result through the params' user pointer
 * into a local of RunFetchCommand that starts as the failed code, so a run that never reports an
 * end exits 4. Any malformed option stops parsing and prints the usage text.
 */
#include "download/fetch/FetchCommand.h"

#include <cstdio>

#include "base/Encoding.h"
#include "download/HttpDownload.h"

namespace {

constexpr char kUsage[] =
    "usage: nexvale_fetch [--connections N] [--timeout SECONDS] [--ca-file PEM] [--proxy HOST:PORT]\n"
    "                     [--proxy-user USER:PASSWORD] URL TARGET\n"
    "Downloads URL into TARGET (resuming TARGET.tmp / TARGET.cfg when present), through an HTTP\n"
    "proxy when one is named, signing in to it with Basic authentication when a user is named.\n"
    "Exit codes: 0 complete, 2 stopped, 4 failed (the cause follows \"cause:\"), 5 cancelled, 1 usage error.\n";

bool ParsePositive(const std::wstring& text, int& value) {
  // At most six digits keep the value below a million, so the sum cannot overflow int; signs,
  // spaces and zero are refused, e.g. "0" or "+5".
  if (text.empty() || text.size() > 6) return false;
  int parsed = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    parsed = parsed * 10 + (c - L'0');
  }
  if (parsed <= 0) return false;
  value = parsed;
  return true;
}

// "HOST:PORT", the port 1 to 65535.
bool ParseProxy(const std::wstring& text, httpdl::proxy_config& proxy) {
  // The last colon splits, so the host keeps any earlier colons; an empty host (":80") or port
  // 65536 is refused.
  const std::size_t colon = text.rfind(L':');
  int port = 0;
  if (colon == std::wstring::npos || colon == 0 || !ParsePositive(text.substr(colon + 1), port) || port > 65535) {
    return false;
  }
  proxy.kind = httpdl::proxy_config::proxy_kind::http;
  proxy.host = encoding::WideToUtf8(text.substr(0, colon));
  proxy.port = static_cast<std::uint16_t>(port);
  return true;
}

// "USER:PASSWORD"; the password may hold colons.
bool ParseProxyUser(const std::wstring& text, httpdl::proxy_config& proxy) {
  // The first colon splits, so the user name holds none.
  const std::size_t colon = text.find(L':');
  if (colon == std::wstring::npos || colon == 0) return false;
  proxy.user_name = encoding::WideToUtf8(text.substr(0, colon));
  proxy.password = encoding::WideToUtf8(text.substr(colon + 1));
  return true;
}

void OnDownloadEvent(int kind, int value, int extra, void* user) {
  if (kind == kDownload_Progress) {
    std::printf("progress %d%%\n", value);
  } else if (kind == kDownload_Ended) {
    *static_cast<int*>(user) = value;
    std::printf("result %d after %d s\n", value, extra);
  }
  // Flushed after each event so progress shows at once when the output is piped.
  std::fflush(stdout);
}

int ExitCodeFor(int result) {
  switch (result) {
    case kDownloadResult_Complete:
      return 0;
    case kDownloadResult_Stopped:
      return 2;
    case kDownloadResult_Failed:
      return 4;
    case kDownloadResult_Cancelled:
      return 5;
    default:
      return 4;
  }
}

}  // namespace

int RunFetchCommand(const std::vector<std::wstring>& arguments) {
  DownloadParams params;
  std::vector<std::wstring> positional;
  httpdl::proxy_config proxy;
  bool usable = true;
  for (std::size_t i = 0; usable && i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // An option given last, without its value, falls to the "--" branch below and is a usage
    // error.
    const bool hasValue = i + 1 < arguments.size();
    if (argument == L"--connections" && hasValue) {
      usable = ParsePositive(arguments[++i], params.connections);
    } else if (argument == L"--timeout" && hasValue) {
      usable = ParsePositive(arguments[++i], params.timeout_seconds);
    } else if (argument == L"--ca-file" && hasValue) {
      // OpenSSL opens file names given in UTF-8 on every platform.
      httpdl::DownloadService::SetTrustedRootsFile(encoding::WideToUtf8(arguments[++i]));
    } else if (argument == L"--proxy" && hasValue) {
      usable = ParseProxy(arguments[++i], proxy);
    } else if (argument == L"--proxy-user" && hasValue) {
      usable = ParseProxyUser(arguments[++i], proxy);
    } else if (argument.starts_with(L"--")) {
      usable = false;
    } else {
      positional.push_back(argument);
    }
  }
  if (!usable || positional.size() != 2 || positional[0].empty() || positional[1].empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (proxy.used()) params.proxies = {proxy};
  params.url = positional[0];
  params.path = positional[1];
  int result = kDownloadResult_Failed;
  params.user = &result;
  StartDownload(params, OnDownloadEvent);
  httpdl::TaskStatus status;
  // The cause is asked of the download service only after a failure, and printed only when it
  // names one.
  if (result == kDownloadResult_Failed && QueryDownloadOf(params.url, status) && !status.failure.cause.empty()) {
    std::printf("cause: %s\n", status.failure.cause.c_str());
  }
  return ExitCodeFor(result);
}
