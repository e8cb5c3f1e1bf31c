/*
 * Runs one synchronous WinHTTP request: Connect opens a session, a connection and a request, sends
 * it and waits for the answer's headers, and OpenUrl tries this over TLS first and over plain HTTP
 * only when allowed. Each failing step stores its system error in lastError_, which OpenUrl
 * classifies. After OpenUrl, GetUrlFileSize, HttpRead, ReadAll and SaveToFile work on request_;
 * Close releases the handles.
 */
#include "tool/win32/BaseRequest.h"

#include "log/Logger.h"
#include "tool/PlainHttpFallback.h"
#include "tool/UrlSplit.h"
#include "tool/win32/ApiError.h"
#include "tool/win32/SystemProxy.h"
#include "tool/win32/WinHttpQuery.h"
#include "system/win32/WinHttpFunctions.h"

bool CBaseRequest::SplitUrl(const std::wstring& url, std::wstring& host, std::wstring& path) {
  return ::SplitUrl(url, host, path);
}

bool CBaseRequest::Connect(const std::wstring& host, const std::wstring& path, bool useTls) {
  host_ = host;
  path_ = path;
  // The && chain stops at the first failed step and leaves the handles opened so far for Close;
  // host_ and path_ are set first because the steps read them.
  return OpenSession(useTls) && ConnectSession(useTls) && OpenRequest(useTls) && SendRequest();
}

bool CBaseRequest::OpenUrl(const std::wstring& url) {
  std::wstring host;
  std::wstring path;
  if (!SplitUrl(url, host, path)) return false;
  if (Connect(host, path, true)) return true;
  // lastError_ holds the error of whichever TLS step failed, and decides whether a plain attempt
  // is allowed.
  const TlsAttemptFailure failure = ClassifyTlsFailure(lastError_);
  if (!MayFallBackToPlainHttp(url, failure)) {
    const std::wstring cause = failure == TlsAttemptFailure::kNoTlsService
                                   ? L"no TLS service answered on port 443 (WinHTTP error " +
                                         std::to_wstring(lastError_) + L") and the address asks for https"
                                   : DescribeFailure();
    LOG_INFOW(L"request refused, url[%s]: %s; no plain-HTTP attempt.", url.c_str(), cause.c_str());
    Close();
    return false;
  }
  // The TLS attempt's handles go before the plain attempt opens its own.
  Close();
  return Connect(host, path, false);
}

CWinHttpRequest::~CWinHttpRequest() { Close(); }

void CWinHttpRequest::Close() {
  // Handles close innermost first: request, connection, session; each is nulled, so a second
  // Close, as from the destructor after OpenUrl's own Close, does nothing.
  for (HINTERNET* handle : {&request_, &connection_, &session_}) {
    if (*handle) system32::WinHttpCloseHandle(*handle);
    *handle = nullptr;
  }
}

// Through the proxy the user's settings give this address, or directly.
bool CWinHttpRequest::OpenSession(bool useTls) {
  // The address is rebuilt with this attempt's scheme, so the proxy is chosen for the address
  // actually requested.
  session_ = OpenSessionFor((useTls ? L"https://" : L"http://") + host_ + L"/" + path_);
  if (!session_) {
    lastError_ = ShowLastWinHttpError("WinHttpOpen", "CWinHttpRequest::OpenSession");
    return false;
  }
  return true;
}

bool CWinHttpRequest::ConnectSession(bool useTls) {
  const INTERNET_PORT port = useTls ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  connection_ = system32::WinHttpConnect(session_, host_.c_str(), port, 0);
  if (!connection_) {
    lastError_ = ShowLastWinHttpError("WinHttpConnect", "CWinHttpRequest::ConnectSession");
    return false;
  }
  return true;
}

bool CWinHttpRequest::OpenRequest(bool useTls) {
  const wchar_t* acceptTypes[] = {L"*/*", nullptr};
  const std::wstring object = RequestObject(path_);
  const DWORD flags = WINHTTP_FLAG_REFRESH | (useTls ? WINHTTP_FLAG_SECURE : 0);
  request_ = system32::WinHttpOpenRequest(connection_, verb_.c_str(), object.c_str(), L"HTTP/1.1", WINHTTP_NO_REFERER,
                                          acceptTypes, flags);
  if (!request_) {
    lastError_ = ShowLastWinHttpError("WinHttpOpenRequest", "CWinHttpRequest::OpenRequest");
    return false;
  }
  // Certificates are checked as the system checks them; the watch only collects the words
  // for a refusal.
  if (useTls) tlsWatch_.Attach(request_);
  return true;
}

