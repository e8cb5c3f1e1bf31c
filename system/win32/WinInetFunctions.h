#pragma once
// The functions of wininet.dll the program calls (see system/win32/SystemLibrary.h). wininet.h
// and winhttp.h cannot be included together, so each library has a header of its own.
#include <windows.h>
#include <wininet.h>

#include "system/win32/SystemLibrary.h"

namespace system32 {
NEXVALE_SYSTEM_FUNCTION(L"wininet.dll", InternetGetConnectedState, FALSE)
}  // namespace system32
