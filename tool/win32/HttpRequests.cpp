/*
 * Makes three one-off requests: a GET that returns the body and a HEAD that returns the announced
 * size, both through CWinHttpRequest, and a redirect probe built directly on WinHTTP handles. The
 * probe opens its session through OpenSessionFor, so the user's proxy for that address applies. It
 * turns off redirect following so the 302 itself reaches it, then reads the Location header.
 * RedirectHandles closes whatever was opened on every return path.
 */
#include "tool/win32/HttpRequests.h"

#include <windows.h>
#include <winhttp.h>

#include "log/Logger.h"
#include "tool/UrlSplit.h"
#include "tool/win32/BaseRequest.h"
#include "tool/win32/SystemProxy.h"
#include "tool/win32/WinHttpQuery.h"
#include "system/win32/WinHttpFunctions.h"

namespace {

// Closes the handles of GetRedirectUrl's request in reverse order of opening.
class RedirectHandles {
 public:
  ~RedirectHandles() {
    // Closes the request, then the connection, then the session, which is the reverse of
    // GetRedirectUrl's opening order; handles never opened stay null and are skipped.
    for (HINTERNET handle : {request, connection, session}) {
      if (handle) system32::WinHttpCloseHandle(handle);
    }
  }
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
};

}  // namespace

std::string HttpGetString(const std::wstring& url, size_t limit) {
  CWinHttpRequest request;
  request.SetVerb(L"GET");
  // A failed open gives an empty string, the same as an empty body.
  if (!request.OpenUrl(url)) return {};
  return request.ReadAll(limit);
}

uint32_t GetHttpFileSize(const std::wstring& url) {
  CWinHttpRequest request;
  request.SetVerb(L"HEAD");
  uint32_t size = 0;
  // A failed request and a size of 0 give the same result.
  if (!request.OpenUrl(url) || !request.GetUrlFileSize(size)) return 0;
  return size;
}

bool GetRedirectUrl(const std::wstring& host, const std::wstring& path, std::wstring& url) {
  RedirectHandles handles;
  handles.session = OpenSessionFor(L"http://" + host + L"/" + path);
  if (!handles.session) return false;
  // Without this, WinHTTP would follow the 302 itself and the Location header would never be seen
  // here.
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!system32::WinHttpSetOption(handles.session, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy)))
    return false;
  handles.connection = system32::WinHttpConnect(handles.session, host.c_str(), INTERNET_DEFAULT_HTTP_PORT, 0);
  if (!handles.connection) return false;
  const std::wstring object = RequestObject(path);
  handles.request = system32::WinHttpOpenRequest(handles.connection, L"GET", object.c_str(), nullptr,
                                                 WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
  if (!handles.request) return false;
  if (!system32::WinHttpSendRequest(handles.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                    0)) {
    return false;
  }
  if (!system32::WinHttpReceiveResponse(handles.request, nullptr)) {
    LOG_INFO("Error %d has occurred.\n", static_cast<int>(GetLastError()));
    return true;
  }

  // Only 302 counts: a 301 or 307 gives false just as a 200 does.
  if (QueryStatusCode(handles.request) != 302) return false;
  std::wstring location;
  // A 302 without a Location leaves nothing to go to; the address asked about stays.
  if (QueryHeaderText(handles.request, WINHTTP_QUERY_LOCATION, location)) url = location;
  return true;
}
