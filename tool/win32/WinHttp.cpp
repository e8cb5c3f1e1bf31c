/*
 * Implements the WinHTTP-based client behind IHttpBase. Every operation goes through OpenAndSend,
 * which closes the previous request's handles, opens a session through OpenSessionFor so the
 * user's proxy applies, then connects, sends and waits for the response head. PerformRequest,
 * DownloadToFile and DownloadToMemory then pull the body piece by piece through ReadPiece.
 * Failures return false or empty and leave a code in error_ through Fail. TLS refusals are logged
 * with the words collected by a TlsFailureWatch made for each request.
 */
#include "tool/win32/WinHttp.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/Encoding.h"
#include "log/Logger.h"
#include "tool/AnnouncedBody.h"
#include "tool/UrlSplit.h"
#include "tool/win32/SystemProxy.h"
#include "tool/win32/WinHttpQuery.h"
#include "system/win32/WinHttpFunctions.h"

namespace {

// The smallest buffer a single read is given, in bytes.
constexpr size_t kReadPiece = 4096;

// Frees with std::free to match the std::malloc in DownloadToMemory.
struct FreeDeleter {
  void operator()(char* buffer) const { std::free(buffer); }
};

}  // namespace

// Only kHttpClient_WinHttp yields a client; any other kind sets *client to null and returns false.
// The client is released with Destroy, because its destructor is private.
bool CreateHttpClient(IHttpBase** client, int kind) {
  if (!client) return false;
  *client = kind == kHttpClient_WinHttp ? new CWinHttp() : nullptr;
  return *client != nullptr;
}

CWinHttp::CWinHttp() = default;

CWinHttp::~CWinHttp() { CloseHandles(); }

void CWinHttp::Destroy() { delete this; }

void CWinHttp::CloseHandles() {
  // Closes the request, then the connection, then the session, and nulls each one so a later call
  // never closes a handle twice.
  for (HINTERNET* handle : {&request_, &connection_, &session_}) {
    if (*handle) system32::WinHttpCloseHandle(*handle);
    *handle = nullptr;
  }
}

// Through the proxy the user's settings give `url`, or directly.
bool CWinHttp::OpenSession(const std::wstring& url) {
  session_ = OpenSessionFor(url, L"Microsoft Internet Explorer");
  if (!session_) return Fail(kHttpError_Open);
  // A resolve time-out of 0 leaves name lookup without a limit; the other times come from
  // SetTimeouts, or are 5000 ms each by default.
  system32::WinHttpSetTimeouts(session_, 0, connectTimeout_, sendTimeout_, receiveTimeout_);
  // The wait for the answer's head has a time-out of its own (90 s by default); a server that
  // accepts the request and stays silent must not hold the caller longer than a silent read would.
  DWORD responseTimeout = static_cast<DWORD>(receiveTimeout_);
  system32::WinHttpSetOption(session_, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                             sizeof(responseTimeout));
  return true;
}

// Always returns false, so callers can write return Fail(...).
bool CWinHttp::Fail(HttpInterfaceError error) {
  error_ = error;
  return false;
}

void CWinHttp::SetProgressSink(IHttpProgressSink* sink, uint32_t userValue) {
  progressSink_ = sink;
  userValue_ = userValue;
}

void CWinHttp::AddHeader(const char* name, const char* value) {
  if (!name || !value) return;
  headers_.Add(name, value);
}

// The new values take effect at the next OpenSession, because the times are copied into each new
// session.
void CWinHttp::SetTimeouts(int connectMs, int sendMs, int receiveMs) {
  connectTimeout_ = connectMs;
  sendTimeout_ = sendMs;
  receiveTimeout_ = receiveMs;
}

