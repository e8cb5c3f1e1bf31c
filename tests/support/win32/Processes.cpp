/*
 * Wraps a Win32 process. Start or Adopt fills a PROCESS_INFORMATION. Wait, WaitUntilIdle and the
 * accessors use its handle, and Release ends a still-running process before closing the handles.
 * Free functions find top-level windows by exact title, waiting or counting.
 */
#include "tests/support/win32/Processes.h"

#include <vector>

namespace testsupport {

bool ChildProcess::Start(const std::wstring& executable, const std::wstring& arguments) {
  // Any process held before is ended and released first.
  Release();
  // The executable is quoted so that a path with spaces stays one argument for the child.
  std::wstring commandLine = L"\"" + executable + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  // CreateProcessW may write into the command line, so it gets a writable, null-terminated copy.
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  return CreateProcessW(executable.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info_) != FALSE;
}

bool ChildProcess::Adopt(DWORD processId) {
  Release();
  // The rights asked for cover waiting, reading the exit code and terminating. An adopted process
  // has no thread handle.
  info_.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, processId);
  info_.dwProcessId = processId;
  return info_.hProcess != nullptr;
}

ChildProcess::~ChildProcess() { Release(); }

void ChildProcess::Release() {
  if (!info_.hProcess) return;
  // A zero wait that times out means the process still runs. It is ended with exit code 1, then
  // given up to 5 seconds to finish.
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  if (info_.hThread) CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
  // Clearing the structure makes a second Release, or the destructor, do nothing.
  info_ = {};
}

bool ChildProcess::WaitUntilIdle(DWORD timeoutMs) {
  // WaitForInputIdle returns 0 on success.
  return info_.hProcess && WaitForInputIdle(info_.hProcess, timeoutMs) == 0;
}

bool ChildProcess::Wait(DWORD timeoutMs, DWORD& exitCode) {
  if (!info_.hProcess || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  return GetExitCodeProcess(info_.hProcess, &exitCode) != FALSE;
}

HWND WaitForWindow(const std::wstring& title, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = FindWindowW(nullptr, title.c_str())) return window;
    // Unsigned subtraction stays correct when GetTickCount wraps around.
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(50);
  }
}

namespace {
struct TitleSearch {
  const std::wstring* title;
  int count;
};

BOOL CALLBACK CountIfTitleMatches(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<TitleSearch*>(context);
  wchar_t text[512] = {};
  // Titles are read up to 511 characters, so a longer title never matches.
  GetWindowTextW(window, text, 512);
  if (*search->title == text) ++search->count;
  // Returning TRUE keeps the enumeration going, so every top-level window is counted.
  return TRUE;
}
}  // namespace

int CountWindows(const std::wstring& title) {
  TitleSearch search{&title, 0};
  EnumWindows(&CountIfTitleMatches, reinterpret_cast<LPARAM>(&search));
  return search.count;
}

}  // namespace testsupport
