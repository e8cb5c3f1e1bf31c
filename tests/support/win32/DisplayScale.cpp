/*
 * Runs a program at a chosen scale. ScopedUserScale opens the user's Desktop key and remembers any
 * existing LogPixels DWORD. Set writes the new value, and only after Set does the destructor
 * restore the old value, or delete it if there was none. StartAtDpi sets the scale, starts the
 * child, polls until it has a top-level window or has exited, and lets the destructor put the
 * scale back.
 */
#include "tests/support/win32/DisplayScale.h"

namespace testsupport {

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kScaleValue[] = L"LogPixels";

struct WindowSearch {
  DWORD processId;
  bool found;
};

// Returning FALSE stops EnumWindows at the first window owned by the process.
BOOL CALLBACK StopAtWindowOfProcess(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId) return TRUE;
  search->found = true;
  return FALSE;
}

// Waits until the program has a top-level window or has ended: either way it has taken its
// scale. (Wine's WaitForInputIdle fails at once, WAIT_FAILED, for a console program.)
bool WaitUntilScaleTaken(ChildProcess& child, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    WindowSearch search{child.id(), false};
    EnumWindows(&StopAtWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    // A zero timeout only checks whether the process has already ended.
    if (search.found || WaitForSingleObject(child.handle(), 0) == WAIT_OBJECT_0) return true;
    // Unsigned subtraction stays correct when GetTickCount wraps around.
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
}

}  // namespace

ScopedUserScale::ScopedUserScale() {
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                      nullptr) != ERROR_SUCCESS) {
    // A null key makes Set return false and the destructor do nothing.
    key_ = nullptr;
    return;
  }
  DWORD type = 0;
  DWORD size = sizeof(before_);
  had_ =
      RegQueryValueExW(key_, kScaleValue, nullptr, &type, reinterpret_cast<BYTE*>(&before_), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof(before_);
}

ScopedUserScale::~ScopedUserScale() {
  if (!key_) return;
  if (changed_) {
    if (had_) {
      Write(before_);
    } else {
      RegDeleteValueW(key_, kScaleValue);
    }
  }
  RegCloseKey(key_);
}

bool ScopedUserScale::Set(DWORD dpi) {
  if (!key_) return false;
  // changed_ is set before writing, so the destructor puts the old value back even when this write
  // fails.
  changed_ = true;
  return Write(dpi);
}

bool ScopedUserScale::Write(DWORD dpi) {
  return RegSetValueExW(key_, kScaleValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi)) ==
         ERROR_SUCCESS;
}

bool StartAtDpi(ChildProcess& child, const std::wstring& executable, const std::wstring& arguments, UINT dpi,
                DWORD timeoutMs) {
  // The scale is restored on every return path, and only after the wait, once the child has taken
  // its scale.
  ScopedUserScale scale;
  if (!scale.Set(dpi)) return false;
  // When Start fails, the wait is skipped.
  return child.Start(executable, arguments) && WaitUntilScaleTaken(child, timeoutMs);
}

}  // namespace testsupport