bool CWinHttp::OpenAndSend(const std::wstring& url, bool isPost, const std::string& body, const std::wstring& headers) {
  // The previous request's handles are closed first, so one client can serve requests one after
  // another; the previous answer can no longer be read after this.
  CloseHandles();
  if (!OpenSession(url)) return false;

  const std::optional<HttpClientTarget> target = SplitClientUrl(url);
  if (!target) return Fail(kHttpError_Connect);
  // TLS is chosen by the port alone: port 443 gets WINHTTP_FLAG_SECURE and any other port goes
  // plain.
  useTls_ = target->port == INTERNET_DEFAULT_HTTPS_PORT;

  connection_ = system32::WinHttpConnect(session_, target->host.c_str(), target->port, 0);
  if (!connection_) return Fail(kHttpError_Connect);
  request_ =
      system32::WinHttpOpenRequest(connection_, isPost ? L"POST" : L"GET", target->path.c_str(), nullptr,
                                   WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, useTls_ ? WINHTTP_FLAG_SECURE : 0);
  if (!request_) return Fail(kHttpError_Open);
  // Certificates are checked as the system checks them: a report goes only to the real
  // collector. The watch only collects the words for a refusal.
  tlsWatch_ = std::make_unique<TlsFailureWatch>();
  if (useTls_) tlsWatch_->Attach(request_);

  headers_.AddDefaults();
  // Replacing lets the User-Agent header stand instead of the session's agent string.
  const std::wstring headerText = encoding::AnsiToWide(headers_.Text());
  // A length of -1 tells WinHTTP the header text is null-terminated.
  system32::WinHttpAddRequestHeaders(request_, headerText.c_str(), static_cast<DWORD>(-1L),
                                     WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);

  const DWORD bodyLength = static_cast<DWORD>(body.size());
  // The same length is passed as the total length, so the whole body goes out in this one call.
  void* bodyData = body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data());
  if (!system32::WinHttpSendRequest(request_, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                    headers.empty() ? 0 : static_cast<DWORD>(-1L), bodyData, bodyLength, bodyLength,
                                    0)) {
    return FailExchange(kHttpError_Send, url);
  }
  if (!system32::WinHttpReceiveResponse(request_, nullptr)) return FailExchange(kHttpError_Open, url);
  return true;
}

bool CWinHttp::FailExchange(HttpInterfaceError error, const std::wstring& url) {
  // The error is read first, before any later call can overwrite the thread's last error.
  const DWORD code = GetLastError();
  // Unreachable hosts and time-outs are not logged here; only an attempt that ClassifyTlsFailure
  // counts as refused is logged, and only over TLS.
  if (useTls_ && ClassifyTlsFailure(code) == TlsAttemptFailure::kRefused) {
    LOG_INFOW(L"[CWinHttp] request refused, url[%s]: %s; nothing sent.", url.c_str(),
              tlsWatch_->Describe(request_, code).c_str());
  }
  return Fail(error);
}

bool CWinHttp::ReadPiece(std::string& piece) {
  piece.clear();
  DWORD available = 0;
  if (!system32::WinHttpQueryDataAvailable(request_, &available)) return false;
  if (available == 0) return true;
  // The buffer is at least kReadPiece bytes, but only the available bytes are asked for: 100
  // available bytes get a 4096-byte buffer and a read of up to 100.
  piece.resize(available > kReadPiece ? available : kReadPiece);
  DWORD read = 0;
  if (!system32::WinHttpReadData(request_, piece.data(), available, &read)) return false;
  piece.resize(read);
  // A read of nothing after data was announced would never end the loop.
  return read != 0;
}

std::string CWinHttp::PerformRequest(const std::wstring& url, bool isPost, const std::string& body,
                                     const std::wstring& headers) {
  if (!OpenAndSend(url, isPost, body, headers)) return {};
  // Only 404 is treated as a failure; the body of a 500 or 302 comes back as an ordinary answer,
  // with the status available from GetStatusCode.
  statusCode_ = QueryStatusCode(request_);
  if (statusCode_ == 404) {
    Fail(kHttpError_NotFound);
    return {};
  }
  std::string answer;
  std::string piece;
  for (;;) {
    if (!ReadPiece(piece)) return {};
    if (piece.empty()) return answer;
    // The check is written as a subtraction, and answer never exceeds kAnswerLimit, so nothing
    // overflows. For example, with 65000 bytes held, a 1000-byte piece exceeds the 536 bytes left
    // and ends the read with an empty result.
    if (piece.size() > kAnswerLimit - answer.size()) {
      // An endless answer must not take the setup's memory; the rest is left unread and the
      // connection goes with the next request's handles.
      LOG_INFOW(L"[CWinHttp::PerformRequest] answer of %s is over %u bytes: not read further.", url.c_str(),
                static_cast<unsigned>(kAnswerLimit));
      return {};
    }
    answer += piece;
  }
}

