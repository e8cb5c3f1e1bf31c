#pragma once
// Starting the setup from the Unix side of Wine. Wine takes the user's interface language from a
// program's Unix locale, and its library settings from its Unix environment, which a Windows
// parent cannot set (the Windows environment's LC_ALL or WINEDLLOVERRIDES does not reach them):
// such a setup is started through /usr/bin/env with `environment` ("NAME=value ...") and watched
// through its window's process.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/skin_ui/win32/RealInput.h"
#include "tests/support/win32/Processes.h"
#include "tests/Window/win32/MappedDrive.h"
#include "tests/Window/win32/PreviewRects.h"

namespace e2e {

// Starts `executable` so, waits up to `timeoutMs` for its window titled `title` and adopts the
// window's process into `setup`; the window, or null (with the test failed) when none came.
inline HWND StartFromUnix(testsupport::ChildProcess& setup, const std::wstring& executable,
                          const std::wstring& environment, const std::wstring& title, DWORD timeoutMs) {
  std::wstring line = L"/usr/bin/env " + environment + L" " + mappeddrive::Env(L"NEXVALE_WINE") + L" " +
                      previewrects::Quoted(executable);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION launcher{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &launcher)) {
    ADD_FAILURE() << "cannot start the Unix launcher: " << GetLastError();
    return nullptr;
  }
  realinput::CloseStarted(launcher);
  HWND window = testsupport::WaitForWindow(title, timeoutMs);
  if (!window) {
    ADD_FAILURE() << "no setup window";
    return nullptr;
  }
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  EXPECT_TRUE(setup.Adopt(processId));
  return window;
}

}  // namespace e2e
