/*
 * Writes one info log line for a failed system call, with the code's text from a module's message
 * table when a module is given.
 */
#include "tool/win32/ApiError.h"

#include "log/Logger.h"
#include "system/win32/SystemLibrary.h"

void ShowApiError(const char* apiName, uint32_t errorCode, HMODULE module, const char* context) {
  // Stays empty when there is no module or no text for the code, so the line then ends after the
  // code.
  char text[260] = {};
  if (module) {
    FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module, errorCode,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof(text), nullptr);
  }
  const int thread = static_cast<int>(GetCurrentThreadId());
  const int code = static_cast<int>(errorCode);
  if (context) {
    LOG_INFO("[Thread][%d] [%s]call %s fail %d, %s\n", thread, context, apiName, code, text);
  } else {
    LOG_INFO("[Thread][%d] call %s fail %d, %s\n", thread, apiName, code, text);
  }
}

DWORD ShowLastWinHttpError(const char* apiName, const char* context) {
  // Read first, before another call can overwrite the thread's last error.
  const DWORD error = GetLastError();
  // WinHTTP's error codes are explained in WinINet's message table.
  ShowApiError(apiName, error, systemlibrary::MessageTexts(L"wininet.dll"), context);
  return error;
}