std::string CWinHttp::PerformRequest(const std::string& url, bool isPost, const std::string& body,
                                     const std::string& headers) {
  // Narrow strings are converted to wide with AnsiToWide and then take the wide path.
  return PerformRequest(encoding::AnsiToWide(url), isPost, body, encoding::AnsiToWide(headers));
}

bool CWinHttp::DownloadToFile(const std::wstring& url, const std::wstring& path) {
  if (!OpenAndSend(url, false, {}, {})) return false;
  // An answer without a usable Content-Length fails before any file is created.
  const std::optional<uint64_t> announced = QueryContentLength(request_);
  if (!announced) return Fail(kHttpError_ContentLength);
  statusCode_ = QueryStatusCode(request_);
  // As in PerformRequest, only 404 counts as a failure, so an error page that has a Content-Length
  // is saved as the file.
  if (statusCode_ == 404) return Fail(kHttpError_NotFound);

  // CREATE_ALWAYS replaces any existing file at `path`.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(kHttpError_CreateFile);
  LARGE_INTEGER length;
  // The file is first extended to the announced length and the pointer moved back to the start:
  // 1048576 announced bytes make a file of that size before any data arrives.
  length.QuadPart = static_cast<LONGLONG>(*announced);
  LARGE_INTEGER start = {};
  bool stored = SetFilePointerEx(file, length, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
                SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
  // When stored is false the loop never runs, and the file is closed and deleted below.
  if (!stored) error_ = kHttpError_CreateFile;

  AnnouncedBody body(*announced);
  std::string piece;
  while (stored) {
    if (!ReadPiece(piece)) {
      // A failed read is recorded as kHttpError_ContentLength, not as kHttpError_Read.
      stored = Fail(kHttpError_ContentLength);
      break;
    }
    if (piece.empty()) {
      // A body that ended early would leave the zero-filled rest of the file looking complete.
      if (!body.complete()) stored = Fail(kHttpError_Read);
      break;
    }
    DWORD written = 0;
    // A piece that AnnouncedBody refuses ends the download as a read failure before it is written.
    if (!body.Accept(piece.size())) {
      stored = Fail(kHttpError_Read);
      break;
    }
    if (!WriteFile(file, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) ||
        written != piece.size()) {
      stored = Fail(kHttpError_CreateFile);
      break;
    }
    if (progressSink_) {
      // The total is the announced size and the progress is the bytes received so far, both as
      // doubles; the second argument is always 0.
      progressSink_->OnHttpProgress(userValue_, 0, static_cast<double>(body.announced()),
                                    static_cast<double>(body.received()));
    }
  }
  CloseHandle(file);
  // Any failure, including a failed pre-sizing, deletes the file at `path`.
  if (!stored) DeleteFileW(path.c_str());
  return stored;
}

bool CWinHttp::DownloadToMemory(const std::wstring& url, char** buffer, size_t* size) {
  // Null out-parameters return false without touching error_.
  if (!buffer || !size) return false;
  *buffer = nullptr;
  *size = 0;
  // The error that OpenAndSend recorded is overwritten with kHttpError_Open.
  if (!OpenAndSend(url, false, {}, {})) return Fail(kHttpError_Open);
  const std::optional<uint64_t> announced = QueryContentLength(request_);
  if (!announced) return Fail(kHttpError_ContentLength);
  statusCode_ = QueryStatusCode(request_);
  if (statusCode_ == 404) return Fail(kHttpError_NotFound);
  // This is checked before allocating, so an announced size above 8388608 bytes fails without
  // reserving any memory.
  if (*announced > kMemoryDownloadLimit) return Fail(kHttpError_TooLarge);

  // One byte more than announced so that an empty body still gets a buffer of its own.
  std::unique_ptr<char, FreeDeleter> data(static_cast<char*>(std::malloc(static_cast<size_t>(*announced) + 1)));
  if (!data) return Fail(kHttpError_Read);
  AnnouncedBody body(*announced);
  std::string piece;
  for (;;) {
    if (!ReadPiece(piece)) return Fail(kHttpError_Read);
    if (piece.empty()) break;
    // The offset is taken before Accept counts this piece, so each piece lands right after the
    // previous ones.
    const uint64_t offset = body.received();
    if (!body.Accept(piece.size())) return Fail(kHttpError_Read);
    std::memcpy(data.get() + offset, piece.data(), piece.size());
  }
  *size = static_cast<size_t>(body.received());
  *buffer = data.release();
  return true;
}
