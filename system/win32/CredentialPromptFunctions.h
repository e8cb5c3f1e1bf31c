#pragma once
// The function of credui.dll the program calls (see system/win32/SystemLibrary.h).
#include <windows.h>
#include <wincred.h>

#include "system/win32/SystemLibrary.h"

namespace system32 {
NEXVALE_SYSTEM_FUNCTION(L"credui.dll", CredUIPromptForCredentialsW, ERROR_PROC_NOT_FOUND)
}  // namespace system32
