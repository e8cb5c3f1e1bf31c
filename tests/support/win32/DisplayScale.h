#pragma once
// Starting a program of the build at a display scale, for the window's tests at 96, 120, 144 and
// 192 dots per inch.
//
// Under Wine every program is per-monitor aware from its start, whatever its manifest says, and
// takes its scale once, as it starts, from the user's LogPixels (HKCU\Control Panel\Desktop; the
// hardware profile's Software\Fonts value only stands in when the user has none). A change
// reaches only programs started after it, and reaches all of them: a program another test starts
// meanwhile runs at that scale too. So a test that uses this runs alone in its world: give it
// PROPERTIES RUN_SERIAL TRUE.

#include <windows.h>

#include <string>

#include "tests/support/win32/Processes.h"

namespace testsupport {

// The user's scale set for the programs started while the object lives, and the world's value
// put back when it goes, even when a step in between failed.
class ScopedUserScale {
 public:
  ScopedUserScale();
  ~ScopedUserScale();
  ScopedUserScale(const ScopedUserScale&) = delete;
  ScopedUserScale& operator=(const ScopedUserScale&) = delete;

  bool Set(DWORD dpi);

 private:
  bool Write(DWORD dpi);

  HKEY key_ = nullptr;
  DWORD before_ = 0;
  bool had_ = false;
  bool changed_ = false;
};

// Starts `executable` with `arguments` in `child` at `dpi`: sets the user's scale, starts the
// program, waits until it has a top-level window or has ended (it took its scale as it started,
// before its own code ran) and puts back the scale the world had. False when the program could
// not start, or neither opened a window nor ended within `timeoutMs` (the scale is put back
// either way).
bool StartAtDpi(ChildProcess& child, const std::wstring& executable, const std::wstring& arguments, UINT dpi,
                DWORD timeoutMs);

}  // namespace testsupport
