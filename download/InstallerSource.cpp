#include "download/InstallerSource.h"

#include <boost/system/error_code.hpp>

#include "base/AsciiText.h"
#include "base/Encoding.h"
#include "download/HttpDownload.h"
#include "download/http/location.h"
#include "download/http/url.h"
#include "log/Logger.h"

namespace {

#define PREPARE_LOG(...) LogPrint(kPreparationLogFunction, kPreparationLogFile, __LINE__, kLog_Info, __VA_ARGS__)

// "host/path" of an address without its scheme, split at the first '/': the redirect request
// goes to the host over plain HTTP whatever scheme the address names.
void SplitHostAndPath(const std::wstring& address, std::wstring& host, std::wstring& path) {
  std::wstring_view rest = address;
  for (const std::wstring_view scheme : {L"http://", L"https://"}) {
    if (rest.starts_with(scheme)) {
      rest.remove_prefix(scheme.size());
      break;
    }
  }
  const std::size_t slash = rest.find(L'/');
  host = rest.substr(0, slash);
  path = slash == std::wstring_view::npos ? L"" : rest.substr(slash + 1);
}

std::wstring ResolveDownloadAddress(const std::wstring& configured, const std::wstring& alternative,
                                    const InstallerSourceRequests& requests) {
  if (alternative.empty()) return configured;
  std::wstring host, path;
  SplitHostAndPath(alternative, host, path);
  // The request's in-out address starts as the configured one: an answer that names no
  // target leaves it, and the download goes where the configuration says.
  std::wstring answer = configured;
  const bool answered = requests.redirect(host, path, answer);
  const DownloadAddressChoice choice = ChooseDownloadAddress(configured, alternative, answered, answer);
  if (choice.redirected) PREPARE_LOG("get redirect Url:%s", encoding::WideToAnsi(choice.address).c_str());
  return choice.address;
}

}  // namespace

DownloadAddressChoice ChooseDownloadAddress(std::wstring_view configured, std::wstring_view alternative, bool answered,
                                            std::wstring_view answer) {
  const DownloadAddressChoice kept{std::wstring(configured), false};
  if (!answered || answer.empty() || answer == configured) return kept;

  boost::system::error_code ec;
  // An alternative address that is no URL still lets an absolute target through.
  const httpdl::parsed_url base(encoding::WideToAnsi(alternative), ec);
  const std::string target = httpdl::resolve_reference(base, encoding::WideToAnsi(answer));
  const httpdl::parsed_url resolved(target, ec);
  if (ec || resolved.host().empty() ||
      !(asciitext::EqualsIgnoringCase(resolved.protocol(), "http") ||
        asciitext::EqualsIgnoringCase(resolved.protocol(), "https"))) {
    LOG_INFOW(L"redirect target %s of %s refused: not an http or https address with a host",
              std::wstring(answer).c_str(), std::wstring(alternative).c_str());
    return kept;
  }
  return {encoding::AnsiToWide(target), true};
}

InstallerSource FindInstallerSource(const std::wstring& configured, const std::wstring& alternative,
                                    const InstallerSourceRequests& requests) {
  InstallerSource source;
  source.address = ResolveDownloadAddress(configured, alternative, requests);
  PREPARE_LOG("get file size begin");
  source.sizeBytes = requests.size(source.address);
  PREPARE_LOG("get file size end");
  return source;
}

bool DiscardStalePartialDownload(const InstallerSource& source, const std::wstring& file) {
  return JudgeDeleteHistoryFile(source.address, source.sizeBytes, file);
}