bool CWinHttpRequest::SendRequest() {
  // No extra headers and no body are sent, whatever verb_ is.
  if (!system32::WinHttpSendRequest(request_, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    lastError_ = ShowLastWinHttpError("WinHttpSendRequest", "CWinHttpRequest::SendRequest");
    return false;
  }
  // Only the answer's headers must arrive; the status is not checked, so a 404 still counts as
  // success here.
  if (!system32::WinHttpReceiveResponse(request_, nullptr)) {
    lastError_ = ShowLastWinHttpError("WinHttpReceiveResponse", "CWinHttpRequest::SendRequest");
    return false;
  }
  return true;
}

std::wstring CWinHttpRequest::DescribeFailure() const { return tlsWatch_.Describe(request_, lastError_); }

bool CWinHttpRequest::GetUrlFileSize(uint32_t& size) {
  if (!request_) return false;
  DWORD length = 0;
  DWORD bytes = sizeof(length);
  if (!system32::WinHttpQueryHeaders(request_, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                     WINHTTP_HEADER_NAME_BY_INDEX, &length, &bytes, WINHTTP_NO_HEADER_INDEX)) {
    ShowLastWinHttpError("WinHttpQueryHeaders", "CWinHttpRequest::GetUrlFileSize");
    return false;
  }
  size = length;
  return true;
}

int CWinHttpRequest::HttpRead(void* buffer, uint32_t size) {
  DWORD read = 0;
  if (!system32::WinHttpReadData(request_, buffer, size, &read)) {
    ShowLastWinHttpError("WinHttpReadData", "CWinHttpRequest::HttpRead");
    return -1;
  }
  return static_cast<int>(read);
}

void CWinHttpRequest::LogBodyOverLimit(const wchar_t* context, uint64_t limit) const {
  LOG_INFOW(L"[%s] body of %s/%s is over %u bytes, refused.", context, host_.c_str(), path_.c_str(),
            static_cast<unsigned>(limit));
}

std::string CWinHttpRequest::ReadAll(size_t limit) {
  std::string body;
  char buffer[2048];
  for (;;) {
    ZeroMemory(buffer, sizeof(buffer));
    const int read = HttpRead(buffer, sizeof(buffer) - 1);
    if (read <= 0) break;
    // A subtraction, in range because body.size() never exceeds limit. With limit 3000, the first
    // 2047-byte read leaves room 953, so a second 2047-byte read refuses the whole body.
    if (static_cast<size_t>(read) > limit - body.size()) {
      LogBodyOverLimit(L"CWinHttpRequest::ReadAll", limit);
      return std::string();
    }
    body.append(buffer, static_cast<size_t>(read));
  }
  return body;
}

bool CWinHttpRequest::SaveToFile(const std::wstring& path, uint64_t limit) {
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps other handles off it while it
  // is written.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[4096];
  bool saved = false;
  uint64_t total = 0;
  for (;;) {
    const int read = HttpRead(buffer, sizeof(buffer));
    if (read < 0) break;
    if (read == 0) {
      saved = true;
      break;
    }
    // Counted before writing, so a piece that passes the limit is never written; the file keeps
    // only the pieces before it.
    total += static_cast<uint64_t>(read);
    if (total > limit) {
      LogBodyOverLimit(L"CWinHttpRequest::SaveToFile", limit);
      break;
    }
    DWORD written = 0;
    if (!WriteFile(file, buffer, static_cast<DWORD>(read), &written, nullptr) || written != static_cast<DWORD>(read)) {
      break;
    }
  }
  CloseHandle(file);
  // A connection closed early can look like the end of the body; its announced length tells.
  const std::optional<uint64_t> announced = QueryContentLength(request_);
  // Only a body that ended normally is checked, and only against a readable length: announced
  // 10000 with 4096 stored is a failure.
  if (saved && announced && *announced != total) {
    LOG_INFOW(L"[CWinHttpRequest::SaveToFile] body of %s/%s ended after %u of its %u bytes.", host_.c_str(),
              path_.c_str(), static_cast<unsigned>(total), static_cast<unsigned>(*announced));
    saved = false;
  }
  return saved;
}
