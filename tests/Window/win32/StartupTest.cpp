// Start-up of the real setup executable (local build) under Windows: work folder, log, window,
// and the single-instance rule.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Window/InstanceName.h"
#include "base/Encoding.h"
#include "installer/SystemInfo.h"
#include "tests/skin_ui/win32/RealInput.h"
#include "tests/support/TestFiles.h"
#include "tests/support/win32/Processes.h"
#include "tests/Window/win32/PreviewRects.h"

namespace {

using testsupport::BuildBinFolder;
using testsupport::ChildProcess;

// The main window's title; the quit question is found by the same title, and CountWindows counts
// windows carrying it to check the single-instance rule.
const std::wstring kTitle = L"Vandrel Data Recovery Setup";
// One limit of thirty seconds serves the start, idle and exit waits alike.
constexpr DWORD kStartTimeoutMs = 30000;

// The path is joined straight onto BuildBinFolder, so that folder is expected to end in a
// separator.
std::wstring SetupExecutable() { return BuildBinFolder() + L"VandrelSetup-local.exe"; }

TEST(InstanceName, DescriptionFirstThenTheNameBeforeTheLastDot) {
  const std::wstring bin = BuildBinFolder();
  // The version resource's description wins when there is one.
  EXPECT_EQ(GetInstanceName(bin + L"version_fixture.exe"), L"Version Fixture Description");
  // With no description, only the last dot's extension is cut, so "inst.x.exe" keeps "inst.x".
  EXPECT_EQ(GetInstanceName(bin + L"inst.x.exe"), L"inst.x");
  // A version resource without a description falls back to the file name too.
  EXPECT_EQ(GetInstanceName(bin + L"version_no_translation.exe"), L"version_no_translation");
  EXPECT_EQ(GetInstanceName(SetupExecutable()), L"Vandrel Data Recovery Online Setup");
}

// Each case's setups end with their ChildProcess objects.
class StartupTest : public ::testing::Test {};

// The work folder and log are checked after the window is idle, then the setup is closed through
// its quit question so the case ends with its exit code.
TEST_F(StartupTest, PreparesTheWorkFolderLogAndWindow) {
  ChildProcess setup;
  ASSERT_TRUE(setup.Start(SetupExecutable()));
  HWND window = testsupport::WaitForWindow(kTitle, kStartTimeoutMs);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(setup.WaitUntilIdle(kStartTimeoutMs));

  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  EXPECT_STREQ(className, L"SetupMainFrame");
  RECT client;
  GetClientRect(window, &client);
  // GetClientRect gives left and top as 0, so right and bottom are the width and height.
  EXPECT_EQ(client.right, 650);
  EXPECT_EQ(client.bottom, 360);

  // The work folder is named after the executable's file name without ".exe".
  const std::wstring work = GetProgramFilesFolder() + L"nexvale_down\\VandrelSetup-local\\";
  for (const wchar_t* file : {L"language.ini", L"productInfo.ini", L"English\\text.ini", L"Arabic\\UrlInfo.ini",
                              L"Thai\\install_tips.png", L"Thai\\install_tips@2x.png"}) {
    EXPECT_TRUE(testsupport::PathExists(work + L"language\\" + file)) << testing::PrintToString(std::wstring(file));
  }
  const std::wstring log = work + L"Log\\nexvale_down.log";
  ASSERT_TRUE(testsupport::PathExists(log));
  // Raw bytes are searched, so each expected line carries its "\r\n" ending.
  const std::string text = testsupport::ReadFileBytes(log);
  EXPECT_NE(text.find(" LoadResZipFile\r\n"), std::string::npos);
  // The language code appears as the decimal value of the user's UI language.
  EXPECT_NE(text.find(" Language Code:" + std::to_string(GetUserDefaultUILanguage()) + "\r\n"), std::string::npos);
  EXPECT_NE(text.find(" LoadDomainFile\r\n"), std::string::npos);
  EXPECT_NE(text.find(" Domain:com_english\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.find("Windows Version:"), std::string::npos);
  const char* bits = std::getenv("NEXVALE_WINE_BITS");
  ASSERT_NE(bits, nullptr) << "run through scripts/test.sh";
  // Any value of the variable other than "64" expects x86.
  EXPECT_NE(text.find(std::string("Windows Bit:") + (std::string(bits) == "64" ? "x64" : "x86")), std::string::npos);
  EXPECT_NE(text.find("downloader version:1.0.0.0"), std::string::npos);

  // Alt+F4 on the first page asks whether to quit; Yes ends the setup with 0.
  ASSERT_TRUE(realinput::Xdotool(realinput::PointerOver(window) + L" sleep 0.2 key alt+F4"));
  HWND question = nullptr;
  ASSERT_TRUE(
      realinput::PumpUntil([&] { return (question = FindWindowW(L"#32770", kTitle.c_str())) != nullptr; }, 10000))
      << "no quit question";
  wchar_t asked[128] = {};
  GetDlgItemTextW(question, 0xFFFF, asked, 128);  // the message box's text
  EXPECT_STREQ(asked, L"Are you sure you want to quit?");
  RECT yes{};
  ASSERT_TRUE(GetWindowRect(GetDlgItem(question, IDYES), &yes));
  ASSERT_TRUE(realinput::ClickAt((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2));
  // Starting at 1 means a pass needs the setup to report 0 itself.
  DWORD exitCode = 1;
  ASSERT_TRUE(setup.Wait(kStartTimeoutMs, exitCode));
  EXPECT_EQ(exitCode, 0u);
}

TEST_F(StartupTest, SecondInstanceRestoresTheFirstAndLeavesWithMinusOne) {
  ChildProcess first;
  ASSERT_TRUE(first.Start(SetupExecutable()));
  HWND window = testsupport::WaitForWindow(kTitle, kStartTimeoutMs);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(first.WaitUntilIdle(kStartTimeoutMs));
  // The window must be in front before the real click reaches its minimise button.
  ASSERT_TRUE(realinput::WaitForeground(window, 10000));
  // Minimised as a user does it, with the window's own button.
  const RECT minimise = previewrects::PreviewRects(L"main", L"English").at(L"minbtn");
  POINT at{(minimise.left + minimise.right) / 2, (minimise.top + minimise.bottom) / 2};
  ClientToScreen(window, &at);
  ASSERT_TRUE(realinput::ClickAt(at.x, at.y));
  ASSERT_TRUE(realinput::PumpUntil([&] { return IsIconic(window) != FALSE; }, 10000)) << "not minimised";

  ChildProcess second;
  ASSERT_TRUE(second.Start(SetupExecutable()));
  // Starting at 0 means the -1 (0xFFFFFFFF as a DWORD) must come from the second setup.
  DWORD exitCode = 0;
  ASSERT_TRUE(second.Wait(kStartTimeoutMs, exitCode));
  EXPECT_EQ(exitCode, static_cast<DWORD>(-1));

  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(testsupport::CountWindows(kTitle), 1);
  DWORD firstExit = 0;
  // A zero timeout only polls: false means the first setup has not exited.
  EXPECT_FALSE(first.Wait(0, firstExit)) << "the first instance must keep running";
}

// A copy under another file name, in another folder, is still turned away with -1, matching the
// instance name taken from the version description rather than the file name.
TEST_F(StartupTest, RenamedCopyIsStillTheSameInstance) {
  ChildProcess first;
  ASSERT_TRUE(first.Start(SetupExecutable()));
  ASSERT_NE(testsupport::WaitForWindow(kTitle, kStartTimeoutMs), nullptr);
  ASSERT_TRUE(first.WaitUntilIdle(kStartTimeoutMs));

  testsupport::TempFolder folder(L"renamed");
  const std::wstring renamed = folder.path() + L"renamed-setup.exe";
  // FALSE lets the copy overwrite an existing file of that name.
  ASSERT_TRUE(CopyFileW(SetupExecutable().c_str(), renamed.c_str(), FALSE));
  ChildProcess second;
  ASSERT_TRUE(second.Start(renamed));
  DWORD exitCode = 0;
  ASSERT_TRUE(second.Wait(kStartTimeoutMs, exitCode));
  EXPECT_EQ(exitCode, static_cast<DWORD>(-1));
  EXPECT_EQ(testsupport::CountWindows(kTitle), 1);
}

}  // namespace
