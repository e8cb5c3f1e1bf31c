#pragma once
// Finding processes by executable name, ending them, and running the silent installer.

#include <windows.h>

#include <string>

#include "installer/win32/HeldFile.h"

// Name of the temporary process the product's installer starts while it works.
inline constexpr wchar_t kSilentInstallProcessName[] = L"nexvale-download.tmp";

// True with the id of the first process in the system's list whose executable name is exactly
// `name` (letter case included); false when none runs or the list cannot be taken.
bool FindProcess(const std::wstring& name, DWORD& processId);

// Asks the system to end the process with exit code 0 and does not wait for it. False when the
// process cannot be opened or the request is refused.
bool KillProcessById(DWORD processId);

// Ends the installer's temporary process when one runs. True when one was found and ended.
bool KillSilentInstallProcess();

// Runs the held installer with the silent-install arguments, in its own folder, and waits,
// without a time limit, until it has ended. The file is released once the system has started it.
// False (with a log line) when it is not held or the process cannot be created; the installer's
// exit code is not read.
bool RunSilentInstaller(HeldFile installer, const std::wstring& installPath, const std::wstring& progressFile);
