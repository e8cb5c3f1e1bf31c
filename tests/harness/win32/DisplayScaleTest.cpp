// Programs of the build started at a display scale run at it, and the world's own scale is back
// for the next program: the window's tests at 120, 144 and 192 dots per inch rest on both.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestFiles.h"
#include "tests/support/win32/DisplayScale.h"
#include "tests/support/win32/Processes.h"

namespace {

// The scale `child` ended with (harness_tool window-dpi ends with its window's).
DWORD ReportedDpi(testsupport::ChildProcess& child) {
  DWORD code = 0;
  return child.Wait(20000, code) ? code : 0;
}

TEST(DisplayScale, AProgramStartedAtAScaleRunsAtItAndTheNextOneAtTheWorldsOwn) {
  const std::wstring tool = testsupport::BuildBinFolder() + L"harness_tool.exe";
  for (UINT dpi : {120u, 144u, 192u}) {
    testsupport::ChildProcess scaled;
    ASSERT_TRUE(testsupport::StartAtDpi(scaled, tool, L"window-dpi", dpi, 20000)) << dpi;
    EXPECT_EQ(ReportedDpi(scaled), dpi);

    testsupport::ChildProcess plain;
    ASSERT_TRUE(plain.Start(tool, L"window-dpi"));
    EXPECT_EQ(ReportedDpi(plain), 96u) << "the next program after one at " << dpi;
  }
}

}  // namespace
