#pragma once
// The functions of version.dll the program calls (see system/win32/SystemLibrary.h).
#include <windows.h>
#include <winver.h>

#include "system/win32/SystemLibrary.h"

namespace system32 {
NEXVALE_SYSTEM_FUNCTION(L"version.dll", GetFileVersionInfoSizeW, 0)
NEXVALE_SYSTEM_FUNCTION(L"version.dll", GetFileVersionInfoW, FALSE)
NEXVALE_SYSTEM_FUNCTION(L"version.dll", VerQueryValueW, FALSE)
}  // namespace system32
