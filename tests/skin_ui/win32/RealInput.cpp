#include "tests/skin_ui/win32/RealInput.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "skin_ui/window/WindowManagerUI.h"

namespace realinput {

namespace {

bool Start(const std::wstring& commandLine, PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) !=
         FALSE;
}

// A Windows path as the display's programs see it (drive Z: is the root).
std::wstring UnixPath(const std::wstring& path) {
  std::wstring unix = path.size() > 2 && path[1] == L':' ? path.substr(2) : path;
  for (wchar_t& ch : unix)
    if (ch == L'\\') ch = L'/';
  return unix;
}

// Bytes in `file`, or -1 when there is none.
int64_t FileSize(const std::wstring& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

}  // namespace

// Wine can neither wait for a program of the host nor read its output, so a shell runs xdotool
// and then creates a file of this call's own. (xdotool's own last command cannot: "type" takes
// every argument after it as text.) The file lies in the test world's run folder: process ids
// are the world's wineserver's, the same in every fresh prefix and in worlds side by side, so a
// file left in a shared folder by a run that timed out would end a later call's wait at once.
// For the same reason a file of this name is removed before xdotool starts.
bool Xdotool(const std::wstring& arguments) {
  static std::atomic<unsigned> calls{0};
  // From the environment block itself: the C runtime's wide copy (_wgetenv) answers null on its
  // first use.
  wchar_t run[MAX_PATH] = L"";
  const DWORD length = GetEnvironmentVariableW(L"NEXVALE_TEST_RUN", run, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    std::fprintf(stderr, "NEXVALE_TEST_RUN is not set: run the test through the harness\n");
    return false;
  }
  std::wstring done = L"Z:" + std::wstring(run) + L"/nexvale-input-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(calls++) + L".done";
  for (wchar_t& ch : done)
    if (ch == L'/') ch = L'\\';
  DeleteFileW(done.c_str());
  PROCESS_INFORMATION process{};
  if (!Start(
          L"/bin/sh -c \"/usr/bin/xdotool \\\"$@\\\" && /usr/bin/touch " + UnixPath(done) + L"\" xdotool " + arguments,
          process)) {
    std::fprintf(stderr, "cannot start xdotool (%lu)\n", GetLastError());
    return false;
  }
  CloseStarted(process);
  const bool finished = PumpUntil([&] { return FileSize(done) >= 0; }, 10000);
  if (!finished) std::fprintf(stderr, "xdotool failed or did not finish within 10 s: %ls\n", arguments.c_str());
  DeleteFileW(done.c_str());
  return finished;
}

bool XdotoolLater(const std::wstring& arguments) {
  PROCESS_INFORMATION process{};
  if (!Start(L"/usr/bin/xdotool " + arguments, process)) return false;
  CloseStarted(process);
  return true;
}

bool ClickAt(int x, int y) {
  return Xdotool(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" click 1");
}

std::wstring PointerOver(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return L"mousemove " + std::to_wstring((r.left + r.right) / 2) + L" " + std::to_wstring((r.top + r.bottom) / 2) +
         L" sleep 0.2 ";
}

void CloseStarted(PROCESS_INFORMATION& process) {
  if (process.hProcess) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  process = PROCESS_INFORMATION{};
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > static_cast<DWORD>(ms)) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // As the modal loop does: the toolkit sees each message before translation.
      if (SkinUI::CWindowManagerUI::TranslateWindowMessage(
              SkinUI::UIMessage{msg.hwnd, msg.message, msg.wParam, msg.lParam}))
        continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

bool StartReading(const std::wstring& commandLine, PROCESS_INFORMATION& process, HANDLE& output) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE write = nullptr;
  output = nullptr;
  if (!CreatePipe(&output, &write, &inherit, 0)) return false;
  SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(write);
  if (started) return true;
  CloseHandle(output);
  output = nullptr;
  return false;
}

std::string RunAndRead(const std::wstring& commandLine, DWORD& code, int ms) {
  code = static_cast<DWORD>(-1);
  PROCESS_INFORMATION process{};
  HANDLE read = nullptr;
  if (!StartReading(commandLine, process, read)) return {};
  std::string out;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read, buffer, sizeof(buffer), &got, nullptr) && got > 0) out.append(buffer, got);
  WaitForSingleObject(process.hProcess, static_cast<DWORD>(ms));
  GetExitCodeProcess(process.hProcess, &code);
  CloseStarted(process);
  CloseHandle(read);
  return out;
}

Watchdog::Watchdog(const char* what, int seconds)
    : what_(what),
      seconds_(seconds),
      disarmed_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      thread_(disarmed_ ? CreateThread(nullptr, 0, &Watch, this, 0, nullptr) : nullptr) {
  if (!thread_) std::fprintf(stderr, "watchdog: cannot watch %s (%lu)\n", what, GetLastError());
}

DWORD WINAPI Watchdog::Watch(void* self) {
  const auto& watchdog = *static_cast<const Watchdog*>(self);
  if (WaitForSingleObject(watchdog.disarmed_, static_cast<DWORD>(watchdog.seconds_) * 1000) == WAIT_OBJECT_0) return 0;
  std::fprintf(stderr, "watchdog: %s did not end within %d s\n", watchdog.what_, watchdog.seconds_);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return 1;
}

Watchdog::~Watchdog() {
  if (thread_) {
    SetEvent(disarmed_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  if (disarmed_) CloseHandle(disarmed_);
}

// Wine cannot wait for a program of the host, so the picture counts as taken once its file
// stops growing.
bool PhotographWindow(HWND window, const std::wstring& file) {
  DeleteFileW(file.c_str());
  RECT r{};
  GetWindowRect(window, &r);
  const std::wstring geometry = std::to_wstring(r.right - r.left) + L"x" + std::to_wstring(r.bottom - r.top) + L"+" +
                                std::to_wstring(r.left) + L"+" + std::to_wstring(r.top);
  DWORD code = 0;
  RunAndRead(L"/usr/bin/import -window root -crop " + geometry + L" +repage " + UnixPath(file), code, 20000);
  int64_t last = -1;
  return PumpUntil(
      [&] {
        const int64_t size = FileSize(file);
        const bool settled = size > 0 && size == last;
        last = size;
        return settled;
      },
      20000);
}

bool WaitForeground(HWND window, int ms) {
  return PumpUntil([window] { return GetForegroundWindow() == window; }, ms);
}

}  // namespace realinput
