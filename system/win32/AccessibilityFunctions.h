#pragma once
// The functions of oleacc.dll the program calls (see system/win32/SystemLibrary.h): the window
// hands its accessible object to screen readers through the first.
#include <windows.h>
#include <oleacc.h>

#include "system/win32/SystemLibrary.h"

namespace system32 {
NEXVALE_SYSTEM_FUNCTION(L"oleacc.dll", LresultFromObject, static_cast<LRESULT>(E_NOTIMPL))
NEXVALE_SYSTEM_FUNCTION(L"oleacc.dll", AccessibleObjectFromWindow, E_NOTIMPL)
}  // namespace system32
