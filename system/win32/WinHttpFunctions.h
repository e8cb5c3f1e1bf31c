#pragma once
// The functions of winhttp.dll the program calls (see system/win32/SystemLibrary.h).
#include <windows.h>
#include <winhttp.h>

#include "system/win32/SystemLibrary.h"

namespace system32 {
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpOpen, nullptr)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpConnect, nullptr)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpOpenRequest, nullptr)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpCloseHandle, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpSetOption, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpQueryOption, FALSE)
// Its own failure value (-1 as a pointer) is no constant expression; the setup never reads the
// result, the previous callback.
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpSetStatusCallback, nullptr)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpSetTimeouts, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpAddRequestHeaders, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpSendRequest, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpReceiveResponse, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpQueryHeaders, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpQueryDataAvailable, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpReadData, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpGetIEProxyConfigForCurrentUser, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"winhttp.dll", WinHttpGetProxyForUrl, FALSE)
}  // namespace system32
